"""The gateway's container images, built by packaging/container/build-images.sh
with podman (runc, the vfs storage driver) on a Debian 12 base imported from
a debootstrap'd root (no registry is reachable), and run as a user would:
the amd64 image against the simulated module on a pty bound in as
/dev/ttyUSB0 (group 20, mode 660, as udev gives an adapter) and a real
Mosquitto with logins on the host's network, the broker's password as a
podman secret. What it shows: the image's labels, user and contents; the
readings and Home Assistant's discovery at the broker from a non-root user
in dialout; podman stop leaving "offline" and exit 0; the health check
unhealthy while the module is unplugged; a bad or missing configuration
ending with exit 2. The boards' images: their architecture, the manifest
list of all three, and their own sensorctl and libraries under qemu-user
against the simulator and the broker.

The base, podman's storage (with its layer cache) and the boards' Debian
roots are kept in ${XDG_CACHE_HOME:-~/.cache}/configurator24l01/container."""

import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("BUILD_DIR") or os.path.join(SOURCE, "build", "native")
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                     "configurator24l01", "container")
sys.path.insert(0, os.path.join(SOURCE, "tests", "sim"))
from simharness import Simulator  # noqa: E402

sys.path.insert(0, os.path.join(SOURCE, "tests", "sensorctl"))
from localbroker import free_port  # noqa: E402

from container import wait_until  # noqa: E402

NAME = "localhost/sensorctl-test"
BASE = "localhost/debian:bookworm-slim"
UID = 10001
PASSWORD = "image-Test-51d2"  # the test broker's logins, made for this test only
MOSQUITTO = shutil.which("mosquitto") or "/usr/sbin/mosquitto"
CONTAINERS_CONF = """\
[containers]
default_ulimits = ["nofile=1024:1024", "nproc=1024:1024"]
[engine]
runtime = "runc"
"""


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as text:
        return re.search(r"^project\(\S+ VERSION (\d[\d.]*)", text.read(), re.M).group(1)


VERSION = project_version()
IMAGE = "%s:%s-amd64" % (NAME, VERSION)
BOARDS = {"arm64": ("arm64", None, "qemu-aarch64"), "armv7": ("arm", "v7", "qemu-arm")}


def missing_tools():
    if os.geteuid() != 0:
        return "needs root (podman builds and runs the images as root here)"
    for tool in ("podman", "runc", "buildah", "debootstrap", "mosquitto_passwd", "qemu-aarch64", "qemu-arm"):
        if shutil.which(tool) is None and not os.path.exists("/usr/sbin/" + tool):
            return "needs %s (tools/install-deps.sh installs it)" % tool
    return None


class Podman:
    """podman with this machine's settings and the test's own storage."""

    def __init__(self, folder):
        conf = os.path.join(folder, "containers.conf")
        with open(conf, "w") as f:
            f.write(CONTAINERS_CONF)
        self.env = dict(os.environ, CONTAINERS_CONF=conf)
        self.words = ["podman", "--root", os.path.join(CACHE, "storage"),
                      "--runroot", "/run/sensorctl-image-test", "--storage-driver", "vfs"]

    def __call__(self, *args, check=True, timeout=120):
        done = subprocess.run(self.words + list(args), env=self.env, capture_output=True, timeout=timeout)
        out, err = done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
        # Without a systemd on the host, podman says at every start that it cannot
        # time health checks (the tests run them with podman healthcheck run).
        err = "\n".join(line for line in err.splitlines() if "systemd connection" not in line)
        if check and done.returncode != 0:
            raise AssertionError("podman %s: exit %d\n%s%s" % (" ".join(args), done.returncode, out, err))
        return done.returncode, out, err

    def inspect(self, what, *names):
        return json.loads(self(what, "inspect", *names)[1])


