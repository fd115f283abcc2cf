"""sensorctl.exe under Wine as a gateway, against real parts: monitor --mqtt
to a real Mosquitto (plain; TLS with a CA file given by its Windows path;
TLS with the CA in the prefix's ROOT store; a CA and a host name that must
be refused; a broker that asks for a client certificate; MQTT 5 with
readings that expire), Home Assistant discovery and availability, the last
will, --metrics scraped by a real Prometheus, and --history with --http: the
page, its API and its CSV from the SQLite file. The simulated module sits behind
COM6 of the prefix (tools/module-sim.py); mosquitto_sub reads the broker."""

import json
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

import localbroker
import localprometheus
from liveprocess import Running, Subscriber, wait_until
from toolharness import sqlite_lines, unix_millis

SENSORCTL_EXE = os.environ.get("SENSORCTL_EXE", "")
ROOT_STORE_CA = os.environ.get("ROOT_STORE_CA", "")
MODULE_SIM = os.environ.get("MODULE_SIM") or os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "module-sim.py")
MAKE_TEST_CERTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "mqtt",
                               "make-test-certs.sh")
MOSQUITTO = localbroker.MOSQUITTO
AFTER_THE_HANDSHAKE = ("(the broker ended the connection after the TLS handshake: does it want a client "
                       "certificate, --mqtt-cert and --mqtt-key, or not accept the one given?)")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine(*args, timeout=60):
    done = subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)
    return (done.returncode, done.stdout.decode("utf-8").replace("\r", ""),
            done.stderr.decode("utf-8").replace("\r", ""))


class Module:
    """The simulator behind COM6 of the Wine prefix, reporting every 0.2 s
    from `grace` ms after the port is opened."""

    def __init__(self, folder, grace="0"):
        control = os.path.join(folder, "control")
        self.process = subprocess.Popen(
            [sys.executable, MODULE_SIM, "--prefix", os.environ["WINEPREFIX"], "--port", "COM6=module",
             "--period", "0.2", "--grace", grace, "--gap", "50", "--seed", "7",
             "--log", os.path.join(folder, "sim.log"), "--control-file", control],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(control) and os.path.getsize(control) > 0, what="the simulator")
        with open(control) as f:
            self.control_port = int(f.read().strip())
        self.log_path = os.path.join(folder, "sim.log")

    def ask(self, request):
        with socket.create_connection(("127.0.0.1", self.control_port), timeout=10) as control:
            control.sendall(request.encode() + b"\n")
            reply = control.makefile().readline()
        if not reply.startswith("ok"):
            raise AssertionError("simulator: %s -> %s" % (request, reply))

    def reports_sent(self):
        """Reports the module has written to the line so far (a "T" first)."""
        with open(self.log_path) as log:
            return sum(1 for line in log if " COM6 tx 54 " in line)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class Broker:
    """Mosquitto on 127.0.0.1: a plain listener, and with certs a TLS one
    beside it (the subscribers use the plain one)."""

    def __init__(self, folder, certs=False, client_certificates=False, tls_port=None):
        self.folder = folder
        self.port = localbroker.free_port()
        self.tls_port = (tls_port or localbroker.free_port()) if certs else None
        config = os.path.join(folder, "mosquitto.conf")
        with open(config, "w") as f:
            # Started as root, Mosquitto becomes user "mosquitto", who cannot read the test's key.
            f.write("user %s\nlistener %d 127.0.0.1\nallow_anonymous true\n"
                    % (pwd.getpwuid(os.getuid()).pw_name, self.port))
            if certs:
                f.write("listener %d 127.0.0.1\ncafile %s/ca.pem\ncertfile %s/server.pem\nkeyfile %s/server.key\n"
                        % (self.tls_port, folder, folder, folder))
                if client_certificates:
                    f.write("require_certificate true\n")
        self.log = open(os.path.join(folder, "mosquitto.log"), "w")
        self.process = subprocess.Popen([MOSQUITTO, "-c", config, "-v"], stdout=self.log, stderr=subprocess.STDOUT)
        for port in filter(None, (self.port, self.tls_port)):
            wait_until(lambda: self._accepts(port), what="the broker on port %d" % port)

    def _accepts(self, port):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return True
        except OSError:
            return False

    def retained(self, topic):
        done = subprocess.run(["mosquitto_sub", "-p", str(self.port), "-v", "-t", topic, "-W", "2",
                               "--retained-only"], capture_output=True, timeout=15)
        return done.stdout.decode("utf-8").splitlines()

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


