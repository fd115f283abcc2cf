"""The manual pages as built: sensorctl(1), sensorctl.conf(5) and
sensorctl-monitor@.service(8) render without a warning (as lintian renders
them), and say what the tool and the unit are: every command, option and
exit code that --help lists is in sensorctl(1) with its help text, every
option is a key of sensorctl.conf(5), and the unit page names the unit's
own command, files and limits. SENSORCTL, SENSORCTL_MAN_DIR and
PROJECT_VERSION come from CTest."""

import os
import re
import subprocess
import unittest

import helptext
import unitfile

SENSORCTL = os.environ.get("SENSORCTL", "sensorctl")
MAN_DIR = os.environ.get("SENSORCTL_MAN_DIR", "")  # set by CTest; the cases are listed without it
VERSION = os.environ.get("PROJECT_VERSION", "")  # set by CTest; the cases are listed without it
PAGES = ("sensorctl.1", "sensorctl.conf.5", "sensorctl-monitor@.service.8")
# Never a key of the file: what asks for help, the version or the file itself.
NOT_KEYS = {"--help", "--version", "--config", "--print-config"}


def page_path(page):
    return os.path.join(MAN_DIR, page)


def render(page):
    """The page as man shows it, plain ASCII, each paragraph on one line."""
    env = dict(os.environ, LC_ALL="C", MANWIDTH="2000")
    done = subprocess.run(["man", "-l", page_path(page)], env=env, capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode()


def flat(lines):
    return " ".join(" ".join(lines).split())


def blocks(lines, indent):
    """{heading: [lines]} for the headings at exactly INDENT spaces."""
    found, current = {}, None
    for line in lines:
        if re.match("^" + " " * indent + r"\S", line):
            current = found.setdefault(line.strip(), [])
        elif current is not None:
            current.append(line)
    return found


def sections(text):
    return blocks(text.splitlines(), 0)


def long_names(option):
    return [name for name in option.names if name.startswith("--")]


class Rendering(unittest.TestCase):
    def test_every_page_renders_without_a_warning_as_lintian_renders_it(self):
        # lintian's own command line for its manpage-has-errors-from-man check.
        env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
        for page in PAGES:
            with self.subTest(page=page):
                done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                                       page_path(page)], env=env, capture_output=True, timeout=60)
                self.assertEqual((done.returncode, done.stderr.decode()), (0, ""))
                self.assertGreater(len(done.stdout), 1000)

    def test_every_page_names_the_project_version(self):
        for page in PAGES:
            with self.subTest(page=page):
                footer = render(page).rstrip().splitlines()[-1]
                self.assertIn("sensorctl " + VERSION, footer)


