"""monitor --mqtt end to end: the native tool reads the simulated module and
publishes to a real Mosquitto broker that the test starts on 127.0.0.1 on a
free port (and stops after); mosquitto_sub reads what arrived."""

import json
import shutil
import subprocess
import time
import unittest

import localbroker
from toolharness import FAST_REPORTS, ToolTest

MOSQUITTO_SUB = shutil.which("mosquitto_sub") or "mosquitto_sub"


class Broker(localbroker.Broker):
    def retained(self, topic, count):
        """The retained messages a subscriber that connects now gets at once."""
        done = subprocess.run([MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(self.port), "-v",
                               "-t", topic, "-C", str(count), "-W", "5", "--retained-only"],
                              capture_output=True, timeout=15)
        return done.stdout.decode("utf-8").splitlines()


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