class WineGatewayTest(unittest.TestCase):
    grace = "0"

    def setUp(self):
        if not SENSORCTL_EXE or "WINEPREFIX" not in os.environ:
            self.fail("SENSORCTL_EXE and WINEPREFIX must be set (tools/wine-ctest.sh)")
        self.folder = tempfile.mkdtemp(prefix="sensorctl-wine-gateway-")
        os.chmod(self.folder, 0o755)
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.module = Module(self.folder, self.grace)
        self.addCleanup(self.module.stop)

    def start_broker(self, certs=False, client_certificates=False):
        if certs:
            subprocess.run(["bash", MAKE_TEST_CERTS, self.folder], check=True, capture_output=True, timeout=60)
        broker = Broker(self.folder, certs, client_certificates)
        self.addCleanup(broker.stop)
        return broker

    def monitor(self, *args):
        """sensorctl.exe --port COM6 --format json monitor ARGS...: (code, readings printed, stderr)."""
        code, out, err = wine(SENSORCTL_EXE, "--port", "COM6", "--format", "json", "monitor", *args)
        return code, [json.loads(line) for line in out.splitlines() if line.strip()], err

    def of(self, watch, topic):
        return [payload for t, payload in watch.messages() if t == topic]


class PlainMqtt(WineGatewayTest):
    def test_readings_discovery_and_availability_reach_the_broker_as_printed(self):
        broker = self.start_broker()
        watch = Subscriber(self, broker, "#", "probe/plain", self.folder)
        code, printed, err = self.monitor("--duration", "2", "--mqtt", "mqtt://127.0.0.1:%d" % broker.port,
                                          "--name", "lab", "--ha-discovery")
        self.assertEqual((code, err), (0, ""))
        self.assertGreaterEqual(len(printed), 3)
        watch.mark("probe/end", "end")
        published = [json.loads(p) for p in self.of(watch, "sensorctl/lab/temperature")]
        self.assertEqual(published, printed)
        # The config and "online" before the first reading, "offline" at the close.
        topics = [t for t, _ in watch.messages() if t.startswith(("sensorctl/", "homeassistant/"))]
        self.assertEqual(topics[:2], ["homeassistant/device/sensorctl_lab/config", "sensorctl/lab/availability"])
        self.assertEqual(self.of(watch, "sensorctl/lab/availability"), ["online", "offline"])
        config = json.loads(self.of(watch, "homeassistant/device/sensorctl_lab/config")[0])
        temperature = config["cmps"]["temperature"]
        self.assertEqual((temperature["state_topic"], config["availability"][0]["topic"],
                          temperature["unit_of_measurement"]),
                         ("sensorctl/lab/temperature", "sensorctl/lab/availability", "\u00b0C"))
        self.assertEqual(sorted(config["cmps"]), ["last_reading", "port", "temperature"])
        self.assertIn("sensorctl/lab/availability offline", broker.retained("sensorctl/#"))

    def test_a_broker_that_is_not_there_ends_the_monitor_with_the_cause(self):
        port = localbroker.free_port()  # nothing listens there
        code, printed, err = self.monitor("--duration", "1", "--mqtt", "mqtt://127.0.0.1:%d" % port)
        self.assertEqual((code, printed), (7, []))
        self.assertIn("MQTT: cannot connect to mqtt://127.0.0.1:%d: the connection ended before the broker "
                      "answered (is a broker listening there?" % port, err)

    def test_home_assistant_online_brings_the_config_again_and_the_last_will_says_offline(self):
        broker = self.start_broker()
        watch = Subscriber(self, broker, "#", "probe/will", self.folder)
        config_topic = "homeassistant/device/sensorctl_lab/config"
        tool = Running(self, ["wine", SENSORCTL_EXE, "--port", "COM6", "monitor", "--mqtt",
                              "mqtt://127.0.0.1:%d" % broker.port, "--name", "lab", "--ha-discovery"], self.folder)
        wait_until(lambda: len(self.of(watch, "sensorctl/lab/temperature")) >= 2, 30, "readings")
        watch.mark("homeassistant/status", "online")
        wait_until(lambda: len(self.of(watch, config_topic)) == 2, what="the config again")
        self.assertEqual(self.of(watch, "sensorctl/lab/availability"), ["online", "online"])
        # Killed, it cannot say "offline" itself: the broker's last will does.
        tool.process.kill()
        tool.process.wait(10)
        wait_until(lambda: self.of(watch, "sensorctl/lab/availability")[-1:] == ["offline"], 30, "the last will")
        with open(broker.log.name) as log:
            self.assertIn("Will message specified", log.read())


