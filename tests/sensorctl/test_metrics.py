"""monitor --metrics end to end: the native tool reads the simulated module
and serves Prometheus metrics; a real Prometheus that the test starts on
127.0.0.1 (on free ports, with a data folder of its own) scrapes them every
second, and its query API must give what the monitor printed. promtool
checks the exposition; plain HTTP requests check the server's answers."""

import json
import os
import select
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

import localbroker
import localprometheus
from toolharness import FAST_REPORTS, ToolTest, unix_millis


def number_of(raw):
    """The readout's number as the double nearest the decimal the sensor wrote."""
    return float(raw.strip().split(" ")[0].replace(",", "."))


def samples(exposition):
    """{metric name: value text} of an exposition with one sample a family."""
    found = {}
    for line in exposition.splitlines():
        if line and not line.startswith("#"):
            name, value = line.rsplit(" ", 1)
            found[name.split("{")[0]] = value
    return found


class MetricsTest(ToolTest):
    def start(self, *options):
        """The simulator with its ports as plain device paths (--links)."""
        return super().start(*options, prefix=False, devices=True)

    def device(self, sim, name="COM5"):
        return os.path.join(sim.devices, name)

    def start_monitor(self, sim, *args):
        """The monitor with --metrics on a free port, and the URL it said."""
        process = self.start_tool("--port", self.device(sim), *args)
        ready, _, _ = select.select([process.stderr], [], [], 10)
        line = process.stderr.readline().decode() if ready else ""
        prefix = "sensorctl monitor: metrics at "
        self.assertTrue(line.startswith(prefix), line or "nothing said in 10 s")
        return process, line[len(prefix):].strip()

    def get(self, url, method="GET", headers=None):
        request = urllib.request.Request(url, method=method, headers=headers or {})
        try:
            with urllib.request.urlopen(request, timeout=5) as response:
                return response.status, response.headers, response.read().decode()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read().decode()

    def wait_for(self, what, check, state=lambda: "", seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            result = check()
            if result:
                return result
            if time.monotonic() > deadline:
                self.fail("%s: not within %d s. %s" % (what, seconds, state()))
            time.sleep(0.1)


class PrometheusScrapes(MetricsTest):
    def setUp(self):
        super().setUp()
        if not localprometheus.PROMETHEUS or not localprometheus.PROMTOOL:
            self.fail(localprometheus.MISSING)

    def test_prometheus_holds_the_temperature_and_the_count_the_monitor_printed(self):
        # The first report well after the port is opened (--grace), so that
        # none is lost to the flush of the port's input at its opening.
        sim = self.start("--period", "0.2", "--grace", "300", "--gap", "50")
        folder = tempfile.mkdtemp(prefix="sensorctl-metrics-")
        printed = os.path.join(folder, "readings.json")
        monitor, url = self.start_monitor(sim, "--format", "json", "monitor", "--output", printed,
                                          "--metrics", "127.0.0.1:0", "--name", "lab")
        target = url[len("http://"):-len("/metrics")]
        prometheus = localprometheus.Prometheus([target])
        self.addCleanup(prometheus.stop)

        self.wait_for("the target up", lambda: prometheus.value('up{job="sensorctl"}') == "1")
        self.assertEqual(prometheus.value('sensorctl_port_open{sensor="lab"}'), "1")
        # The module goes quiet but for one report without a number; once
        # Prometheus has scraped them all, it holds what was printed.
        def lines():
            with open(printed) as f:
                return [json.loads(line) for line in f]

        sim.ask("reports COM5 off")
        # Sent apart from the module's last report: once every report is
        # printed, the last one too was ended by a quiet gap.
        sent = [data[1:].decode("cp1251") for _, data in sim.sent() if data.startswith(b"T")]
        self.wait_for("every report printed", lambda: [r["raw"] for r in lines()] == sent,
                      lambda: "printed %r, sent %r" % ([r["raw"] for r in lines()], sent))
        sim.ask("send COM5 %s" % b"T+2?.50 C".hex())

        def caught_up():
            count = prometheus.value('sensorctl_readings_total{sensor="lab"}')
            return count is not None and lines()[-1]["raw"] == "+2?.50 C" and int(count) == len(lines())

        self.wait_for("the count the monitor printed", caught_up,
                      lambda: "Prometheus has %s, the monitor printed %d, the last %r" % (
                          prometheus.value('sensorctl_readings_total{sensor="lab"}'), len(lines()),
                          lines()[-1]))
        readings = lines()
        self.assertGreaterEqual(len(readings), 3)
        last_number = [r for r in readings if r["temperature"] is not None][-1]
        self.assertEqual(float(prometheus.value('sensorctl_temperature_celsius{sensor="lab"}')),
                         number_of(last_number["raw"]))
        self.assertEqual(prometheus.value('sensorctl_reports_without_number_total{sensor="lab"}'), "1")
        self.assertEqual(round(float(prometheus.value(
            'sensorctl_last_reading_timestamp_seconds{sensor="lab"}')) * 1000),
            unix_millis(readings[-1]["time"]))
        self.assertEqual(prometheus.value('up{job="sensorctl"}'), "1")

        # And what Prometheus read is what a strict parser accepts.
        _, _, body = self.get(url)
        check = subprocess.run([localprometheus.PROMTOOL, "check", "metrics"], input=body.encode(),
                               capture_output=True, timeout=30)
        self.assertEqual((check.returncode, check.stdout, check.stderr), (0, b"", b""), body)
        monitor.terminate()
        self.assertEqual(monitor.wait(10), 0)

    def test_with_mqtt_the_brokers_state_and_the_dropped_readings(self):
        broker = localbroker.Broker()
        self.addCleanup(broker.stop)
        sim = self.start(*FAST_REPORTS)
        monitor, url = self.start_monitor(sim, "monitor", "--metrics", "0", "--mqtt", broker.url(),
                                          "--mqtt-queue", "1", "--name", "lab")
        # The endpoint serves from the start; the broker is connected after
        # the port is opened.
        self.wait_for("the broker connected",
                      lambda: samples(self.get(url)[2])["sensorctl_mqtt_connected"] == "1")
        self.assertEqual(samples(self.get(url)[2])["sensorctl_mqtt_dropped_readings_total"], "0")
        broker.stop()
        self.wait_for("the broker seen gone",
                      lambda: samples(self.get(url)[2])["sensorctl_mqtt_connected"] == "0")
        # One reading held at most: every one after the first is dropped.
        self.wait_for("readings dropped",
                      lambda: int(samples(self.get(url)[2])["sensorctl_mqtt_dropped_readings_total"]) >= 2)
        body = self.get(url)[2]
        check = subprocess.run([localprometheus.PROMTOOL, "check", "metrics"], input=body.encode(),
                               capture_output=True, timeout=30)
        self.assertEqual((check.returncode, check.stderr), (0, b""), body)
        monitor.terminate()
        monitor.wait(10)


class Endpoint(MetricsTest):
    def test_only_get_or_head_of_metrics_is_answered_with_the_exposition(self):
        sim = self.start(*FAST_REPORTS)
        _, url = self.start_monitor(sim, "monitor", "--metrics", "[::1]:0", "--name", 'a "l\\ab"')
        self.assertTrue(url.startswith("http://[::1]:"), url)
        status, headers, body = self.get(url)
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "text/plain; version=0.0.4; charset=utf-8")
        self.assertIn('sensorctl_readings_total{sensor="a \\"l\\\\ab\\""} ', body)
        self.assertEqual(self.get(url, "HEAD")[:2][0], 200)
        base = url[:-len("/metrics")]
        for path in ("/metrics/", "/metricsx", "/favicon.ico", "/index.html"):
            self.assertEqual(self.get(base + path)[0], 404, path)
        for method in ("POST", "PUT", "DELETE"):
            status, headers, _ = self.get(url, method)
            self.assertEqual((status, headers["Allow"]), (405, "GET, HEAD"), method)
        # The one server serves the page too; on this machine alone, to
        # this machine's names only (no page for a name made to point here).
        self.assertEqual(self.get(base + "/")[0], 200)
        for path, status in (("/", 403), ("/api/state", 403), ("/metrics", 200)):
            self.assertEqual(self.get(base + path, headers={"Host": "attacker.example"})[0], status, path)

    def test_build_info_names_the_version_that_serves(self):
        sim = self.start(*FAST_REPORTS)
        _, url = self.start_monitor(sim, "monitor", "--metrics", "0")
        _, _, body = self.get(url)
        version = self.run_tool("--version")[1].split()[1]
        self.assertIn('\nsensorctl_build_info{version="%s"} 1\n' % version, body)
        self.assertIn("# TYPE sensorctl_build_info gauge\n", body)
        check = subprocess.run([localprometheus.PROMTOOL, "check", "metrics"], input=body.encode(),
                               capture_output=True, timeout=30)
        self.assertEqual((check.returncode, check.stderr), (0, b""), body)

    def test_http_and_metrics_are_one_server(self):
        sim = self.start(*FAST_REPORTS)
        # --http alone: the page's address first, /metrics beside it.
        process = self.start_tool("--port", self.device(sim), "monitor", "--http", "127.0.0.1:0")
        first = process.stderr.readline().decode()
        second = process.stderr.readline().decode()
        self.assertRegex(first, r"^sensorctl monitor: page at http://127\.0\.0\.1:\d+/\n$")
        base = first.split(" at ")[1].strip()
        self.assertEqual(second, "sensorctl monitor: metrics at %smetrics\n" % base)
        self.assertEqual(self.get(base + "metrics")[0], 200)

        def port_open(base):  # the monitor running, past its start
            return json.loads(self.get(base + "api/state")[2])["portOpen"]

        self.wait_for("the port open", lambda: port_open(base))
        process.terminate()
        self.assertEqual(process.wait(10), 0)
        # Both, naming one address in two ways: one server.
        process = self.start_tool("--port", self.device(sim), "monitor", "--metrics", "0", "--http", "127.0.0.1:0")
        first = process.stderr.readline().decode()
        self.assertRegex(first, r"^sensorctl monitor: page at http://127\.0\.0\.1:\d+/\n$")
        self.wait_for("the port open", lambda: port_open(first.split(" at ")[1].strip()))
        process.terminate()
        self.assertEqual(process.wait(10), 0)

    def test_it_answers_while_reconnect_waits_for_the_port_and_counts_on_after(self):
        # A named port not there at start, gone in the middle, back again.
        sim = self.start(*FAST_REPORTS, "--do", "vanish COM5 now")
        monitor, url = self.start_monitor(sim, "monitor", "--reconnect", "--metrics", "0")

        def now():
            return samples(self.get(url)[2])

        self.assertEqual(now()["sensorctl_port_open"], "0")
        sim.ask("restart COM5")
        self.wait_for("the port open", lambda: now()["sensorctl_port_open"] == "1")
        self.wait_for("readings", lambda: int(now()["sensorctl_readings_total"]) >= 2)
        sim.ask("vanish COM5")
        self.wait_for("the port seen gone", lambda: now()["sensorctl_port_open"] == "0")
        counted = int(now()["sensorctl_readings_total"])
        self.assertIn("sensorctl_temperature_celsius", now())  # the last one, kept while away
        sim.ask("restart COM5")
        self.wait_for("more readings", lambda: int(now()["sensorctl_readings_total"]) > counted + 1)
        self.assertEqual(now()["sensorctl_port_open"], "1")
        monitor.terminate()
        self.assertEqual(monitor.wait(10), 0)

    def test_a_swarm_of_slow_clients_keeps_no_scrape_out_and_the_monitor_reads_on(self):
        sim = self.start(*FAST_REPORTS)
        monitor, url = self.start_monitor(sim, "monitor", "--metrics", "127.0.0.1:0")
        address = urllib.parse.urlsplit(url)
        stop = threading.Event()
        self.addCleanup(stop.set)
        connected = []  # one entry per connection a slow client made

        def slow_client():
            # One byte of a request a second, and again at once when turned away.
            header = b"GET /metrics HTTP/1.1\r\nHost: sensorctl\r\nUser-Agent: slow\r\n" * 10
            while not stop.is_set():
                try:
                    with socket.create_connection((address.hostname, address.port), timeout=5) as client:
                        connected.append(1)
                        for at in range(len(header)):
                            client.sendall(header[at:at + 1])
                            if stop.wait(1):
                                return
                except OSError:
                    stop.wait(0.1)

        swarm = [threading.Thread(target=slow_client, daemon=True) for _ in range(200)]
        for client in swarm:
            client.start()
        self.wait_for("the swarm under way", lambda: len(connected) >= 200, lambda: len(connected))
        counts = []
        base = url[:-len("/metrics")]
        for _ in range(6):
            status, _, body = self.get(url)  # within its time-out of 5 s
            self.assertEqual(status, 200)
            counts.append(int(samples(body)["sensorctl_readings_total"]))
            self.assertEqual(self.get(base + "/api/state")[0], 200)  # and the page's state beside
            time.sleep(0.5)
        self.assertGreaterEqual(counts[-1] - counts[0], 5, counts)  # a reading each 0.2 s meanwhile
        stop.set()
        for client in swarm:
            client.join(5)
        monitor.terminate()
        self.assertEqual(monitor.wait(10), 0)

    def test_an_address_that_cannot_be_served_ends_the_monitor_before_the_port_is_touched(self):
        sim = self.start(*FAST_REPORTS)
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = taken.getsockname()[1]
            cases = [
                (["--metrics", "127.0.0.1:%d" % port], 9, "127.0.0.1:%d: cannot listen there: Address already in use" % port),
                (["--metrics", "no-such-host.invalid:9100"], 9, "no-such-host.invalid:9100"),
                (["--metrics", "::1:9100"], 2, "in brackets"),
                (["--metrics", ":9100"], 2, "name the host"),
                (["--metrics", "127.0.0.1:99999"], 2, "from 0 to 65535"),
                (["--metrics", "0", "--name", ""], 2, "--name must not be empty"),
                (["--metrics", "0", "--name", "lab\n2"], 2, "control characters"),
                (["--http", "127.0.0.1:%d" % port], 9, "--http 127.0.0.1:%d: cannot listen there" % port),
                (["--http", "8424", "--metrics", "127.0.0.1:8425"], 2,
                 "--http 8424 and --metrics 127.0.0.1:8425 name two addresses of one server"),
                (["--http", "[::1]"], 2, "expected [IPv6]:PORT"),
            ]
            for args, exit_code, says in cases:
                code, out, err = self.run_on(sim, "monitor", "--duration", "1", *args)
                self.assertEqual((code, out), (exit_code, ""), args)
                self.assertIn(says, err, args)
        self.assertEqual(self.rx(sim), b"")


if __name__ == "__main__":
    unittest.main()
