#pragma once

#include <string>

namespace cfg::mqtt {

// The ids a sensor's --name gives in MQTT topics and in Home Assistant, so
// that two names never share one (the second sensor would replace the
// first). A name of plain ASCII ([A-Za-z0-9_-]) is its own id, as it always
// was. Any other name is written readably (Cyrillic transliterated, every
// other character '_') and followed by "_" and a hash of its bytes (8 hex
// digits, FNV-1a): "Кухня" is "kukhnya_3c4b8a5e", "lab 1" "lab_1_...". A
// plain name that ends the way such an id does is hashed as well, so that it
// cannot meet one.
std::string NameId(const std::string& name);

// The entity id Home Assistant is asked to give the sensor, without its
// "sensor." domain: lower-case letters, digits and single '_' only, as Home
// Assistant requires; an id that had to change for it gets the hash too.
std::string EntityObjectId(const std::string& name);

}  // namespace cfg::mqtt