class TlsMqtt(WineGatewayTest):
    def test_a_ca_file_given_by_its_windows_path_is_trusted(self):
        broker = self.start_broker(certs=True)
        watch = Subscriber(self, broker, "sensorctl/#", "sensorctl/probe", self.folder)
        code, printed, err = self.monitor("--duration", "1.5", "--mqtt", "mqtts://127.0.0.1:%d" % broker.tls_port,
                                          "--mqtt-cafile", windows_path(os.path.join(self.folder, "ca.pem")),
                                          "--name", "lab")
        self.assertEqual((code, err), (0, ""))
        watch.mark("sensorctl/probe", "end")
        self.assertGreaterEqual(len(printed), 2)
        self.assertEqual([json.loads(p) for p in self.of(watch, "sensorctl/lab/temperature")], printed)

    def test_a_broker_the_trust_does_not_vouch_for_is_refused_with_nothing_published(self):
        broker = self.start_broker(certs=True)
        watch = Subscriber(self, broker, "#", "probe/refused", self.folder)
        other_ca = windows_path(os.path.join(self.folder, "other-ca.pem"))
        ca = windows_path(os.path.join(self.folder, "ca.pem"))
        # (the broker's address, the trust given, what is said): another CA,
        # the system's (the test CA is not in the ROOT store), the right CA
        # for another name.
        untrusted = "TLS failed: the broker's certificate is not signed by a trusted CA"
        for host, trust, says in (("127.0.0.1", ["--mqtt-cafile", other_ca], untrusted),
                                  ("127.0.0.1", [], untrusted),
                                  ("localhost", ["--mqtt-cafile", ca],
                                   "TLS failed: the broker's certificate is not for localhost")):
            with self.subTest(host=host, trust=trust):
                code, printed, err = self.monitor("--duration", "1", "--mqtt",
                                                  "mqtts://%s:%d" % (host, broker.tls_port), *trust, "--name", "lab")
                self.assertEqual(code, 7, err)
                self.assertIn(says, err)
                self.assertEqual(printed, [])
        watch.mark("probe/end", "end")
        self.assertEqual([t for t, _ in watch.messages() if not t.startswith("probe/")], [])
        self.assertEqual(broker.retained("sensorctl/#"), [])

    def test_a_ca_in_the_windows_root_store_is_trusted_without_a_file(self):
        broker = self.start_broker(certs=True)
        ca = windows_path(os.path.join(self.folder, "ca.pem"))
        self.assertEqual(wine(ROOT_STORE_CA, "add", ca)[0], 0)
        self.addCleanup(wine, ROOT_STORE_CA, "remove", ca)  # fails harmlessly once removed
        watch = Subscriber(self, broker, "sensorctl/#", "sensorctl/probe", self.folder)
        code, printed, err = self.monitor("--duration", "1.5", "--mqtt", "mqtts://127.0.0.1:%d" % broker.tls_port,
                                          "--name", "lab")
        self.assertEqual((code, err), (0, ""))
        watch.mark("sensorctl/probe", "end")
        self.assertGreaterEqual(len(printed), 2)
        self.assertEqual([json.loads(p) for p in self.of(watch, "sensorctl/lab/temperature")], printed)
        # The CA is trusted for the names it signed, not for another.
        code, _, err = self.monitor("--duration", "1", "--mqtt", "mqtts://localhost:%d" % broker.tls_port)
        self.assertEqual(code, 7, err)
        self.assertIn("TLS failed", err)
        # Taken out again, it is trusted no more: the store was what counted.
        self.assertEqual(wine(ROOT_STORE_CA, "remove", ca)[0], 0)
        code, _, err = self.monitor("--duration", "1", "--mqtt", "mqtts://127.0.0.1:%d" % broker.tls_port)
        self.assertEqual(code, 7, err)


