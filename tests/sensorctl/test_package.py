"""cpack -G DEB: the Debian package of the native sensorctl, built from the
build folder, holds the binary, the unit, the example configuration, the
manual pages, the completion, the changelog and the copyright file where
Debian keeps them, declares what the binary links, is of the project's
version, passes lintian without an error or a warning, and runs once
unpacked (dpkg -x) into a folder of the test's own; its unit, its example,
its pages and its completion work from there.
A cross build's package is the board's (DEB_ARCHITECTURE), and its unpacked
binary runs under the build's emulator (EMULATOR, words split by spaces)."""

import gzip
import os
import re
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
VERSION = os.environ.get("PROJECT_VERSION")
MAN_DIR = os.environ.get("SENSORCTL_MAN_DIR")
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
PACKAGING = os.path.join(SOURCE_DIR, "packaging")
PAGES = {"man1/sensorctl.1.gz": "sensorctl.1", "man5/sensorctl.conf.5.gz": "sensorctl.conf.5",
         "man8/sensorctl-monitor@.service.8.gz": "sensorctl-monitor@.service.8"}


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
                     "./usr/share/doc/sensorctl/README.md", "./usr/share/doc/sensorctl/copyright",
                     "./usr/share/doc/sensorctl/changelog.gz",
                     "./usr/share/bash-completion/completions/sensorctl", "./etc/sensorctl/",
                     "./etc/logrotate.d/sensorctl",
                     *("./usr/share/man/" + page for page in PAGES)):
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
        for library in ("libmosquitto1", "libmicrohttpd12", "libsqlite3-0", "libsystemd0", "libc6"):
            self.assertIn(library, depends)

    def test_its_log_rotation_is_a_conffile_and_its_scripts_stop_and_restart_the_monitors(self):
        control = os.path.join(self.folder, "control")
        code, _, err = run("dpkg-deb", "-e", self.deb, control)
        self.assertEqual(code, 0, err)
        with open(os.path.join(control, "conffiles")) as f:
            self.assertEqual(f.read().split(), ["/etc/logrotate.d/sensorctl"])
        rotation = os.path.join(self.root, "etc", "logrotate.d", "sensorctl")
        with open(rotation) as f:
            text = f.read()
        self.assertIn("/var/lib/sensorctl/*.jsonl", text)
        self.assertRegex(text, r"postrotate\s+systemctl kill --kill-who=main --signal=HUP 'sensorctl-monitor@\*\.service'")
        if shutil.which("logrotate"):  # it reads the file as it will
            state = os.path.join(self.folder, "logrotate.state")
            code, out, err = run("logrotate", "--debug", "--state", state, rotation)
            self.assertEqual(code, 0, out + err)
            self.assertNotIn("error", (out + err).lower())
        for script, words in (("prerm", "deb-systemd-invoke stop 'sensorctl-monitor@*.service'"),
                              ("postinst", "deb-systemd-invoke try-restart 'sensorctl-monitor@*.service'")):
            path = os.path.join(control, script)
            self.assertTrue(os.access(path, os.X_OK), script)
            with open(path) as f:
                self.assertIn(words, f.read())
            self.assertEqual(run("sh", "-n", path)[0], 0, script)

    def test_it_is_of_the_project_version_as_its_changelog_says(self):
        self.assertEqual(self.field("Version"), VERSION)
        with gzip.open(os.path.join(self.root, "usr/share/doc/sensorctl/changelog.gz"), "rt") as f:
            newest = f.readline()
        self.assertTrue(newest.startswith("sensorctl (%s) " % VERSION), newest)
        code, out, err = run("dpkg-parsechangelog", "-l",
                             os.path.join(PACKAGING, "changelog"), "-S", "Version")
        self.assertEqual((code, out.strip()), (0, VERSION), err)

    def test_lintian_finds_no_error_and_no_warning(self):
        code, out, err = run("lintian", "--fail-on", "error,warning", self.deb)
        said = [line for line in (out + err).splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual((code, said), (0, []), out + err)

    def test_its_descriptions_are_within_debians_lengths(self):
        synopsis, *lines = self.field("Description").splitlines()
        self.assertLess(len(synopsis), 80)
        self.assertGreater(len(lines), 3)
        for line in lines:
            self.assertLessEqual(len(line), 80, line)

    def test_the_maintainer_is_set_when_the_package_is_built(self):
        self.assertEqual(self.field("Maintainer"), os.environ["SENSORCTL_MAINTAINER"])

        def maintainer_configured(*options):
            folder = tempfile.mkdtemp(prefix="sensorctl-maintainer-")
            try:
                code, out, err = run("cmake", "-S", SOURCE_DIR, "-B", folder, "-G", "Ninja",
                                     "-DCONFIGURATOR_BUILD_TESTS=OFF", *options)
                self.assertEqual(code, 0, out + err)
                with open(os.path.join(folder, "CPackConfig.cmake")) as f:
                    return re.search(r'set\(CPACK_DEBIAN_PACKAGE_MAINTAINER "([^"]*)"\)', f.read()).group(1)
            finally:
                shutil.rmtree(folder, True)

        maintainer = "Jane Packager <jane@example.org>"
        self.assertEqual(maintainer_configured("-DSENSORCTL_MAINTAINER=" + maintainer), maintainer)
        # Left out, a placeholder that is no one's address (and that lintian takes).
        self.assertRegex(maintainer_configured(), r"^[^<>]+ <[^@<>]+@[^@<>]+\.invalid>$")

    def test_its_pages_completion_and_copyright_are_the_built_and_source_ones(self):
        for packaged, page in PAGES.items():
            with gzip.open(os.path.join(self.root, "usr/share/man", packaged), "rb") as f, \
                    open(os.path.join(MAN_DIR, page), "rb") as built:
                self.assertEqual(f.read(), built.read(), page)
        for packaged, source in (("usr/share/bash-completion/completions/sensorctl", "bash-completion/sensorctl"),
                                 ("usr/share/doc/sensorctl/copyright", "copyright")):
            with open(os.path.join(self.root, packaged), "rb") as f, \
                    open(os.path.join(PACKAGING, source), "rb") as original:
                self.assertEqual(f.read(), original.read(), source)

    def test_man_and_bash_completion_find_what_it_installs(self):
        man = os.path.join(self.root, "usr", "share", "man")
        done = subprocess.run(["man", "-w", "sensorctl.conf"], env=dict(os.environ, MANPATH=man),
                              capture_output=True, timeout=60)
        self.assertEqual(done.stdout.decode().strip(), os.path.join(man, "man5", "sensorctl.conf.5.gz"))
        script = "source /usr/share/bash-completion/bash_completion; __load_completion sensorctl; " \
                 "complete -p sensorctl"
        done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True, timeout=30,
                              env={"PATH": os.environ["PATH"],
                                   "XDG_DATA_DIRS": os.path.join(self.root, "usr", "share")})
        self.assertEqual(done.stdout.decode().strip(), "complete -F _sensorctl sensorctl")

    def test_the_unpacked_binary_runs_and_reads_the_example(self):
        binary = os.path.join(self.root, "usr", "bin", "sensorctl")
        code, out, err = run(*EMULATOR, binary, "--help")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("monitor", out)
        example = os.path.join(self.root, "usr", "share", "doc", "sensorctl", "examples", "gateway.conf")
        code, out, err = run(*EMULATOR, binary, "--config", example, "--print-config")
        self.assertEqual((code, err), (0, ""))
        self.assertIn("monitor.mqtt='mqtt://127.0.0.1:1883'", out.splitlines())
        self.assertIn("monitor.reconnect=true", out.splitlines())
        self.assertIn("monitor.http='127.0.0.1:8424'", out.splitlines())

    def test_its_unit_is_the_source_one_and_verifies_with_its_binary(self):
        with open(os.path.join(self.root, "lib", "systemd", "system", unitfile.UNIT_NAME)) as f:
            packaged = f.read()
        with open(unitfile.SOURCE_UNIT) as f:
            self.assertEqual(packaged, f.read())
        # Its Documentation= pages are the package's.
        code, said = unitfile.verify(packaged, os.path.join(self.root, "usr", "bin", "sensorctl"),
                                     man_path=os.path.join(self.root, "usr", "share", "man"))
        self.assertEqual((code, said), (0, ""))


if __name__ == "__main__":
    unittest.main()
