"""--config FILE: every option of every command from a file (CLI11's INI/TOML
reader), the command line winning over it, a password or an unknown key in
it refused by name with exit code 2 and nothing sent; --reconnect on under
--config; --print-config: the options in force, readable back, with no
secret in them."""

import json
import os
import resource
import shutil
import subprocess
import tempfile
import time
import unittest

import localbroker
from toolharness import FAST_REPORTS, QUIET, SENSORCTL, ToolTest

MOSQUITTO_SUB = shutil.which("mosquitto_sub") or "mosquitto_sub"


def printed_value(lines, key):
    (value,) = [line.split("=", 1)[1] for line in lines if line.startswith(key + "=")]
    return value


def unquoted(value):
    """A printed string as TOML reads it: a literal string in single quotes,
    a basic string (with no escapes in it here) in double quotes."""
    assert value[0] == value[-1] and value[0] in "'\"", value
    return value[1:-1]


class ConfigFile(ToolTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="sensorctl-config-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write(self, text, name="sensorctl.conf"):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def refused_after_the_port(self, text):
        """read under a file of the simulator's port and then text: refused
        with exit code 2, nothing printed or sent. (the file, stderr)"""
        sim = self.start(*QUIET)
        config = self.write('port = "%s"\n%s' % (self.device(sim), text))
        code, out, err = self.run_tool("--config", config, "read")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(self.rx(sim), b"")
        return config, err

    def print_config(self, *args):
        code, out, err = self.run_tool(*args, "--print-config")
        self.assertEqual((code, err), (0, ""))
        return out.splitlines()

    def test_each_commands_options_from_the_file(self):
        # (the command's section of the file, the command, bytes the module receives)
        cases = [
            ("[set]\nchannel = 6\nperiod = 60\n", "set", b"B\x06\x3c"),
            ("[adjust]\ndirection = down\nsteps = 3\n", "adjust", b"C\x00" * 3),
            ("[to-work]\nyes = true\n", "to-work", b"R"),
            ("[program]\nchannel = 3\nperiod = 10\nstore = true\nto-work = true\nyes = true\n",
             "program", b"A" + b"B\x03\x0a" + b"E" + b"D" + b"R"),
        ]
        for section, command, wire in cases:
            with self.subTest(command=command):
                sim = self.start(*QUIET, "--drift", "0")
                config = self.write('port = "%s"\nformat = json\ntimeout = 300\ngap = 30\n%s'
                                    % (self.device(sim), section))
                code, out, err = self.run_tool("--config", config, command)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(json.loads(out.splitlines()[-1])["exit_code"], 0)  # format from the file
                self.assertEqual(self.rx(sim), wire)

    def test_every_monitor_option_from_the_file(self):
        sim = self.start(*FAST_REPORTS)
        scan = os.path.dirname(self.device(sim))
        password = self.write("not used by an open broker\n", "password")
        readings = os.path.join(self.folder, "readings.jsonl")
        with localbroker.Broker() as broker:
            config = self.write(
                "# a gateway\nport = auto\nscan = \"%s\"\nformat = json\ntimeout = 200\ngap = 30\n"
                "[monitor]\nduration = 1.5\noutput = \"%s\"\nutc = true\nreconnect = false\n"
                "mqtt = \"%s\"\ntopic = \"gw/kitchen\"\nname = kitchen\nha-discovery = true\n"
                "mqtt-queue = 50\nmqtt-user = gw\nmqtt-password-file = \"%s\"\n"
                "mqtt-password-env = GW_PASSWORD\nmqtt-version = \"5\"\n" % (scan, readings, broker.url(), password))
            in_force = self.print_config("--config", config)
            self.assertEqual(sorted(line.split("=")[0] for line in in_force), sorted(
                ["port", "scan", "format", "timeout", "gap", "monitor.duration", "monitor.output",
                 "monitor.utc", "monitor.reconnect", "monitor.mqtt", "monitor.topic",
                 "monitor.name", "monitor.ha-discovery", "monitor.mqtt-queue", "monitor.mqtt-user",
                 "monitor.mqtt-password-file", "monitor.mqtt-password-env", "monitor.mqtt-version"]))

            code, out, err = self.run_tool("--config", config, "monitor")
            self.assertEqual((code, out, err), (0, "", ""))
            with open(readings) as f:
                written = [json.loads(line) for line in f]
            self.assertGreaterEqual(len(written), 3)
            self.assertTrue(all(r["time"].endswith("Z") for r in written))
            retained = subprocess.run(
                [MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(broker.port), "-v", "-t", "#",
                 "-C", "3", "-W", "5", "--retained-only"], capture_output=True, timeout=15)
            topics = dict(line.split(" ", 1) for line in retained.stdout.decode().splitlines())
            self.assertEqual(json.loads(topics["gw/kitchen"]), written[-1])
            self.assertEqual(topics["sensorctl/kitchen/availability"], "offline")
            discovery = json.loads(topics["homeassistant/device/sensorctl_kitchen/config"])
            self.assertEqual(discovery["cmps"]["temperature"]["state_topic"], "gw/kitchen")

    def test_the_command_line_wins_over_the_file(self):
        sim = self.start(*FAST_REPORTS)
        from_file = os.path.join(self.folder, "from-file.csv")
        config = self.write('port = "/dev/nonexistent"\nformat = csv\n[monitor]\nduration = 60\n'
                            'output = "%s"\n' % from_file)
        code, out, err = self.run_tool("--config", config, "--port", self.device(sim),
                                       "--format", "json", "monitor", "--duration", "0.8",
                                       "--output", "-")
        self.assertEqual((code, err), (0, ""))
        self.assertFalse(os.path.exists(from_file))
        self.assertTrue(self.json_of(out))
        in_force = self.print_config("--config", config, "--format", "json", "monitor", "--duration", "2")
        self.assertEqual(in_force[:2], ["port='/dev/nonexistent'", "format='json'"])
        self.assertIn("monitor.duration=2", in_force)
        self.assertNotIn("monitor.duration=60", in_force)

    def test_a_password_in_the_file_is_refused_by_name_and_nothing_is_done(self):
        # (the file after its port line, the key the message names)
        cases = [
            ("[monitor]\nmqtt = \"mqtt://127.0.0.1:1\"\nmqtt-password = s3cret\n",
             "monitor.mqtt-password"),
            ("[monitor]\nmqtt_pass = s3cret\n", "monitor.mqtt_pass"),
            ("password = s3cret\n", "password"),
            ("monitor.mqtt-password = \"s3cret\"\n", "monitor.mqtt-password"),
        ]
        for text, key in cases:
            with self.subTest(key=key, text=text):
                sim = self.start(*QUIET)
                config = self.write('port = "%s"\n%s' % (self.device(sim), text))
                code, out, err = self.run_tool("--config", config, "monitor", "--duration", "1")
                self.assertEqual((code, out), (2, ""))
                self.assertIn(key + ": a password never goes in the configuration file", err)
                self.assertIn("mqtt-password-file", err)
                self.assertIn("mqtt-password-env", err)
                self.assertNotIn("s3cret", err)
                self.assertEqual(self.rx(sim), b"")
        # A password in the broker's URL is refused as on the command line.
        config = self.write('[monitor]\nmqtt = "mqtt://gw:s3cret@127.0.0.1"\n')
        code, _, err = self.run_tool("--config", config, "monitor")
        self.assertEqual(code, 2)
        self.assertIn("never takes a password", err)
        self.assertNotIn("s3cret", err)

    def test_an_unknown_key_is_refused_by_name_and_nothing_is_done(self):
        cases = [
            ("colour = red\n", "colour"),
            ("[monitor]\ncolour = red\n", "monitor.colour"),
            ("[monitor]\nport = \"/dev/ttyUSB0\"\n", "monitor.port"),  # a common option, misplaced
            ("[read]\nduration = 3\n", "read.duration"),  # another command's option
            ("[nosuch]\nkey = 1\n", "section [nosuch]"),
        ]
        for text, key in cases:
            with self.subTest(key=key):
                config, err = self.refused_after_the_port(text)
                key = key if key.startswith("section") else "key " + key
                self.assertEqual(err, "sensorctl: --config %s: unknown %s (the common options go "
                                 "at the top, a command's own under [command]; see --help)\n"
                                 % (config, key))
        code, _, err = self.run_tool("--config", os.path.join(self.folder, "missing.conf"), "read")
        self.assertEqual(code, 2)
        self.assertIn("missing.conf", err)

    def test_a_file_that_is_no_plain_text_file_is_refused_at_once(self):
        fifo = os.path.join(self.folder, "fifo.conf")
        os.mkfifo(fifo)
        # (the path, what the message says of it)
        cases = [
            (fifo, "a FIFO, not a regular file"),           # would wait for a writer for ever
            ("/dev/zero", "a device, not a regular file"),  # would be read without end
            (self.folder, "a folder, not a regular file"),
            (os.path.join(self.folder, "missing.conf"), "no such file"),
        ]
        for path, message in cases:
            with self.subTest(path=path):
                sim = self.start(*QUIET)
                # A memory limit, so that a reader without end fails instead of filling the machine:
                # on the data it writes, not its address space, which qemu-arm reserves whole (4 GiB)
                # for a 32-bit board's build under test.
                done = subprocess.run(
                    [SENSORCTL, "--config", path, "--port", self.device(sim), "read"],
                    capture_output=True, timeout=10, stdin=subprocess.DEVNULL,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_DATA, (1 << 30, 1 << 30)))
                self.assertEqual((done.returncode, done.stdout), (2, b""))
                self.assertEqual(done.stderr.decode(), "sensorctl: --config %s: %s\n" % (path, message))
                self.assertEqual(self.rx(sim), b"")
        big = self.write("# a comment\n" * 100000, "big.conf")  # 1.2 MB of comments
        code, out, err = self.run_tool("--config", big, "--print-config")
        self.assertEqual((code, out), (2, ""))
        self.assertIn("--config %s: larger than 1 MiB" % big, err)

    def test_a_nul_byte_in_a_value_is_refused_by_its_line_and_key_not_cut(self):
        for text, message in [("[monitor]\nname = \"lab\0x\"\n", "line 3: monitor.name: a NUL byte"),
                              ("format = json\0\n", "line 2: format: a NUL byte")]:
            with self.subTest(text=text):
                config, err = self.refused_after_the_port(text)
                self.assertTrue(err.startswith("sensorctl: --config %s: %s" % (config, message)), err)

    def test_an_empty_port_is_refused_at_once_not_waited_for(self):
        # Under a file, monitor waits for a port that is not there: "" never comes.
        config = self.write('port = ""\n')
        started = time.monotonic()
        code, out, err = self.run_tool("--config", config, "monitor", "--duration", "10")
        self.assertLess(time.monotonic() - started, 5)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("--port is empty", err)

    def test_a_list_whose_bracket_stands_alone_on_its_line_is_read(self):
        config = self.write('port = [\n  "/dev/a",\n  "/dev/b",\n]\nformat = json\n')
        self.assertEqual(self.print_config("--config", config)[:2], ["port=['/dev/a', '/dev/b']", "format='json'"])

    def test_what_print_config_prints_reads_back_the_same(self):
        # Values a person gives that a writer of the file must quote with care.
        for value in ("lab#1", "lab 1", "C:\\ProgramData\\sensorctl\\r.jsonl", "O'Brien", "Кухня", "a, b"):
            with self.subTest(value=value):
                printed = self.print_config("--port", "/dev/x", "monitor", "--mqtt", "mqtt://h",
                                            "--name", value, "--output", value)
                config = self.write("\n".join(printed) + "\n", "printed.conf")
                again = self.print_config("--config", config, "monitor")
                # The file's own default comes in beside what was printed.
                self.assertEqual([line for line in again if line != "monitor.reconnect=true"], printed)
                self.assertEqual(unquoted(printed_value(again, "monitor.name")), value)
                self.assertEqual(unquoted(printed_value(again, "monitor.output")), value)

    def test_a_key_twice_an_open_quote_or_list_is_refused_by_line_and_nothing_is_done(self):
        # (the file after its first line, which is the port, and the message)
        cases = [
            ('port = "/dev/null"\n', "line 2: port is given twice (first on line 1)"),
            ('format = json\nport = "/dev/null"\n', "line 3: port is given twice (first on line 1)"),
            ("monitor.duration = 1\n[monitor]\nduration = 2\n",
             "line 4: monitor.duration is given twice (first on line 2)"),
            ("[monitor]\nmqtt_queue = 5\nmqtt-queue = 6\n",
             "line 4: monitor.mqtt-queue is given twice (first on line 3)"),
            ('format = "json\n', 'line 2: format: the quote (") that opens its value is not closed'),
            ("[monitor]\nname = 'kitchen\n",
             "line 3: monitor.name: the quote (') that opens its value is not closed"),
            ('scan = ["/dev/a", "/dev/b]\n',
             'line 2: scan: the quote (") that opens its value is not closed'),
            ('scan = ["/dev/a",\n"/dev/b"\nformat = json\n',
             "line 2: scan: the list opened with [ is not closed"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                config, err = self.refused_after_the_port(text)
                self.assertEqual(err, "sensorctl: --config %s: %s\n" % (config, message))
        # Quotes that are no value's own are text as before.
        config = self.write("[monitor]\nname = O'Brien's\ntopic = \"a 'quoted' word\"\n")
        self.assertIn('monitor.name="O\'Brien\'s"', self.print_config("--config", config))

    def test_a_byte_order_mark_at_the_start_is_taken_as_notepad_means_it(self):
        sim = self.start(*QUIET)
        config = self.write('\ufeffport = "%s"\nformat = json\n' % self.device(sim))
        code, out, err = self.run_tool("--config", config, "link")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(json.loads(out)["ok"])
        self.assertEqual(self.rx(sim), b"A")
        # UTF-16, as Notepad's "Unicode", is named for what it is.
        utf16 = os.path.join(self.folder, "utf16.conf")
        with open(utf16, "wb") as f:
            f.write(b"\xff\xfe" + 'port = "/dev/null"\n'.encode("utf-16-le"))
        code, out, err = self.run_tool("--config", utf16, "link")
        self.assertEqual((code, out), (2, ""))
        self.assertEqual(err, "sensorctl: --config %s: saved as UTF-16: save it as UTF-8\n" % utf16)

    def test_reconnect_is_on_under_a_file_unless_it_says_otherwise(self):
        empty = self.write("")
        says_no = self.write("[monitor]\nreconnect = false\n", "no.conf")
        # (arguments, what --print-config says of reconnect)
        cases = [
            (["monitor"], None),  # the command line alone: off, as it always was
            (["--config", empty, "monitor"], "true"),
            (["--config", says_no, "monitor"], "false"),
            (["--config", says_no, "monitor", "--reconnect"], "true"),
            (["--config", empty, "monitor", "--no-reconnect"], "false"),
        ]
        for args, value in cases:
            with self.subTest(args=args):
                lines = [line for line in self.print_config(*args) if "reconnect" in line]
                self.assertEqual(lines, [] if value is None else ["monitor.reconnect=" + value])

    def test_an_empty_port_is_wrong_usage_not_waited_for(self):
        # Under a file the monitor waits for its port: an empty name would be waited for ever.
        empty_port = self.write('port = ""\n', "empty-port.conf")
        for args in (["--config", empty_port, "monitor"], ["--port", "", "monitor", "--duration", "5"]):
            with self.subTest(args=args):
                code, out, err = self.run_tool(*args, timeout=10)
                self.assertEqual((code, out), (2, ""))
                self.assertEqual(err, "sensorctl monitor: --port is empty: name the module's device, or auto\n")

    def test_print_config_reads_back_and_holds_no_secret(self):
        secret = "s3cret-in-env"
        password = self.write(secret + "\n", "password")
        config = self.write('port = "/dev/ttyUSB0"\nformat = json\n[monitor]\nmqtt = "mqtt://gw@127.0.0.1"\n'
                            'mqtt-password-file = "%s"\nmqtt-password-env = GW_PASSWORD\n' % password)
        done = subprocess.run([SENSORCTL, "--config", config, "--print-config"], capture_output=True,
                              env={**os.environ, "GW_PASSWORD": secret}, timeout=10)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        printed = done.stdout.decode()
        self.assertNotIn(secret, printed)
        self.assertIn("monitor.mqtt-password-file='%s'" % password, printed)
        again = self.write(printed, "printed.conf")
        self.assertEqual(self.print_config("--config", again), printed.splitlines())


if __name__ == "__main__":
    unittest.main()