class TlsReconnect(WineGatewayTest):
    def test_a_broker_back_after_4s_is_reconnected_on_the_same_schedule_as_plain(self):
        # The client library took a refused connect for a handshake under
        # way: about 30 s without a reconnection.
        broker = self.start_broker(certs=True)
        tool = Running(self, ["wine", SENSORCTL_EXE, "--port", "COM6", "--format", "json", "monitor", "--mqtt",
                              "mqtts://127.0.0.1:%d" % broker.tls_port, "--mqtt-cafile",
                              windows_path(os.path.join(self.folder, "ca.pem")), "--name", "lab"], self.folder)
        wait_until(lambda: len(tool.out().splitlines()) >= 2, 30, "readings")
        broker.stop()
        stopped = time.monotonic()
        wait_until(lambda: any("lost the connection" in line for line in tool.err_lines()), 15, "the loss")
        time.sleep(max(0.0, 4 - (time.monotonic() - stopped)))
        again = Broker(self.folder, certs=True, tls_port=broker.tls_port)
        self.addCleanup(again.stop)
        wait_until(lambda: any("reconnected to" in line for line in tool.err_lines()), 15, "the reconnection")
        self.assertLess(time.monotonic() - stopped, 10, tool.err_lines())
        said = "\n".join(tool.err_lines())
        for delay in ("next in 1 s", "next attempt in 2 s", "next attempt in 4 s"):
            self.assertIn(delay, said)
        tool.end()


class ClientCertificateMqtt(WineGatewayTest):
    def test_a_broker_that_asks_for_a_certificate_takes_the_right_one_and_refuses_the_rest(self):
        broker = self.start_broker(certs=True, client_certificates=True)
        watch = Subscriber(self, broker, "sensorctl/#", "sensorctl/probe", self.folder)
        path = lambda name: windows_path(os.path.join(self.folder, name))  # noqa: E731
        url = "mqtts://127.0.0.1:%d" % broker.tls_port
        # (the certificate and key given, what is said; None: accepted)
        for identity, says in (([], "TLS failed: the broker wants a client certificate"),
                               (["--mqtt-cert", path("other-client.pem"), "--mqtt-key", path("other-client.key")],
                                "TLS failed: the broker does not accept the client certificate"),
                               (["--mqtt-cert", path("client.pem"), "--mqtt-key", path("client-passphrase.key")],
                                "the key is protected by a passphrase"),
                               (["--mqtt-cert", path("client.pem"), "--mqtt-key", path("client.key")], None)):
            with self.subTest(identity=identity):
                code, printed, err = self.monitor("--duration", "1.5", "--mqtt", url, "--mqtt-cafile",
                                                  path("ca.pem"), *identity, "--name", "lab")
                if says:
                    self.assertEqual((code, printed), (7, []), err)
                    # Under TLS 1.3 the broker refuses after the handshake,
                    # and its alert may be lost in the reset.
                    if says.startswith("TLS failed: the broker") and AFTER_THE_HANDSHAKE in err:
                        says = AFTER_THE_HANDSHAKE
                    self.assertIn(says, err)
                    self.assertEqual(watch.messages(), [("sensorctl/probe", "probe")])
                    continue
                self.assertEqual((code, err), (0, ""))
                watch.mark("sensorctl/probe", "end")
                self.assertGreaterEqual(len(printed), 2)
                self.assertEqual([json.loads(p) for p in self.of(watch, "sensorctl/lab/temperature")], printed)


    def test_with_the_root_store_as_the_trust_the_certificate_goes_too(self):
        broker = self.start_broker(certs=True, client_certificates=True)
        ca = windows_path(os.path.join(self.folder, "ca.pem"))
        self.assertEqual(wine(ROOT_STORE_CA, "add", ca)[0], 0)
        self.addCleanup(wine, ROOT_STORE_CA, "remove", ca)
        watch = Subscriber(self, broker, "sensorctl/#", "sensorctl/probe", self.folder)
        path = lambda name: windows_path(os.path.join(self.folder, name))  # noqa: E731
        code, printed, err = self.monitor("--duration", "1.5", "--mqtt", "mqtts://127.0.0.1:%d" % broker.tls_port,
                                          "--mqtt-cert", path("client.pem"), "--mqtt-key", path("client.key"),
                                          "--name", "lab")
        self.assertEqual((code, err), (0, ""))
        watch.mark("sensorctl/probe", "end")
        self.assertGreaterEqual(len(printed), 2)
        self.assertEqual([json.loads(p) for p in self.of(watch, "sensorctl/lab/temperature")], printed)
        code, _, err = self.monitor("--duration", "1", "--mqtt", "mqtts://127.0.0.1:%d" % broker.tls_port,
                                    "--mqtt-cert", path("client.pem"), "--mqtt-key", path("stray.key"))
        self.assertEqual(code, 7, err)
        self.assertIn("stray.key is not the key of --mqtt-cert", err)


