"""cpack -G DEB: the Debian package of the native sensorctl, built from the
build folder, holds the binary, the unit and the example configuration,
declares what the binary links, and runs once unpacked (dpkg -x) into a
folder of the test's own; its unit and its example are valid for it.
A cross build's package is the board's (DEB_ARCHITECTURE), and its unpacked
binary runs under the build's emulator (EMULATOR, words split by spaces)."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

import unitfile

CPACK = os.environ.get("CPACK", "cpack")
CPACK_CONFIG = os.environ.get("CPACK_CONFIG") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "native", "CPackConfig.cmake")
EMULATOR = shlex.split(os.environ.get("EMULATOR", ""))
# e_machine of the ELF header for each Debian architecture built here.
ELF_MACHINE = {"amd64": 62, "arm64": 183, "armhf": 40}


def run(*argv, cwd=None):
    done = subprocess.run(argv, cwd=cwd, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="sensorctl-package-")
        code, out, err = run(CPACK, "-G", "DEB", "--config", CPACK_CONFIG, "-B", cls.folder)
        if code != 0:
            shutil.rmtree(cls.folder, True)
            raise AssertionError("cpack failed:\n" + out + err)
        (cls.deb,) = [os.path.join(cls.folder, name) for name in os.listdir(cls.folder)
                      if name.endswith(".deb")]
        cls.root = os.path.join(cls.folder, "root")
        code, _, err = run("dpkg", "-x", cls.deb, cls.root)
        assert code == 0, err

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def field(self, name):
        code, out, err = run("dpkg-deb", "-f", self.deb, name)
        self.assertEqual(code, 0, err)
        return out.strip()

    def test_its_contents_and_fields(self):
        code, out, _ = run("dpkg-deb", "-c", self.deb)
        self.assertEqual(code, 0)
        files = {line.split()[5] for line in out.splitlines()}
        for path in ("./usr/bin/sensorctl", "./lib/systemd/system/sensorctl-monitor@.service",
                     "./usr/share/doc/sensorctl/examples/gateway.conf",
                     "./usr/share/doc/sensorctl/README.md", "./etc/sensorctl/"):
            self.assertIn(path, files)
        self.assertEqual(self.field("Package"), "sensorctl")
        arch = os.environ.get("DEB_ARCHITECTURE") or run("dpkg", "--print-architecture")[1].strip()
        self.assertEqual(self.field("Architecture"), arch)
        with open(os.path.join(self.root, "usr", "bin", "sensorctl"), "rb") as binary:
            header = binary.read(20)
        self.assertEqual(header[:4], b"\x7fELF")
        machine = int.from_bytes(header[18:20], "little")
        self.assertEqual(machine, ELF_MACHINE[arch], "the binary is not built for " + arch)
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        for library in ("libmosquitto1", "libmicrohttpd12", "libsystemd0", "libc6"):
            self.assertIn(library, depends)

    def test_the_unpacked_binary_runs_and_reads_the_example(self):
        binary = os.path.join(self.root, "usr", "bin", "sensorctl")
        code, out, err = run(*EMULATOR, binary, "--help")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("monitor", out)
        example = os.path.join(self.root, "usr", "share", "doc", "sensorctl", "examples", "gateway.conf")
        code, out, err = run(*EMULATOR, binary, "--config", example, "--print-config")
        self.assertEqual((code, err), (0, ""))
        self.assertIn('monitor.mqtt="mqtt://127.0.0.1:1883"', out.splitlines())
        self.assertIn("monitor.reconnect=true", out.splitlines())

    def test_its_unit_is_the_source_one_and_verifies_with_its_binary(self):
        with open(os.path.join(self.root, "lib", "systemd", "system", unitfile.UNIT_NAME)) as f:
            packaged = f.read()
        with open(unitfile.SOURCE_UNIT) as f:
            self.assertEqual(packaged, f.read())
        code, said = unitfile.verify(packaged, os.path.join(self.root, "usr", "bin", "sensorctl"))
        self.assertEqual((code, said), (0, ""))


if __name__ == "__main__":
    unittest.main()
