"""sensorctl's bash completion in a real bash, with bash-completion's helpers
loaded (as an interactive shell has them) and without: the commands, each
command's options as --help lists them, the values --help lists for an
option, the serial devices and /dev/serial/by-id/ links for --port, files
where a file goes, and bash-completion finding the script where the package
puts it. COMPLETION (the script) and SENSORCTL come from CTest."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import helptext

SENSORCTL = os.environ.get("SENSORCTL", "sensorctl")
COMPLETION = os.path.abspath(os.environ.get("COMPLETION", ""))  # set by CTest; the cases are listed without it
HELPERS = "/usr/share/bash-completion/bash_completion"
WORD_BREAKS = "=:"  # the characters of bash's COMP_WORDBREAKS that options hold


def words_of(line):
    """COMP_WORDS and COMP_CWORD as readline makes them of LINE, the cursor at its end."""
    words = []
    for token in line.split():
        words += [part for part in re.split("([%s])" % WORD_BREAKS, token) if part]
    if line.endswith(" "):
        words.append("")
    return words, len(words) - 1


def quoted(word):
    return "'" + word.replace("'", "'\\''") + "'"


class Completion:
    """One bash per line completed, in folder CWD with DEV as the device folder."""

    def __init__(self, helpers, cwd, dev):
        self.helpers, self.cwd, self.dev = helpers, cwd, dev

    def offers(self, line):
        words, cword = words_of(line)
        script = "\n".join([
            "source %s" % quoted(HELPERS) if self.helpers else "",
            "source %s" % quoted(COMPLETION),
            "_sensorctl_dev=%s" % quoted(self.dev),
            "COMP_WORDS=(%s)" % " ".join(quoted(w) for w in words),
            "COMP_CWORD=%d" % cword,
            "COMP_LINE=%s" % quoted(line),
            "COMP_POINT=%d" % len(line),
            "_sensorctl sensorctl %s %s" % (quoted(words[cword]), quoted(words[cword - 1])),
            "printf '%s\\n' \"${COMPREPLY[@]}\"",
        ])
        done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], cwd=self.cwd,
                              capture_output=True, timeout=30, env={"PATH": os.environ["PATH"]})
        assert done.returncode == 0 and not done.stderr, (line, done.stderr)
        return set(done.stdout.decode().splitlines()) - {""}


class CompletionCases:
    """The cases, for a shell with bash-completion's helpers and one without."""
    helpers = True

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="sensorctl-completion-")
        cls.dev = os.path.join(cls.folder, "dev")
        for device in ("ttyUSB0", "ttyACM1", "ttyAMA0", "ttyS0", "ttyS1", "null"):
            os.makedirs(cls.dev, exist_ok=True)
            open(os.path.join(cls.dev, device), "w").close()
        os.makedirs(os.path.join(cls.dev, "serial", "by-id"))
        cls.link = os.path.join(cls.dev, "serial", "by-id", "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0")
        os.symlink("../../ttyUSB0", cls.link)
        os.makedirs(os.path.join(cls.folder, "work", "sim-dev"))
        open(os.path.join(cls.folder, "work", "sim-dev", "COM5"), "w").close()
        open(os.path.join(cls.folder, "work", "readings.csv"), "w").close()
        cls.shell = Completion(cls.helpers, os.path.join(cls.folder, "work"), cls.dev)
        cls.help = helptext.help_text(SENSORCTL)
        cls.commands = [name for name, _ in helptext.commands(cls.help)]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def options_of(self, *command):
        return [option for option in helptext.options(helptext.help_text(SENSORCTL, *command))]

    def test_commands_where_a_command_goes(self):
        self.assertEqual(self.shell.offers("sensorctl "), set(self.commands))
        self.assertEqual(self.shell.offers("sensorctl mo"), {"monitor"})
        self.assertEqual(self.shell.offers("sensorctl --port /dev/ttyUSB0 --format json "), set(self.commands))

    def test_every_option_help_lists_for_the_tool_and_each_command(self):
        common = {name for option in self.options_of() for name in option.names}
        self.assertEqual(self.shell.offers("sensorctl -"), common)
        for command in self.commands:
            with self.subTest(command=command):
                own = {name for option in self.options_of(command) for name in option.names}
                self.assertEqual(self.shell.offers("sensorctl %s -" % command), common | own)
                self.assertEqual(self.shell.offers("sensorctl --timeout 200 %s --" % command),
                                 {name for name in common | own if name.startswith("--")})

    def test_the_values_help_lists_for_an_option(self):
        for command in [""] + self.commands:
            for option in self.options_of(*([command] if command else [])):
                if not option.choices or option.names == ["--format"]:
                    continue
                with self.subTest(command=command, option=option.names[-1]):
                    line = "sensorctl %s %s " % (command, option.names[-1])
                    self.assertEqual(self.shell.offers(line), set(option.choices))
        (direction,) = helptext.positionals(helptext.help_text(SENSORCTL, "adjust"))
        self.assertEqual(self.shell.offers("sensorctl adjust "), set(direction.choices))

    def test_formats_with_influx_for_monitor_alone(self):
        (formats,) = [option.choices for option in self.options_of() if option.names == ["--format"]]
        self.assertIn("influx", formats)
        for line, wanted in [("sensorctl --format ", set(formats)),
                             ("sensorctl monitor --format ", set(formats)),
                             ("sensorctl --format=", set(formats)),
                             ("sensorctl --format=j", {"json"}),
                             ("sensorctl read --format ", set(formats) - {"influx"}),
                             ("sensorctl --format c", {"csv"})]:
            with self.subTest(line=line):
                self.assertEqual(self.shell.offers(line), wanted)

    def test_the_port_is_auto_a_serial_device_or_a_stable_link(self):
        dev = self.dev
        usual = {"auto", self.link, dev + "/ttyUSB0", dev + "/ttyACM1", dev + "/ttyAMA0"}
        self.assertEqual(self.shell.offers("sensorctl --port "), usual)
        self.assertEqual(self.shell.offers("sensorctl monitor --port "), usual)
        self.assertEqual(self.shell.offers("sensorctl --port %s/serial/by-id/usb-F" % dev), {self.link})
        self.assertEqual(self.shell.offers("sensorctl --port %s/ttyS" % dev), {dev + "/ttyS0", dev + "/ttyS1"})
        # Any other path (a simulator's pty links) as a file.
        self.assertEqual(self.shell.offers("sensorctl --port sim-dev/C"), {"sim-dev/COM5"})

    def test_files_where_a_file_goes_and_nothing_for_a_number(self):
        for line, wanted in [("sensorctl monitor --output rea", {"readings.csv"}),
                             ("sensorctl --config rea", {"readings.csv"}),
                             ("sensorctl program --report rea", {"readings.csv"}),
                             ("sensorctl --scan ", {"sim-dev"}),
                             ("sensorctl --timeout ", set()),
                             ("sensorctl monitor --duration ", set()),
                             ("sensorctl monitor --mqtt mq", {"mqtt://", "mqtts://"})]:
            with self.subTest(line=line):
                self.assertEqual(self.shell.offers(line), wanted)


class WithBashCompletion(CompletionCases, unittest.TestCase):
    helpers = True

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(HELPERS):
            raise AssertionError("bash-completion is not installed (tools/install-deps.sh installs it)")
        super().setUpClass()

    def test_bash_completion_loads_the_script_from_where_the_package_puts_it(self):
        completions = os.path.join(self.folder, "share", "bash-completion", "completions")
        os.makedirs(completions)
        shutil.copy(COMPLETION, os.path.join(completions, "sensorctl"))
        script = "source %s; __load_completion sensorctl; complete -p sensorctl" % quoted(HELPERS)
        done = subprocess.run(["bash", "--norc", "--noprofile", "-c", script], capture_output=True,
                              timeout=30, env={"PATH": os.environ["PATH"],
                                               "XDG_DATA_DIRS": os.path.join(self.folder, "share")})
        self.assertEqual(done.stdout.decode().strip(), "complete -F _sensorctl sensorctl")


class WithoutHelpers(CompletionCases, unittest.TestCase):
    helpers = False


if __name__ == "__main__":
    unittest.main()