class Mqtt5(WineGatewayTest):
    def test_a_retained_reading_carries_its_expiry_and_is_gone_after_it(self):
        broker = self.start_broker()
        code, printed, err = self.monitor("--duration", "1.5", "--mqtt", "mqtt://127.0.0.1:%d" % broker.port,
                                          "--name", "lab", "--mqtt-version", "5", "--expect-period", "1")
        self.assertEqual((code, err), (0, ""))
        done = subprocess.run(["mosquitto_sub", "-V", "5", "-p", str(broker.port), "-t", "sensorctl/lab/temperature",
                               "-F", "%E|%p", "-W", "1", "--retained-only"], capture_output=True, timeout=15)
        (line,) = done.stdout.decode("utf-8").splitlines()
        left, payload = line.split("|", 1)
        self.assertEqual(json.loads(payload), printed[-1])
        self.assertTrue(0 < int(left) <= 3, line)  # expire_after: three periods
        time.sleep(int(left) + 1)
        self.assertEqual(broker.retained("sensorctl/lab/temperature"), [])


class PrometheusScrapes(WineGatewayTest):
    # None of the module's reports is sent before the port is open (its
    # input is flushed at the opening), so the count is the count sent.
    grace = "300"

    def test_prometheus_holds_the_count_and_temperature_the_monitor_printed(self):
        if not localprometheus.PROMETHEUS:
            self.fail(localprometheus.MISSING)
        port = localbroker.free_port()
        printed = os.path.join(self.folder, "readings.json")
        tool = Running(self, ["wine", SENSORCTL_EXE, "--port", "COM6", "--format", "json", "monitor",
                              "--output", windows_path(printed), "--metrics", "127.0.0.1:%d" % port,
                              "--name", "lab"], self.folder)
        wait_until(lambda: any("metrics at http://127.0.0.1:%d/metrics" % port in line
                               for line in tool.err_lines()), 30, "the endpoint")
        prometheus = localprometheus.Prometheus(["127.0.0.1:%d" % port])
        self.addCleanup(prometheus.stop)

        def lines():
            with open(printed) as f:
                return [json.loads(line) for line in f if line.strip()]

        wait_until(lambda: prometheus.value('up{job="sensorctl"}') == "1", 30, "the target up")
        self.assertEqual(prometheus.value('sensorctl_port_open{sensor="lab"}'), "1")
        # Quiet, and every report the module sent printed: then Prometheus
        # must come to hold that count and the last temperature.
        self.module.ask("reports COM6 off")

        def caught_up():
            count = prometheus.value('sensorctl_readings_total{sensor="lab"}')
            return count is not None and int(count) == len(lines()) == self.module.reports_sent() >= 3

        wait_until(caught_up, 30, "the count the monitor printed")
        last = lines()[-1]
        self.assertEqual(float(prometheus.value('sensorctl_temperature_celsius{sensor="lab"}')),
                         float(last["raw"].split(" ")[0]))
        tool.end()


