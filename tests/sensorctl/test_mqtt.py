"""monitor --mqtt end to end: the native tool reads the simulated module and
publishes to a real Mosquitto broker that the test starts on 127.0.0.1 on a
free port (and stops after); mosquitto_sub reads what arrived."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import localbroker
from liveprocess import Running, Subscriber, wait_until
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest

MOSQUITTO_SUB = shutil.which("mosquitto_sub") or "mosquitto_sub"


class Broker(localbroker.Broker):
    def retained(self, topic, count):
        """The retained messages a subscriber that connects now gets at once."""
        done = subprocess.run([MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(self.port), "-v",
                               "-t", topic, "-C", str(count), "-W", "5", "--retained-only"],
                              capture_output=True, timeout=15)
        return done.stdout.decode("utf-8").splitlines()

    def retained_all(self, topic):
        """{topic: payload} of every retained message on the filter (a second to come)."""
        done = subprocess.run([MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(self.port), "-v",
                               "-t", topic, "-W", "1", "--retained-only"], capture_output=True, timeout=15)
        return dict(line.split(" ", 1) for line in done.stdout.decode("utf-8").splitlines())


# What Home Assistant's MQTT discovery asks of a device config: dev and o
# at the root (neither in a component), each component with its platform and
# a unique_id, and only options its platform has.
SENSOR_OPTIONS = {"p", "name", "unique_id", "default_entity_id", "device_class", "state_class",
                  "unit_of_measurement", "suggested_display_precision", "state_topic", "value_template",
                  "json_attributes_topic", "json_attributes_template", "expire_after", "entity_category",
                  "availability"}
BINARY_SENSOR_OPTIONS = {"p", "name", "unique_id", "default_entity_id", "device_class", "state_topic",
                         "payload_on", "payload_off", "entity_category", "availability", "expire_after"}


def check_device_config(test, config):
    test.assertTrue({"dev", "o", "cmps"} <= set(config), sorted(config))
    test.assertTrue(set(config) <= {"dev", "o", "cmps", "availability", "qos"}, sorted(config))
    test.assertTrue(config["dev"]["identifiers"] and config["o"]["name"])
    for key, component in config["cmps"].items():
        test.assertRegex(key, r"^[a-zA-Z0-9_-]+$")
        allowed = {"sensor": SENSOR_OPTIONS, "binary_sensor": BINARY_SENSOR_OPTIONS}[component["p"]]
        test.assertTrue(set(component) <= allowed, (key, set(component) - allowed))
        test.assertTrue(component["unique_id"].startswith(config["dev"]["identifiers"][0] + "_"), key)
        for entry in component.get("availability", config.get("availability", [])):
            test.assertTrue({"topic"} <= set(entry))


class MonitorToMqtt(ToolTest):
    def setUp(self):
        super().setUp()
        self.broker = Broker()
        self.addCleanup(self.broker.stop)
        self.folder = tempfile.mkdtemp(prefix="sensorctl-mqtt-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def subscribe(self, topic, count):
        process = subprocess.Popen([MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(self.broker.port),
                                    "-t", topic, "-C", str(count), "-W", "20", "-q", "1"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        time.sleep(0.3)  # subscribed before the first reading goes out
        return process

    def test_readings_reach_the_topic_as_they_reach_standard_output(self):
        sim = self.start(*FAST_REPORTS)
        live = self.subscribe("sensorctl/lab/temperature", 3)
        code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "1.5",
                                     "--mqtt", self.broker.url(), "--name", "lab", "--ha-discovery")
        self.assertEqual((code, err), (0, ""))
        printed = self.json_of(out)
        self.assertGreaterEqual(len(printed), 3)
        published = [json.loads(line) for line in live.communicate(timeout=20)[0].decode().splitlines()]
        self.assertEqual(published, printed[:3])

        # A subscriber that comes later sees the latest reading, the sensor
        # gone offline, and the Home Assistant config, all retained.
        retained = dict(line.split(" ", 1) for line in self.broker.retained("#", 3))
        self.assertEqual(json.loads(retained["sensorctl/lab/temperature"]), printed[-1])
        self.assertEqual(retained["sensorctl/lab/availability"], "offline")
        config = json.loads(retained["homeassistant/device/sensorctl_lab/config"])
        temperature = config["cmps"]["temperature"]
        self.assertEqual(temperature["device_class"], "temperature")
        self.assertEqual(temperature["unit_of_measurement"], "\u00b0C")
        self.assertEqual(temperature["state_topic"], "sensorctl/lab/temperature")

    def test_expect_period_sets_expire_after_and_then_keeps_no_reading_retained(self):
        # Home Assistant advises against a retained state beside expire_after:
        # replayed when it restarts, an old reading would reset the expiry.
        # (monitor's options, expire_after in the config: three periods, or none)
        for extra, expected in (([], None), (["--expect-period", "10"], 30),
                                (["--expect-period", "60"], 180), ([], None), (["--expect-period", "1"], 3)):
            with self.subTest(extra=extra):
                sim = self.start(*FAST_REPORTS)
                live = self.subscribe("sensorctl/lab/temperature", 4)
                code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "1", "--mqtt",
                                             self.broker.url(), "--name", "lab", "--ha-discovery", *extra)
                self.assertEqual((code, err), (0, ""))
                topic = "homeassistant/device/sensorctl_lab/config"
                (line,) = self.broker.retained(topic, 1)
                config = json.loads(line.split(" ", 1)[1])
                self.assertEqual(config["cmps"]["temperature"].get("expire_after"), expected)
                self.assertEqual(config["availability"][0]["topic"], "sensorctl/lab/availability")
                # Live, the readings come all the same.
                printed = self.json_of(out)
                published = [json.loads(p) for p in live.communicate(timeout=30)[0].decode().splitlines() if p]
                self.assertTrue(all(r in published for r in printed[:2]), (printed, published))
                held = self.broker.retained_all("sensorctl/lab/#")
                self.assertEqual(held["sensorctl/lab/availability"], "offline")
                if expected is None:
                    self.assertEqual(json.loads(held["sensorctl/lab/temperature"]), printed[-1])
                else:  # none, and none left from a run before
                    self.assertNotIn("sensorctl/lab/temperature", held)

    def test_the_discovery_config_says_where_it_comes_from(self):
        sim = self.start(*FAST_REPORTS)
        code, _, err = self.run_on(sim, "monitor", "--duration", "0.3", "--mqtt", self.broker.url(),
                                   "--ha-discovery")
        self.assertEqual((code, err), (0, ""))
        (line,) = self.broker.retained("homeassistant/device/sensorctl_sensor/config", 1)
        origin = json.loads(line.split(" ", 1)[1])["o"]
        self.assertEqual(origin["name"], "sensorctl")
        self.assertRegex(origin["sw_version"], r"^\d+\.\d+\.\d+$")
        # The build's support address, and none when it was given none:
        # never one that cannot resolve.
        url = os.environ.get("SENSORCTL_SUPPORT_URL", "")
        if url:
            self.assertEqual(sorted(origin), ["name", "support_url", "sw_version"])
            self.assertEqual(origin["support_url"], url)
        else:
            self.assertEqual(sorted(origin), ["name", "sw_version"])

    def test_home_assistant_saying_online_brings_the_discovery_config_again(self):
        folder = tempfile.mkdtemp(prefix="sensorctl-ha-status-")
        self.addCleanup(shutil.rmtree, folder, True)
        # (monitor's options, the discovery prefix)
        for extra, prefix in (([], "homeassistant"), (["--ha-discovery-prefix", "ha/test"], "ha/test")):
            with self.subTest(prefix=prefix):
                sim = self.start(*FAST_REPORTS)
                config_topic = prefix + "/device/sensorctl_lab/config"
                status = prefix + "/status"
                watch = Subscriber(self, self.broker, prefix + "/#", prefix + "/probe", folder)
                configs = lambda: [p for t, p in watch.messages() if t == config_topic]  # noqa: E731
                tool = Running(self, [SENSORCTL, "--port", self.device(sim), "monitor", "--mqtt",
                                      self.broker.url(), "--name", "lab", "--ha-discovery", *extra],
                               folder)
                wait_until(lambda: len(configs()) == 1, what="the first config")
                # Anything but "online" there, and Home Assistant's other topics, bring nothing.
                watch.mark(status, "offline")
                watch.mark(prefix + "/sensor/other/status", "online")
                watch.mark(status, "online")
                wait_until(lambda: len(configs()) == 2, what="the config again")
                watch.mark(status, "online")
                wait_until(lambda: len(configs()) == 3, what="the config once more")
                self.assertEqual(tool.stop(), 0)
                watch.mark(prefix + "/probe", "end")
                self.assertEqual(len(configs()), 3)
                self.assertEqual(len(set(configs())), 1)
                self.assertEqual(json.loads(configs()[0])["cmps"]["temperature"]["state_topic"],
                                 "sensorctl/lab/temperature")
                # The config first, then the marker that brought it.
                order = [(t, p) for t, p in watch.messages() if t in (config_topic, status)]
                self.assertEqual(order[1:], [(status, "offline"), (status, "online"), (config_topic, configs()[0]),
                                             (status, "online"), (config_topic, configs()[0])])

    def test_the_device_config_is_as_home_assistant_asks_and_its_port_is_off_then_on_across_an_unplug(self):
        subscriber = Subscriber(self, self.broker, "#", "probe/device", self.folder)
        sim = self.start(*FAST_REPORTS, devices=True)
        device = os.path.join(sim.devices, "COM5")
        tool = Running(self, [SENSORCTL, "--port", device, "--format", "json", "monitor", "--reconnect",
                              "--mqtt", self.broker.url(), "--name", "lab", "--ha-discovery",
                              "--expect-period", "10"], self.folder)
        availability = "sensorctl/lab/availability"
        said = lambda: [p for t, p in subscriber.messages() if t == availability]  # noqa: E731
        # "offline" first unless the port was open by the time the config went out.
        wait_until(lambda: said()[-1:] == ["online"], what="the port open")
        first = len(said())
        wait_until(lambda: len(self.json_of(tool.out())) >= 2, what="readings")
        sim.ask("vanish COM5")
        wait_until(lambda: said()[first:] == ["offline"], what="the port away")
        sim.ask("restart COM5")
        wait_until(lambda: said()[first + 1:] == ["online"], what="the port back")
        self.assertEqual(tool.stop(), 0)
        subscriber.mark("probe/end", "end")

        (config,) = [json.loads(p) for t, p in subscriber.messages()
                     if t == "homeassistant/device/sensorctl_lab/config"][:1]
        check_device_config(self, config)
        self.assertEqual(config["dev"], {"identifiers": ["sensorctl_lab"], "name": "lab",
                                         "model": "nRF24L01+ wireless temperature sensor",
                                         "sw_version": config["o"]["sw_version"]})
        self.assertEqual(config["availability"], [{"topic": availability, "payload_available": "online",
                                                   "payload_not_available": "offline"}])
        temperature, last, port = (config["cmps"][k] for k in ("temperature", "last_reading", "port"))
        self.assertEqual((temperature["p"], temperature["device_class"], temperature["state_class"],
                          temperature["unit_of_measurement"], temperature["suggested_display_precision"],
                          temperature["unique_id"], temperature["expire_after"]),
                         ("sensor", "temperature", "measurement", "\u00b0C", 2, "sensorctl_lab_temperature", 30))
        self.assertEqual((last["p"], last["device_class"], last["entity_category"], last["state_topic"]),
                         ("sensor", "timestamp", "diagnostic", "sensorctl/lab/temperature"))
        self.assertEqual((port["p"], port["device_class"], port["entity_category"], port["state_topic"]),
                         ("binary_sensor", "connectivity", "diagnostic", availability))
        # Home Assistant's states of the port, from what the topic said:
        # off while waited for, on while open, off at the end.
        states = {port["payload_on"]: "on", port["payload_off"]: "off"}
        self.assertIn([states[p] for p in said()], (["off", "on", "off", "on", "off"], ["on", "off", "on", "off"]))
        # The last reading's state is its time, as Home Assistant reads a timestamp.
        reading = json.loads([p for t, p in subscriber.messages() if t == "sensorctl/lab/temperature"][-1])
        self.assertRegex(reading["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?(Z|[+-]\d\d:\d\d)$")

    def test_a_config_of_the_temperatures_own_is_migrated_and_nothing_is_left_behind(self):
        old = "homeassistant/sensor/sensorctl_lab/temperature/config"
        device = "homeassistant/device/sensorctl_lab/config"
        subscriber = Subscriber(self, self.broker, "homeassistant/#", "homeassistant/probe", self.folder)
        subscriber.publish(old, json.dumps({"name": "Temperature", "unique_id": "sensorctl_lab_temperature",
                                            "state_topic": "sensorctl/lab/temperature"}), retain=True)
        subscriber.publish("homeassistant/probe", "", retain=True)
        for run in range(2):
            with self.subTest(run=run):
                sim = self.start(*FAST_REPORTS)
                code, _, err = self.run_on(sim, "monitor", "--duration", "0.5", "--mqtt", self.broker.url(),
                                           "--name", "lab", "--ha-discovery")
                self.assertEqual((code, err), (0, ""))
                subscriber.mark("homeassistant/end", str(run))
        seen = [(t, p if p != "(null)" else "") for t, p in subscriber.messages() if t in (old, device)]
        config = [p for t, p in seen if t == device][0]
        # Home Assistant's order: the old config says "migrate", the device
        # config takes the entity over, the old topic is cleared; and at a
        # run with nothing kept there, no migration at all.
        self.assertEqual(seen[1:], [(old, '{"migrate_discovery":true}'), (device, config), (old, ""),
                                    (device, config)])
        self.assertEqual(sorted(self.broker.retained_all("homeassistant/#")), [device])

    def test_under_mqtt_5_a_retained_reading_carries_its_expiry_and_is_gone_after_it(self):
        # (monitor's options, the expiry a v5 subscriber sees at once: none, or at most expire_after)
        for extra, expiry in (([], None), (["--expect-period", "1"], 3)):
            with self.subTest(extra=extra):
                sim = self.start(*FAST_REPORTS)
                code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "1", "--mqtt",
                                             self.broker.url(), "--name", "lab", "--mqtt-version", "5", *extra)
                self.assertEqual((code, err), (0, ""))
                held = subprocess.run([MOSQUITTO_SUB, "-V", "5", "-h", "127.0.0.1", "-p", str(self.broker.port),
                                       "-t", "sensorctl/lab/temperature", "-F", "%E|%p", "-W", "1",
                                       "--retained-only"], capture_output=True, timeout=15).stdout.decode()
                (line,) = held.splitlines()
                left, payload = line.split("|", 1)
                self.assertEqual(json.loads(payload), self.json_of(out)[-1])
                if expiry is None:
                    self.assertEqual(left, "")
                    continue
                self.assertTrue(0 < int(left) <= expiry, line)
                time.sleep(int(left) + 1)  # past it, the broker has dropped it
                self.assertNotIn("sensorctl/lab/temperature", self.broker.retained_all("sensorctl/lab/#"))

    def test_a_discovery_prefix_that_cannot_be_published_to_is_refused(self):
        for prefix in ("", "home/+", "#"):
            with self.subTest(prefix=prefix):
                code, _, err = self.run_tool("--port", "/dev/null", "monitor", "--mqtt", self.broker.url(),
                                             "--ha-discovery", "--ha-discovery-prefix", prefix)
                self.assertEqual(code, 7)
                self.assertIn("--ha-discovery-prefix", err)

    def test_an_unusable_broker_ends_the_monitor_before_the_port_is_touched(self):
        sim = self.start(*FAST_REPORTS)
        self.broker.stop()
        code, _, err = self.run_on(sim, "monitor", "--duration", "1", "--mqtt", self.broker.url())
        self.assertEqual(code, 7)
        self.assertIn("sensorctl monitor:", err)
        self.assertEqual(self.rx(sim), b"")

    def test_a_port_that_cannot_be_opened_leaves_nothing_at_the_broker(self):
        # It left a retained discovery config: a sensor in Home Assistant
        # that would never report.
        sim = self.start(*FAST_REPORTS)
        code, _, err = self.run_tool("--port", sim.dosdevices + "/com8", "monitor", "--mqtt",
                                     self.broker.url(), "--name", "lab", "--ha-discovery")
        self.assertEqual(code, 3, err)
        self.assertIn("com8: not found", err)
        self.assertEqual(self.broker.retained("#", 1), [])

    def test_a_password_on_the_command_line_is_refused(self):
        code, _, err = self.run_tool("--port", "/dev/null", "monitor", "--mqtt", self.broker.url(),
                                     "--mqtt-user", "lab", "--mqtt-password", "s3cret")
        self.assertEqual(code, 2)
        self.assertNotIn("s3cret", err)


if __name__ == "__main__":
    unittest.main()
