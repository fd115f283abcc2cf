"""The Debian package under a real systemd: a Debian 12 root booted with
systemd-nspawn, the package installed with dpkg, the simulated radio modules
as a unit of their own (ptys with group dialout and mode 660, as udev gives a
USB adapter), and sensorctl-monitor@INSTANCE as the package ships it, with
the test's own drop-in (booted-test.conf) allowing ptys and shortening the
watchdog. What only a real service manager shows: the start reported, a
dynamic user in dialout, readings at the container's broker and in the state
directory, a replug said at the broker, a stuck monitor killed by the
watchdog and reading again after its restart, the broker's password through
LoadCredential, a bad configuration not restarted, a log rotation by the
package's logrotate configuration with every reading in the old file or the
new, the monitors stopped by the package's prerm and restarted by an
upgrade, and the unit's exposure."""

import glob
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from container import Container, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("BUILD_DIR") or os.path.join(SOURCE, "build", "native")
CPACK = os.environ.get("CPACK", "cpack")
FILES = os.path.join(HERE, "booted")

UNIT = "sensorctl-monitor@%s.service"
GATEWAY = UNIT % "gateway"
STATE_FILE = "/var/lib/sensorctl/gateway.jsonl"
WATCH_LOG = "/run/readings-watch.log"
PASSWORD = "booted-Test-7f3c"  # the test broker's login, made for this test only


def needs_root_and_nspawn():
    if os.geteuid() != 0:
        return "needs root (systemd-nspawn boots the container)"
    for tool in ("systemd-nspawn", "debootstrap", "nsenter"):
        if shutil.which(tool) is None:
            return "needs %s (tools/install-deps.sh installs it)" % tool
    return None


def build_package(folder):
    done = subprocess.run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                           "-B", folder], capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError("cpack failed:\n" + (done.stdout + done.stderr).decode())
    (deb,) = glob.glob(os.path.join(folder, "*.deb"))
    return deb


def debian_root():
    done = subprocess.run(["bash", os.path.join(HERE, "debian-root.sh")], capture_output=True, timeout=1200)
    if done.returncode != 0:
        raise AssertionError("no Debian root:\n" + done.stderr.decode())
    return done.stdout.decode().strip()