class LoginBroker:
    """Mosquitto on 127.0.0.1 with two logins (gateway, watcher), and a
    subscriber on everything, its lines "TOPIC PAYLOAD" in a file."""

    def __init__(self, folder):
        os.chmod(folder, 0o755)  # mosquitto, started as root, reads its files as the user mosquitto
        self.folder = folder
        passwords = os.path.join(folder, "passwords")
        for i, user in enumerate(("gateway", "watcher")):
            subprocess.run(["mosquitto_passwd", *(["-c"] if i == 0 else []), "-b", passwords, user, PASSWORD],
                           check=True, capture_output=True)
        os.chmod(passwords, 0o644)
        self.port = free_port()
        config = os.path.join(folder, "mosquitto.conf")
        with open(config, "w") as f:
            f.write("listener %d 127.0.0.1\nallow_anonymous false\npassword_file %s\n" % (self.port, passwords))
        self.process = subprocess.Popen([MOSQUITTO, "-c", config], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.log = os.path.join(folder, "published")
        wait_until(lambda: self.pub("probe", "1", check=False) == 0, 10, "the broker")
        with open(self.log, "wb") as out:
            self.subscriber = subprocess.Popen(
                ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(self.port), "-u", "watcher", "-P", PASSWORD,
                 "-v", "-q", "1", "-t", "#"], stdout=out, stderr=subprocess.DEVNULL)
        self.pub("probe", "subscribed", retain=True)
        wait_until(lambda: ("probe", "subscribed") in self.messages(), 10, "the subscription")

    def pub(self, topic, payload, retain=False, check=True):
        return subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(self.port), "-u", "watcher",
                               "-P", PASSWORD, "-q", "1", "-t", topic, "-m", payload] + (["-r"] if retain else []),
                              check=check, capture_output=True, timeout=10).returncode

    def messages(self):
        with open(self.log, encoding="utf-8", errors="replace") as text:
            return [tuple(line.split(" ", 1)) if " " in line else (line, "") for line in text.read().splitlines()]

    def stop(self):
        for process in (self.subscriber, self.process):
            if process.poll() is None:
                process.terminate()
                process.wait(10)


def gateway_conf(port_line, name, extra=""):
    return ('%s\nformat = "json"\n\n[monitor]\noutput = "/var/lib/sensorctl/%s.jsonl"\n'
            'mqtt = "mqtt://127.0.0.1:%%d"\nmqtt-user = "gateway"\nname = "%s"\nha-discovery = true\n%s'
            % (port_line, name, name, extra))


