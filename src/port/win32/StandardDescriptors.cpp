#include "port/StandardDescriptors.h"

namespace cfg {

// Windows never gives a closed standard handle's number to a file.
void KeepStandardDescriptorsTaken() {}

}  // namespace cfg
