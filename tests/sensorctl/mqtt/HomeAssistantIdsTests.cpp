// The topics and Home Assistant ids that --name gives: different names never
// share one, plain names keep theirs, and the entity id is one Home
// Assistant takes.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sensorctl/mqtt/DiscoveryConfig.h"
#include "sensorctl/mqtt/MqttTopics.h"

namespace cfg::mqtt {
namespace {

struct Ids {
  std::string readings, availability, discovery, entityDiscovery, uniqueId, entityId, device;
};

Ids IdsOf(const std::string& name) {
  MqttOptions options;
  options.name = name;
  const auto topics = MakeMqttTopics(options);
  EXPECT_TRUE(topics) << name << ": " << topics.Failure().message;
  if (!topics) return {};
  const auto config = nlohmann::json::parse(DeviceConfigJson(options, *topics));
  const auto& temperature = config.at("cmps").at("temperature");
  EXPECT_FALSE(temperature.contains("object_id")) << "deprecated in Home Assistant";
  return {topics->readings, topics->availability, topics->discovery, topics->entityDiscovery,
          temperature.at("unique_id"), temperature.at("default_entity_id"), config.at("dev").at("identifiers").at(0)};
}

TEST(HomeAssistantIds, NoTwoNamesShareATopicOrAnId) {
  std::vector<std::string> names = {
      "lab", "Lab", "LAB", "lab_1", "lab.1", "lab 1", "lab-1", "lab__1", "lab1", "_lab1", "lab1_",
      u8"Кухня", u8"Ванна", u8"кухня", u8"КУХНЯ", u8"Кухня 2", u8"Кухня.2", u8"kukhnya", u8"Датчик №1",
      u8"Ёлка", u8"Елка", "-", "_", "--", "a b c", "a_b_c", u8"Küche", u8"Kuche", u8"温度"};
  // A plain name spelt like another name's id must not take that id.
  names.push_back(IdsOf(u8"Кухня").device.substr(std::string("sensorctl_").size()));
  names.push_back(IdsOf("Lab").entityId.substr(std::string("sensor.sensorctl_").size(),
                                                std::string("lab_12345678").size()));

  // Home Assistant's entity ids: lower case, digits, single '_' inside.
  const std::regex entity("sensor\\.[a-z0-9]+(_[a-z0-9]+)*");
  const std::regex topicLevel("[A-Za-z0-9_-]+");
  std::map<std::string, std::string> seen;  // id -> the name that gave it
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const Ids ids = IdsOf(name);
    EXPECT_TRUE(std::regex_match(ids.entityId, entity)) << ids.entityId;
    EXPECT_TRUE(std::regex_match(ids.device, topicLevel)) << ids.device;  // a level of the discovery topic
    for (const std::string* id : {&ids.readings, &ids.availability, &ids.discovery, &ids.entityDiscovery,
                                  &ids.uniqueId, &ids.entityId, &ids.device}) {
      const auto [at, fresh] = seen.emplace(*id, name);
      EXPECT_TRUE(fresh) << *id << " is also the id of \"" << at->second << "\"";
    }
  }
}

TEST(HomeAssistantIds, PlainNamesKeepTheirIdsAndOthersReadWell) {
  struct Case {
    std::string name, device, entity;
  };
  const Case cases[] = {
      {"lab", "sensorctl_lab", "sensor.sensorctl_lab_temperature"},
      {"lab_1", "sensorctl_lab_1", "sensor.sensorctl_lab_1_temperature"},
      // Plain, so the same ids as before; Home Assistant's entity id cannot
      // hold capitals or '-', so that one is hashed.
      {"Lab-2", "sensorctl_Lab-2", "sensor.sensorctl_lab_2_7042612b_temperature"},
      {"lab 1", "sensorctl_lab_1_ce3cf6f7", "sensor.sensorctl_lab_1_ce3cf6f7_temperature"},
      {"lab.1", "sensorctl_lab_1_d24c07cd", "sensor.sensorctl_lab_1_d24c07cd_temperature"},
      {u8"Кухня", "sensorctl_kukhnya_925854ba", "sensor.sensorctl_kukhnya_925854ba_temperature"},
      {u8"Ванна", "sensorctl_vanna_ed1fd64f", "sensor.sensorctl_vanna_ed1fd64f_temperature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ids ids = IdsOf(c.name);
    EXPECT_EQ(ids.device, c.device);
    EXPECT_EQ(ids.uniqueId, c.device + "_temperature");
    EXPECT_EQ(ids.discovery, "homeassistant/device/" + c.device + "/config");
    // Where earlier versions published the temperature's config of its own.
    EXPECT_EQ(ids.entityDiscovery, "homeassistant/sensor/" + c.device + "/temperature/config");
    EXPECT_EQ(ids.entityId, c.entity);
    EXPECT_EQ(ids.readings, "sensorctl/" + c.name + "/temperature");  // the name itself, in UTF-8
  }
}

TEST(HomeAssistantIds, ANameOrTopicThatIsNotUtf8IsRefused) {
  const std::string notUtf8[] = {"lab\xFF", "\xD0", "\xC0\xAF", "\xED\xA0\x80", "a\x80z"};
  for (const auto& text : notUtf8) {
    for (bool topic : {false, true}) {
      SCOPED_TRACE(text + (topic ? " as --topic" : " as --name"));
      MqttOptions options;
      (topic ? options.topic : options.name) = text;
      const auto topics = MakeMqttTopics(options);
      EXPECT_FALSE(topics);
      EXPECT_EQ(topics.Failure().message, topic ? "--topic: not valid UTF-8 (topics are UTF-8 text)"
                             : "--name: not valid UTF-8 (names and topics are UTF-8 text)");
    }
  }
}

// Where the broker or Home Assistant would drop what is published, it is
// refused; a discovery prefix given with its trailing '/' means the prefix.
TEST(HomeAssistantIds, TopicsTheBrokerOwnsAreRefusedAndAPrefixLosesItsTrailingSlash) {
  struct Case {
    const char* topic;
    const char* prefix;
    const char* discovery;  // null: refused
    const char* error;
  };
  const Case cases[] = {
      {"", "homeassistant", "homeassistant/device/sensorctl_lab/config", ""},
      {"", "x/", "x/device/sensorctl_lab/config", ""},
      {"", "ha//", "ha/device/sensorctl_lab/config", ""},
      {"$SYS/x", "homeassistant", nullptr, "--topic \"$SYS/x\": a topic that begins with '$' is the broker's own"},
      {"$share/t", "homeassistant", nullptr, "--topic \"$share/t\": a topic that begins with '$'"},
      {"", "/", nullptr, "--ha-discovery-prefix \"/\": a prefix must be non-empty"},
      {"", "$SYS", nullptr, "--ha-discovery-prefix \"$SYS\": a prefix must be non-empty"},
      {"", "a\xFF", nullptr, "--ha-discovery-prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.topic) + " " + c.prefix);
    MqttOptions options;
    options.name = "lab";
    options.topic = c.topic;
    options.discoveryPrefix = c.prefix;
    const auto topics = MakeMqttTopics(options);
    const std::string& error = topics.Failure().message;
    if (c.discovery == nullptr) {
      EXPECT_FALSE(topics);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      continue;
    }
    ASSERT_TRUE(topics) << error;
    EXPECT_EQ(topics->discovery, c.discovery);
    const std::string prefix = std::string(c.discovery).substr(0, std::string(c.discovery).find("/device/"));
    EXPECT_EQ(topics->haStatus, prefix + "/status");
    EXPECT_EQ(topics->entityDiscovery, prefix + "/sensor/sensorctl_lab/temperature/config");
  }
}

}  // namespace
}  // namespace cfg::mqtt