class History(WineGatewayTest):
    """monitor --history and history in sensorctl.exe, the file read back
    with the host's sqlite3 shell."""

    def test_every_reading_printed_is_kept_and_history_gives_it_back(self):
        path = os.path.join(self.folder, "gateway.db")
        code, printed, err = self.monitor("--utc", "--duration", "2", "--history", windows_path(path))
        self.assertEqual((code, err), (0, ""))
        self.assertGreaterEqual(len(printed), 3)
        self.assertEqual(sqlite_lines(path, "PRAGMA integrity_check; PRAGMA journal_mode; PRAGMA user_version"),
                         ["ok", "wal", "2"])
        kept = sqlite_lines(path, "SELECT centi FROM reading ORDER BY t")
        self.assertEqual([int(k) for k in kept],
                         [round(float(p["raw"].split(" ")[0]) * 100) for p in printed])
        code, out, err = wine(SENSORCTL_EXE, "--format", "json", "history", "--history", windows_path(path),
                              "--since", "1h", "--utc")
        self.assertEqual((code, err), (0, ""))
        given = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([(g["time"], g["temperature"]) for g in given],
                         [(p["time"], p["temperature"]) for p in printed])

    def test_a_second_monitor_on_the_file_is_refused_naming_it(self):
        path = os.path.join(self.folder, "gateway.db")
        first = Running(self, ["wine", SENSORCTL_EXE, "--port", "COM6", "monitor", "--history",
                               windows_path(path)], self.folder)
        def kept():  # none while the file is still being made
            done = subprocess.run(["sqlite3", "-batch", "-noheader", "-cmd", ".timeout 5000", path],
                                  input=b"SELECT count(*) FROM reading", capture_output=True, timeout=60)
            return int(done.stdout) if done.returncode == 0 else 0

        wait_until(lambda: os.path.exists(path) and kept() >= 2, 30, "the first monitor's readings")
        code, printed, err = self.monitor("--duration", "2", "--history", windows_path(path))
        self.assertEqual((code, printed), (11, []))
        self.assertIn(windows_path(path) + ": another sensorctl monitor writes this history", err)
        first.end()


class HistoryAndPage(WineGatewayTest):
    grace = "300"

    def test_the_page_and_its_api_serve_what_the_history_kept(self):
        port = localbroker.free_port()
        printed = os.path.join(self.folder, "readings.json")
        history = os.path.join(self.folder, "gateway.db")
        tool = Running(self, ["wine", SENSORCTL_EXE, "--port", "COM6", "--format", "json", "monitor",
                              "--output", windows_path(printed), "--history", windows_path(history),
                              "--http", "127.0.0.1:%d" % port, "--name", "lab"], self.folder)
        base = "http://127.0.0.1:%d/" % port
        wait_until(lambda: any("page at " + base in line for line in tool.err_lines()), 30, "the page")

        def get(path):
            with urllib.request.urlopen(base + path, timeout=10) as answer:
                return answer.status, answer.headers, answer.read().decode()

        def lines():
            with open(printed) as f:
                return [json.loads(line) for line in f if line.strip()]

        wait_until(lambda: len(lines()) >= 5, 30, "readings")
        self.module.ask("reports COM6 off")
        wait_until(lambda: len(lines()) == self.module.reports_sent(), 30, "every report printed")
        status, headers, page = get("")
        self.assertEqual(status, 200)
        self.assertIn("<title>lab · sensorctl</title>", page)
        self.assertIn("script-src 'self'", headers["Content-Security-Policy"])
        self.assertIn("uPlot", get("uPlot.iife.min.js")[2])
        state = json.loads(get("api/state")[2])
        self.assertEqual((state["portOpen"], state["raw"], state["history"]), (True, lines()[-1]["raw"], True))

        # The API gives each reading the monitor printed, at its time, as the sensor wrote it.
        answer = json.loads(get("api/readings?since=1h&points=1000")[2])
        self.assertFalse(answer["buckets"])

        self.assertEqual([(p["t"], p["value"]) for p in answer["points"]],
                         [(unix_millis(r["time"]), r["raw"].split(" ")[0].lstrip("+")) for r in lines()])
        # The CSV is what sensorctl.exe history gives for the same range.
        since, until = answer["since"], answer["until"]
        status, headers, csv = get("readings.csv?since=%d&until=%d" % (since, until))
        self.assertEqual((status, headers["Content-Type"]), (200, "text/csv; charset=utf-8"))
        code, out, err = wine(SENSORCTL_EXE, "--format", "csv", "history", "--history", windows_path(history),
                              "--since", str(since), "--until", str(until))
        self.assertEqual(code, 0, err)
        self.assertEqual(csv.replace("\r\n", "\n"), out)
        tool.end()


if __name__ == "__main__":
    unittest.main()