@unittest.skipIf(needs_root_and_nspawn(), needs_root_and_nspawn())
class BootedGateway(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        packages = tempfile.mkdtemp(prefix="sensorctl-booted-")
        cls.addClassCleanup(shutil.rmtree, packages, True)
        deb = build_package(packages)
        cls.box = Container(debian_root(), os.path.join(BUILD, "booted"))
        cls.addClassCleanup(cls.box.stop)
        state = cls.box.run("systemctl", "is-system-running", "--wait", check=False)[1].strip()
        assert state == "running", "the container's systemd is %s:\n%s" % (
            state, cls.box.sh("systemctl --failed --no-pager", check=False))
        cls.install(deb)
        cls.box.run("systemctl", "start", "module-sim", "readings-watch")
        wait_until(lambda: cls.box.run("test", "-s", "/run/module-sim/control", check=False)[0] == 0,
                   20, "the simulator")

    @classmethod
    def install(cls, deb):
        box = cls.box
        shutil.copy(deb, box.path("/opt/sensorctl.deb"))
        box.run("dpkg", "-i", "/opt/sensorctl.deb")
        sim = box.path("/opt/module-sim")
        os.makedirs(sim)
        shutil.copy(os.path.join(SOURCE, "tools", "module-sim.py"), sim)
        for package in ("modulesim", "ptycom"):
            shutil.copytree(os.path.join(SOURCE, "tools", package), os.path.join(sim, package),
                            ignore=shutil.ignore_patterns("__pycache__"))
        places = {
            "module-sim.service": "/etc/systemd/system/",
            "readings-watch.service": "/etc/systemd/system/",
            "booted-test.conf": "/etc/systemd/system/sensorctl-monitor@.service.d/",
            "gateway.conf": "/etc/sensorctl/", "secure.conf": "/etc/sensorctl/",
            "broken.conf": "/etc/sensorctl/",
            "mosquitto-logins.conf": "/etc/mosquitto/conf.d/",
        }
        for name, folder in places.items():
            os.makedirs(box.path(folder), exist_ok=True)
            shutil.copy(os.path.join(FILES, name), box.path(folder))
        # The broker's logins, and the service's password where LoadCredential takes it.
        box.sh("mosquitto_passwd -c -b /etc/mosquitto/booted-test.passwords gateway '%s' && "
               "mosquitto_passwd -b /etc/mosquitto/booted-test.passwords watcher '%s' && "
               "chown mosquitto: /etc/mosquitto/booted-test.passwords && "
               "chmod 600 /etc/mosquitto/booted-test.passwords" % (PASSWORD, PASSWORD))
        with open(box.path("/etc/sensorctl/secure.password"), "w") as secret:
            secret.write(PASSWORD + "\n")
        os.chmod(box.path("/etc/sensorctl/secure.password"), 0o600)
        box.run("systemctl", "daemon-reload")
        box.run("systemctl", "restart", "mosquitto")

    # -- what the tests read --

    def show(self, unit, *keys):
        out = self.box.run("systemctl", "show", unit, *("-p" + key for key in keys))[1]
        return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)

    def start(self, instance):
        """Starts the instance unless it runs already."""
        unit = UNIT % instance
        code, out, err = self.box.run("systemctl", "start", unit, check=False, timeout=120)
        self.assertEqual(code, 0, out + err + self.journal(unit))
        return unit

    def journal(self, unit):
        return self.box.run("journalctl", "--no-pager", "-o", "cat", "-u", unit, check=False)[1]

    def state_lines(self):
        code, out, _ = self.box.run("cat", STATE_FILE, check=False)
        return out.splitlines() if code == 0 else []

    def published(self):
        log = self.box.run("cat", WATCH_LOG)[1]
        return [tuple(line.split(" ", 1)) for line in log.splitlines() if " " in line]

    def ask_simulator(self, request):
        reply = self.box.run("bash", "-c", 'exec 3<>/dev/tcp/127.0.0.1/$(cat /run/module-sim/control); '
                            'echo "%s" >&3; head -n 1 <&3' % request)[1].strip()
        self.assertTrue(reply.startswith("ok"), request + ": " + reply)

    # -- the checks --

    def test_the_start_is_reported_with_the_status_line(self):
        # systemctl returns when the monitor has said READY=1 (Type=notify),
        # and its status line is there by then.
        self.box.run("systemctl", "restart", GATEWAY, timeout=120)
        said = self.show(GATEWAY, "Type", "ActiveState", "SubState", "StatusText")
        self.assertEqual((said["Type"], said["ActiveState"], said["SubState"]),
                         ("notify", "active", "running"))
        self.assertRegex(said["StatusText"],
                         r"^port /run/module-sim/ttyUSB0 (open|waited for \(.*\)); "
                         r"broker mqtt://127\.0\.0\.1:1883 (connected|not connected); \d+ readings?")
        wait_until(lambda: "ttyUSB0 open; broker mqtt://127.0.0.1:1883 connected" in
                   self.show(GATEWAY, "StatusText")["StatusText"], 30, "the status: open and connected")

    def test_the_monitor_runs_as_a_dynamic_user_in_dialout(self):
        self.start("gateway")
        pid = self.show(GATEWAY, "MainPID")["MainPID"]
        status = self.box.run("cat", "/proc/%s/status" % pid)[1]
        ids = {key: value.split() for key, value in re.findall(r"^(Uid|Gid|Groups):\s*(.*)$", status, re.M)}
        uid = int(ids["Uid"][0])
        self.assertTrue(61184 <= uid <= 65519, "not a dynamic user's uid: %d" % uid)
        self.assertEqual(set(ids["Uid"]), {str(uid)})  # real, effective, saved and file system
        dialout = self.box.run("getent", "group", "dialout")[1].split(":")[2]
        self.assertIn(dialout, ids["Groups"])
        self.assertNotIn("0", ids["Groups"] + ids["Gid"])
        # The state directory is that user's.
        owner = self.box.run("stat", "-L", "-c", "%u", "/var/lib/sensorctl")[1].strip()
        self.assertEqual(owner, str(uid))

    def test_readings_reach_the_broker_and_the_state_directory(self):
        self.start("gateway")
        lines = wait_until(lambda: len(self.state_lines()) >= 3 and self.state_lines(), 30, "readings in the file")
        self.assertRegex(json.loads(lines[0])["raw"], r"^[+-]\d+\.\d\d C$")
        wanted = lines[:3]
        # The same readings at the broker, in the same order.
        at_broker = lambda: [p for t, p in self.published() if t == "sensorctl/gateway/temperature"]
        wait_until(lambda: all(l in at_broker() for l in wanted), 30, "the readings at the broker")
        positions = [at_broker().index(l) for l in wanted]
        self.assertEqual(positions, sorted(positions))

    def test_readings_are_kept_in_the_history_in_the_state_directory(self):
        self.start("gateway")
        lines = wait_until(lambda: len(self.state_lines()) >= 3 and self.state_lines(), 30, "readings in the file")
        # Read by root while the dynamic user's monitor writes it.
        code, out, err = self.box.run("sensorctl", "--config", "/etc/sensorctl/gateway.conf", "history",
                                      "--since", "1h", check=False)
        self.assertEqual((code, err), (0, ""))
        kept = [json.loads(line) for line in out.splitlines()]
        readings = [k for k in kept if "gap" not in k]
        for line in lines[:3]:
            reading = json.loads(line)
            self.assertIn({"time": reading["time"], "temperature": reading["temperature"], "raw": None}, readings)
        owner = self.box.run("stat", "-c", "%U", "/var/lib/sensorctl/gateway.db")[1].strip()
        self.assertNotEqual(owner, "root")

    def test_the_page_serves_the_state_and_the_readings_kept(self):
        self.start("gateway")
        lines = wait_until(lambda: len(self.state_lines()) >= 3 and self.state_lines(), 30, "readings in the file")
        fetch = ("import sys, urllib.request; "
                 "sys.stdout.write(urllib.request.urlopen('http://127.0.0.1:8424/' + sys.argv[1], timeout=10)"
                 ".read().decode())")
        code, page, err = self.box.run("python3", "-c", fetch, "", check=False)
        self.assertEqual((code, err), (0, ""))
        self.assertIn("<title>gateway · sensorctl</title>", page)
        state = json.loads(self.box.run("python3", "-c", fetch, "api/state")[1])
        self.assertEqual((state["name"], state["portOpen"], state["history"]), ("gateway", True, True))
        answer = json.loads(self.box.run("python3", "-c", fetch, "api/readings?since=1h")[1])
        kept = [p["value"] for p in answer["points"]]
        for line in lines[:3]:
            self.assertIn(json.loads(line)["raw"].split(" ")[0].lstrip("+"), kept)

    def test_an_unplug_and_a_replug_are_said_at_the_broker(self):
        self.start("gateway")
        wait_until(lambda: len(self.state_lines()) >= 1, 30, "a first reading")
        restarts = self.show(GATEWAY, "NRestarts")["NRestarts"]
        seen = len(self.published())
        availability = lambda: [p for t, p in self.published()[seen:] if t == "sensorctl/gateway/availability"]
        self.ask_simulator("vanish ttyUSB0")
        wait_until(lambda: availability() == ["offline"], 30, "offline at the broker")
        wait_until(lambda: "waited for" in self.show(GATEWAY, "StatusText")["StatusText"], 30,
                   "the status: waiting")
        readings = len(self.state_lines())
        self.ask_simulator("restart ttyUSB0")
        wait_until(lambda: availability() == ["offline", "online"], 30, "online again")
        wait_until(lambda: len(self.state_lines()) >= readings + 3, 30, "readings after the replug")
        self.assertEqual(self.show(GATEWAY, "NRestarts")["NRestarts"], restarts,
                         "a replug is no restart")

    def test_a_stuck_monitor_is_killed_by_the_watchdog_and_reads_again(self):
        self.start("gateway")
        wait_until(lambda: len(self.state_lines()) >= 1, 30, "a first reading")
        before = self.show(GATEWAY, "MainPID", "NRestarts")
        self.box.run("systemctl", "kill", "--kill-who=main", "--signal=SIGSTOP", GATEWAY)
        restarted = lambda: self.show(GATEWAY, "MainPID", "NRestarts", "SubState")
        now = wait_until(lambda: (lambda s: s["NRestarts"] == str(int(before["NRestarts"]) + 1)
                                  and s["SubState"] == "running" and s)(restarted()),
                         60, "the restart after the watchdog's kill")
        self.assertNotEqual(now["MainPID"], before["MainPID"])
        self.assertIn("Watchdog timeout", self.journal(GATEWAY))
        # The restarted monitor, a user without privileges, has the port again.
        readings = len(self.state_lines())
        wait_until(lambda: len(self.state_lines()) >= readings + 3, 30,
                   "readings after the restart (status: %s)" % self.show(GATEWAY, "StatusText")["StatusText"])
        self.assertIn("ttyUSB0 open", self.show(GATEWAY, "StatusText")["StatusText"])

    def test_the_password_arrives_through_load_credential(self):
        # The broker on 1884 takes no client without a login...
        code, out, err = self.box.run("mosquitto_sub", "-h", "127.0.0.1", "-p", "1884", "-t", "sensorctl/#", "-C", "1", "-W", "10",
                                      check=False)
        self.assertNotEqual(code, 0, out)
        self.assertIn("not authorised", (out + err).lower())
        # ...and the service, whose configuration holds no password, publishes there.
        unit = self.start("secure")
        code, out, err = self.box.run("mosquitto_sub", "-h", "127.0.0.1", "-p", "1884", "-u", "watcher", "-P", PASSWORD,
                                      "-t", "sensorctl/secure/temperature", "-C", "1", "-W", "30", check=False)
        self.assertEqual(code, 0, err + self.journal(unit))
        self.assertRegex(json.loads(out)["raw"], r"^[+-]\d+\.\d\d C$")
        self.assertIn("broker mqtt://127.0.0.1:1884 connected", self.show(unit, "StatusText")["StatusText"])
        self.box.run("systemctl", "stop", unit)

    def test_a_bad_configuration_fails_once_with_exit_2_and_is_not_restarted(self):
        unit = UNIT % "broken"
        code, _, _ = self.box.run("systemctl", "start", unit, check=False, timeout=120)
        self.assertNotEqual(code, 0)
        # Failed for good: a restart to come would show as auto-restart.
        said = self.show(unit, "ActiveState", "SubState", "Result", "ExecMainStatus", "NRestarts")
        self.assertEqual(said, {"ActiveState": "failed", "SubState": "failed", "Result": "exit-code",
                                "ExecMainStatus": "2", "NRestarts": "0"}, self.journal(unit))
        self.assertIn("colour", self.journal(unit))

    def test_a_log_rotation_keeps_the_service_running_and_every_reading_in_the_old_file_or_the_new(self):
        self.start("gateway")
        wait_until(lambda: len(self.state_lines()) >= 3, 30, "readings in the file")
        before = self.show(GATEWAY, "MainPID", "NRestarts")
        # As cron's daily logrotate run would, forced: the file moved, then SIGHUP.
        self.box.run("logrotate", "--force", "/etc/logrotate.d/sensorctl")
        old = self.box.run("cat", STATE_FILE + ".1")[1].splitlines()
        wait_until(lambda: len(self.state_lines()) >= 3, 30, "readings in the new file")
        self.assertEqual(self.show(GATEWAY, "MainPID", "NRestarts"), before, "a rotation is no restart")
        self.assertEqual(self.show(GATEWAY, "ActiveState")["ActiveState"], "active")
        self.assertIn("opened again (SIGHUP)", self.journal(GATEWAY))
        # Every reading the broker got meanwhile is in one of the two files, once.
        kept = old + self.state_lines()
        at_broker = lambda: [p for t, p in self.published() if t == "sensorctl/gateway/temperature"]
        wait_until(lambda: kept[-1] in at_broker(), 30, "the last reading at the broker")
        published = at_broker()
        first = published.index(kept[0])
        self.assertEqual(kept, published[first:first + len(kept)])
        times = [json.loads(line)["time"] for line in kept]
        self.assertEqual(times, sorted(set(times)))

    def test_the_packages_prerm_stops_every_running_monitor_on_remove(self):
        self.start("gateway")
        self.start("secure")
        # The script dpkg runs before it removes the program.
        self.box.run("/var/lib/dpkg/info/sensorctl.prerm", "remove")
        for instance in ("gateway", "secure"):
            self.assertEqual(self.show(UNIT % instance, "ActiveState")["ActiveState"], "inactive", instance)

    def test_an_upgrade_of_the_package_restarts_the_running_monitors_with_the_new_program(self):
        self.start("gateway")
        before = self.show(GATEWAY, "MainPID")["MainPID"]
        self.box.run("systemctl", "stop", UNIT % "secure", check=False)
        # The same package again: dpkg runs postinst configure with the version installed.
        self.box.run("dpkg", "-i", "/opt/sensorctl.deb", timeout=120)
        said = self.show(GATEWAY, "MainPID", "ActiveState")
        self.assertEqual(said["ActiveState"], "active")
        self.assertNotEqual(said["MainPID"], before)
        # A stopped instance stays stopped.
        self.assertEqual(self.show(UNIT % "secure", "ActiveState")["ActiveState"], "inactive")

    def test_the_units_exposure_stays_at_2_or_below(self):
        out = self.box.run("systemd-analyze", "security", "--no-pager", GATEWAY)[1]
        (level,) = re.findall(r"Overall exposure level for %s: (\d+\.\d+)" % re.escape(GATEWAY), out)
        self.assertLessEqual(float(level), 2.0, out)


if __name__ == "__main__":
    unittest.main()
