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


class MonitorToMqtt(ToolTest):
    def setUp(self):
        super().setUp()
        self.broker = Broker()
        self.addCleanup(self.broker.stop)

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
        config = json.loads(next(v for k, v in retained.items() if k.startswith("homeassistant/")))
        self.assertEqual(config["device_class"], "temperature")
        self.assertEqual(config["unit_of_measurement"], "\u00b0C")
        self.assertEqual(config["state_topic"], "sensorctl/lab/temperature")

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
                topic = "homeassistant/sensor/sensorctl_lab/temperature/config"
                (line,) = self.broker.retained(topic, 1)
                config = json.loads(line.split(" ", 1)[1])
                self.assertEqual(config.get("expire_after"), expected)
                self.assertEqual(config["availability_topic"], "sensorctl/lab/availability")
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
        (line,) = self.broker.retained("homeassistant/sensor/sensorctl_sensor/temperature/config", 1)
        origin = json.loads(line.split(" ", 1)[1])["o"]
        self.assertEqual(sorted(origin), ["name", "support_url", "sw_version"])
        self.assertEqual(origin["name"], "sensorctl")
        self.assertRegex(origin["sw_version"], r"^\d+\.\d+\.\d+$")
        self.assertRegex(origin["support_url"], r"^https://[^/\s]+/")

    def test_home_assistant_saying_online_brings_the_discovery_config_again(self):
        folder = tempfile.mkdtemp(prefix="sensorctl-ha-status-")
        self.addCleanup(shutil.rmtree, folder, True)
        # (monitor's options, the discovery prefix)
        for extra, prefix in (([], "homeassistant"), (["--ha-discovery-prefix", "ha/test"], "ha/test")):
            with self.subTest(prefix=prefix):
                sim = self.start(*FAST_REPORTS)
                config_topic = prefix + "/sensor/sensorctl_lab/temperature/config"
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
                self.assertEqual(json.loads(configs()[0])["state_topic"], "sensorctl/lab/temperature")
                # The config first, then the marker that brought it.
                order = [(t, p) for t, p in watch.messages() if t in (config_topic, status)]
                self.assertEqual(order[1:], [(status, "offline"), (status, "online"), (config_topic, configs()[0]),
                                             (status, "online"), (config_topic, configs()[0])])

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