@unittest.skipIf(missing_tools(), missing_tools())
class ContainerImages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="sensorctl-image-")
        os.chmod(cls.folder, 0o755)  # the broker's and the container's users look inside
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        cls.podman = Podman(cls.folder)
        os.makedirs(CACHE, exist_ok=True)
        # vfs keeps every layer whole: a build needs a few GB beside the store.
        free = shutil.disk_usage(CACHE).free
        assert free > 4 << 30, "needs 4 GB free for podman's store in %s, has %.1f GB" % (CACHE, free / (1 << 30))
        if cls.podman("image", "exists", BASE, check=False)[0] != 0:
            done = subprocess.run(["bash", os.path.join(HERE, "debian-base.sh"), CACHE],
                                  capture_output=True, timeout=1200)
            if done.returncode != 0:
                raise AssertionError("no Debian base:\n" + done.stderr.decode())
            cls.podman("import", done.stdout.decode().strip(), BASE, timeout=300)
        # The page's chart library from the package install-deps.sh packed,
        # served here as a mirror of the npm registry's (the build checks its
        # digest): a machine whose TLS a proxy inspects cannot fetch it in a
        # build stage that does not trust the proxy.
        npm_cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                                 "configurator24l01", "npm")
        mirror = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(http.server.SimpleHTTPRequestHandler, directory=npm_cache))
        threading.Thread(target=mirror.serve_forever, daemon=True).start()
        cls.addClassCleanup(mirror.server_close)
        cls.addClassCleanup(mirror.shutdown)
        uplot = "UPLOT_URL=http://127.0.0.1:%d/uplot-1.6.32.tgz" % mirror.server_address[1]
        env = dict(cls.podman.env, PODMAN=" ".join(cls.podman.words), JOBS="6",
                   BUILD_OPTIONS="--network host --build-arg BASE=" + BASE + " --build-arg " + uplot,
                   BOARD_BUILD=os.path.join(BUILD, "container-boards"), DEBIAN_ROOTS=CACHE)
        done = subprocess.run(["bash", os.path.join(SOURCE, "packaging", "container", "build-images.sh"), NAME],
                              env=env, capture_output=True, timeout=2400)
        if done.returncode != 0:
            raise AssertionError("build-images.sh failed:\n" + done.stderr.decode()[-6000:])
        cls.manifest = done.stdout.decode().strip()
        # What the builds leave untagged goes, the build stage's layers (its
        # packages, the longest step) with a tag of their own excepted: the
        # store keeps one generation, and the next run starts from that layer.
        cls.podman("build", "--format", "docker", "--network", "host", "--build-arg", "BASE=" + BASE,
                   "--build-arg", "JOBS=6", "--build-arg", uplot, "--target", "build", "-t", NAME + "-build",
                   "-f", os.path.join(SOURCE, "packaging", "container", "Containerfile"), SOURCE, timeout=600)
        cls.podman("image", "prune", "-f", timeout=300)
        broker_folder = os.path.join(cls.folder, "broker")
        os.makedirs(broker_folder)
        cls.broker = LoginBroker(broker_folder)
        cls.addClassCleanup(cls.broker.stop)
        # A port for each run that opens one: the unplugged one is gone for
        # good (a container keeps the node it was given), and no run waits
        # for another's lock.
        cls.sim = Simulator("--grace", "0", ports=["TTYUSB%d=module" % i for i in range(4)],
                            prefix=False, devices=True)
        cls.addClassCleanup(cls.sim.remove)
        cls.secret = "sensorctl-test-%d" % os.getpid()
        secret_file = os.path.join(cls.folder, "mqtt-password")
        with open(secret_file, "w") as f:
            f.write(PASSWORD + "\n")
        cls.podman("secret", "create", cls.secret, secret_file)
        cls.addClassCleanup(cls.podman, "secret", "rm", cls.secret, check=False)

    # -- helpers --

    def pty(self, port):
        """The simulator's pty of `port`, as udev leaves an adapter: group dialout (20), mode 660."""
        path = os.path.realpath(os.path.join(self.sim.devices, port))
        os.chown(path, -1, 20)
        os.chmod(path, 0o660)
        return path

    def volumes(self, config):
        """A configuration folder (read-only in the container) holding
        gateway.conf, and a state folder owned by the image's user."""
        base = tempfile.mkdtemp(prefix="run-", dir=self.folder)
        os.chmod(base, 0o755)
        etc, state = os.path.join(base, "etc"), os.path.join(base, "state")
        os.mkdir(etc)
        os.mkdir(state, 0o750)
        os.chown(state, UID, UID)
        if config is not None:
            with open(os.path.join(etc, "gateway.conf"), "w") as f:
                f.write(config)
        return etc, state

    def run_gateway(self, name, config, port=None, detach=True, timeout=60, secret="uid=%d,mode=0400" % UID):
        etc, state = self.volumes(config)
        name = "%s-%d" % (name, os.getpid())
        self.podman("rm", "-f", name, check=False)
        self.addCleanup(self.podman, "rm", "-f", name, check=False)
        args = ["run", "--name", name, "--network", "host", "-v", etc + ":/etc/sensorctl:ro",
                "-v", state + ":/var/lib/sensorctl",
                "--secret", "%s,target=mqtt-password,%s" % (self.secret, secret)]
        if port:
            args += ["-v", self.pty(port) + ":/dev/ttyUSB0"]
        if detach:
            args.append("-d")
        result = self.podman(*args, IMAGE, check=False, timeout=timeout)
        return name, state, result

    def state(self, container):
        return self.podman.inspect("container", container)[0]["State"]

    def published(self, topic):
        return [payload for t, payload in self.broker.messages() if t == topic]

    # -- the checks --

    def test_the_image_is_the_package_on_its_base_labelled_with_the_version(self):
        (image,) = self.podman.inspect("image", IMAGE)
        labels = image["Config"]["Labels"]
        self.assertEqual(labels["org.opencontainers.image.version"], VERSION)
        self.assertEqual(labels["org.opencontainers.image.licenses"], "MIT")
        self.assertTrue(labels["org.opencontainers.image.source"].startswith("https://"))
        self.assertEqual(image["Config"]["User"], str(UID))
        self.assertEqual(image["Config"]["Cmd"], ["sensorctl", "--config", "/etc/sensorctl/gateway.conf", "monitor"])
        self.assertEqual(set(image["Config"]["Volumes"]), {"/etc/sensorctl", "/var/lib/sensorctl"})
        self.assertEqual(image["Healthcheck"]["Test"], ["CMD", "sensorctl", "health"])
        # The package, as dpkg knows it, and nothing of the build.
        code, out, err = self.podman("run", "--rm", "--network", "none", IMAGE, "sh", "-c",
                                     "dpkg-query -W -f '${Version} ${Status}\\n' sensorctl; "
                                     "for tool in cc c++ cmake ninja make git; do command -v $tool; done; "
                                     "ls -d /src /build /packages 2>/dev/null; "
                                     "stat -c '%u %a' /var/lib/sensorctl; id -u; id -G")
        lines = out.splitlines()
        self.assertEqual(lines, ["%s install ok installed" % VERSION, "%d 750" % UID, str(UID), "%d 20" % UID],
                         err)
        # The build stage had the sources without the checkout's build trees and git's files.
        out = self.podman("run", "--rm", "--network", "none", NAME + "-build", "sh", "-c",
                          "ls -d /src/CMakeLists.txt /src/build /src/.git "
                          "2>/dev/null; true")[1]
        self.assertEqual(out.splitlines(), ["/src/CMakeLists.txt"])

    def test_readings_and_discovery_reach_the_broker_and_a_stop_says_offline(self):
        conf = gateway_conf('port = "/dev/ttyUSB0"', "gateway") % self.broker.port
        container, state, _ = self.run_gateway("sensorctl-gateway", conf, port="TTYUSB0")
        readings = lambda: self.published("sensorctl/gateway/temperature")
        wait_until(lambda: len(readings()) >= 3, 60,
                   "readings at the broker:\n" + self.podman("logs", container, check=False)[2])
        self.assertRegex(json.loads(readings()[0])["raw"], r"^[+-]\d+\.\d\d C$")
        # Home Assistant's discovery config, pointing at the readings.
        configs = [json.loads(p) for t, p in self.broker.messages()
                   if t.startswith("homeassistant/device/") and t.endswith("/config") and p]
        self.assertTrue(configs)
        self.assertEqual(configs[-1]["cmps"]["temperature"]["state_topic"], "sensorctl/gateway/temperature")
        self.assertEqual(self.published("sensorctl/gateway/availability")[-1], "online")
        # The readings in the state volume too, written by the image's user.
        path = os.path.join(state, "gateway.jsonl")
        wait_until(lambda: os.path.exists(path), 10, "the readings' file")
        self.assertEqual(os.stat(path).st_uid, UID)
        # A non-root user in the group 20, and nothing of root's.
        status = self.podman("exec", container, "cat", "/proc/1/status")[1]
        ids = dict(re.findall(r"^(Uid|Gid|Groups):\s*(.*)$", status, re.M))
        self.assertEqual(set(ids["Uid"].split()), {str(UID)})
        self.assertEqual(set(ids["Gid"].split()), {str(UID)})
        self.assertEqual(ids["Groups"].split(), ["20", str(UID)])
        self.assertEqual(self.podman("exec", container, "cat", "/proc/1/comm")[1].strip(), "sensorctl")
        code, out, _ = self.podman("healthcheck", "run", container, check=False)
        self.assertEqual(code, 0, out)
        # podman stop: SIGTERM, "offline" at the broker, exit 0, well within its 10 s.
        started = time.monotonic()
        self.podman("stop", "-t", "10", container)
        self.assertLess(time.monotonic() - started, 5)
        state = self.state(container)
        self.assertEqual((state["Status"], state["ExitCode"]), ("exited", 0))
        wait_until(lambda: self.published("sensorctl/gateway/availability")[-1] == "offline", 10, "offline")

    def test_the_health_check_fails_while_the_module_is_unplugged(self):
        conf = gateway_conf('port = "/dev/ttyUSB0"', "unplugged") % self.broker.port
        container, _, _ = self.run_gateway("sensorctl-unplugged", conf, port="TTYUSB1")
        health = lambda: self.podman("healthcheck", "run", container, check=False)
        wait_until(lambda: len(self.published("sensorctl/unplugged/temperature")) >= 1, 60, "a reading")
        self.assertEqual(health()[0], 0)
        self.assertEqual(self.state(container)["Health"]["Status"], "healthy")
        self.sim.ask("vanish TTYUSB1")
        wait_until(lambda: self.published("sensorctl/unplugged/availability")[-1] == "offline", 30, "offline")
        # Healthy for a while yet (a replug takes a moment), then failing
        # until podman counts the image's retries.
        self.assertEqual(health()[0], 0)
        def unhealthy():
            health()
            return self.state(container)["Health"]["Status"] == "unhealthy"
        wait_until(unhealthy, 60, "unhealthy")
        log = self.state(container)["Health"]["Log"]
        self.assertRegex(log[-1]["Output"], r"^unhealthy: port /dev/ttyUSB0 away for \d+ s: ")
        self.assertEqual(log[-1]["ExitCode"], 1)
        self.assertEqual(self.state(container)["Status"], "running")  # the monitor waits for its module

    def test_a_missing_or_wrong_configuration_ends_with_exit_2_and_says_why(self):
        cases = [
            (None, "sensorctl: --config /etc/sensorctl/gateway.conf: no such file"),
            ('port = "/dev/ttyUSB0"\ncolour = "blue"\n', "unknown key colour"),
            ('port = ""\n', "--port is empty"),
        ]
        for config, message in cases:
            with self.subTest(config=config):
                container, _, (code, out, err) = self.run_gateway("sensorctl-broken", config, detach=False)
                self.assertEqual(code, 2, out + err)
                self.assertIn(message, err)
                self.podman("rm", "-f", container)

    def test_a_secret_the_user_cannot_read_is_said_by_its_path(self):
        # podman's default for a secret: root's alone.
        conf = gateway_conf('port = "/dev/ttyUSB0"', "locked") % self.broker.port
        container, _, (code, out, err) = self.run_gateway("sensorctl-locked", conf, detach=False,
                                                          secret="uid=0,mode=0400")
        self.assertEqual(code, 7, out + err)  # the broker cannot be used
        self.assertIn("the credential mqtt-password (/run/secrets/mqtt-password): cannot be read: "
                      "Permission denied", err)

    def test_the_boards_images_are_in_the_manifest_list_and_run_under_qemu(self):
        listed = json.loads(self.podman("manifest", "inspect", self.manifest)[1])["manifests"]
        platforms = sorted((m["platform"]["architecture"], m["platform"].get("variant")) for m in listed)
        self.assertEqual(platforms, [("amd64", None), ("arm", "v7"), ("arm64", None)])
        for suffix, (arch, variant, qemu) in BOARDS.items():
            with self.subTest(board=suffix):
                image = "%s:%s-%s" % (NAME, VERSION, suffix)
                (info,) = self.podman.inspect("image", image)
                self.assertEqual((info["Architecture"], info["Os"]), (arch, "linux"))
                self.assertEqual(info["Config"]["User"], str(UID))
                self.assertEqual(info["Healthcheck"]["Test"], ["CMD", "sensorctl", "health"])
                self.assertEqual(info["Config"]["Labels"]["org.opencontainers.image.version"], VERSION)
                self.run_board(image, suffix, qemu, "TTYUSB2" if suffix == "arm64" else "TTYUSB3")

    def run_board(self, image, suffix, qemu, port):
        """The image's own sensorctl, loader and libraries (the image's root
        as qemu's prefix) as the monitor, against the simulator and the broker."""
        container = self.podman("create", image)[1].strip()
        self.addCleanup(self.podman, "rm", "-f", container, check=False)
        root = self.podman("mount", container)[1].strip()
        self.addCleanup(self.podman, "umount", container, check=False)
        with open(os.path.join(root, "etc", "passwd")) as text:
            self.assertIn("sensorctl:x:%d:%d:" % (UID, UID), text.read())
        name = "board-" + suffix
        done = subprocess.run([qemu, "-L", root, os.path.join(root, "usr/bin/sensorctl"), "--port", self.pty(port),
                               "--format", "json", "monitor", "--duration", "4", "--mqtt",
                               "mqtt://127.0.0.1:%d" % self.broker.port, "--mqtt-user", "gateway",
                               "--name", name, "--ha-discovery"],
                              env=dict(os.environ, SENSORCTL_MQTT_PASSWORD=PASSWORD), capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        printed = [json.loads(line) for line in done.stdout.decode().splitlines()]
        self.assertTrue(printed, done.stderr.decode())
        wait_until(lambda: len(self.published("sensorctl/%s/temperature" % name)) >= len(printed), 10,
                   "the board's readings at the broker")


if __name__ == "__main__":
    unittest.main()