class ToolPage(unittest.TestCase):
    """sensorctl(1) against sensorctl --help."""

    @classmethod
    def setUpClass(cls):
        cls.help = helptext.help_text(SENSORCTL)
        cls.sections = sections(render("sensorctl.1"))
        cls.commands = {heading.split()[0]: lines
                        for heading, lines in blocks(cls.sections["COMMANDS"], 3).items()}

    def assertSays(self, lines, option, where):
        text = flat(lines)
        for name in option.names:
            self.assertRegex(text, r"(^|[ ,])%s($|[ ,])" % re.escape(name), "%s: %s" % (where, name))
        if option.argument:
            self.assertIn("%s %s" % (long_names(option)[0], option.argument), text, where)
        self.assertIn(flat([option.description]), text, "%s: %s" % (where, option.names))
        if option.default:
            # Its own entry gives the default that --help shows.
            (entry,) = [flat(body) for tag, body in blocks(lines, 7).items()
                        if set(option.names) & set(re.split(r"[ ,]+", tag))]
            self.assertRegex(entry, r"[Dd]efault[^.]*?(?<![\w.])%s(?!\w)" % re.escape(option.default),
                             "%s: %s" % (where, option.names))

    def test_every_command_has_its_part_with_its_help_text_and_every_option(self):
        listed = helptext.commands(self.help)
        self.assertEqual([name for name, _ in listed], list(self.commands))
        for name, description in listed:
            with self.subTest(command=name):
                lines = self.commands[name]
                self.assertIn(flat([description]), flat(lines))
                command_help = helptext.help_text(SENSORCTL, name)
                for option in helptext.options(command_help):
                    if option.names != ["-h", "--help"]:
                        self.assertSays(lines, option, name)
                for positional in helptext.positionals(command_help):
                    self.assertSays(lines, positional, name)
                for action, _ in helptext.commands(command_help):  # service install, uninstall
                    action_help = helptext.help_text(SENSORCTL, name, action)
                    for option in helptext.options(action_help):
                        if option.names != ["-h", "--help"]:
                            self.assertSays(lines, option, name)
                    for positional in helptext.positionals(action_help):
                        self.assertSays(lines, positional, name)

    def test_every_common_option_is_under_common_options_with_its_help_text(self):
        options = helptext.options(self.help)
        self.assertGreater(len(options), 5)
        for option in options:
            self.assertSays(self.sections["COMMON OPTIONS"], option, "COMMON OPTIONS")

    def test_every_exit_code_is_under_exit_status_with_its_meaning(self):
        codes = helptext.exit_codes(self.help)
        self.assertGreater(len(codes), 5)
        text = flat(self.sections["EXIT STATUS"])
        for code, meaning in codes:
            self.assertRegex(text, r"(^| )%s %s" % (code, re.escape(meaning)))

    def test_the_page_names_no_option_the_tool_lacks(self):
        known = {name for _, text in helptext.every_help(SENSORCTL)
                 for option in helptext.options(text) for name in option.names}
        named = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", render("sensorctl.1")))
        self.assertEqual(named - known, set())


class ConfigurationPage(unittest.TestCase):
    """sensorctl.conf(5): its keys are the tool's options, in their sections."""

    @classmethod
    def setUpClass(cls):
        keys = blocks(sections(render("sensorctl.conf.5"))["KEYS"], 3)
        cls.keys = {}  # section name ("" at the top) -> keys listed there
        for heading, lines in keys.items():
            named = re.findall(r"\[([a-z-]+)\]", heading) or [""]
            listed = {m.group(1) for line in lines
                      for m in [re.match(r"^ {7}([a-z-]+) = ", line)] if m}
            for section in named:
                cls.keys.setdefault(section, set()).update(listed)

    def options_of(self, *command):
        text = helptext.help_text(SENSORCTL, *command)
        keys = {long_names(option)[0][2:] for option in helptext.options(text)
                if not NOT_KEYS & set(option.names)}
        return keys | {positional.names[0] for positional in helptext.positionals(text)}

    def test_every_option_is_a_key_of_its_section_and_every_key_an_option(self):
        self.assertEqual(self.keys[""], self.options_of())
        for name, _ in helptext.commands(helptext.help_text(SENSORCTL)):
            with self.subTest(command=name):
                self.assertEqual(self.keys.get(name, set()), self.options_of(name))


class UnitPage(unittest.TestCase):
    """sensorctl-monitor@.service(8) says what the unit in packaging/ does."""

    def test_it_names_the_units_command_files_user_and_limits(self):
        with open(unitfile.SOURCE_UNIT) as f:
            unit = f.read()
        text = flat(render("sensorctl-monitor@.service.8").splitlines())
        (command,) = unitfile.settings(unit, "ExecStart")
        credentials = unitfile.settings(unit, "LoadCredential")
        said = [
            command.replace("%i", "INSTANCE"),
            *(c.split(":", 1)[1].replace("%i", "INSTANCE") for c in credentials),
            *(c.split(":", 1)[0] for c in credentials),
            "/var/lib/" + unitfile.settings(unit, "StateDirectory")[0],
            "WatchdogSec=" + unitfile.settings(unit, "WatchdogSec")[0],
            "exit status " + unitfile.settings(unit, "RestartPreventExitStatus")[0],
            unitfile.settings(unit, "RestartSec")[0].replace("s", " s"),
            unitfile.settings(unit, "SupplementaryGroups")[0],
            "Type=" + unitfile.settings(unit, "Type")[0],
        ] + [device.split()[0].replace("char-", "") for device in unitfile.settings(unit, "DeviceAllow")]
        for words in said:
            self.assertIn(words, text)


if __name__ == "__main__":
    unittest.main()
