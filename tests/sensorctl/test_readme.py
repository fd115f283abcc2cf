"""The README held to the tool, as the manual pages are: its table of
commands is --help's, its table of exit codes is --help's, and every
sensorctl command line it shows runs a command the tool has with options
that command takes. An option it names anywhere is one of sensorctl's, or
one of another program's that the list below names. SENSORCTL and README
come from CTest."""

import os
import re
import shlex
import subprocess
import unittest

import helptext

SENSORCTL = os.environ.get("SENSORCTL", "sensorctl")
README = os.environ.get("README", os.path.join(os.path.dirname(__file__), "..", "..", "README.md"))

# Options of other programs that the README's commands use, by program.
OTHER_PROGRAMS = {
    "systemctl": {"--now", "--kill-who", "--signal"},
    "dpkg": {"--print-architecture"},
    "influx write": {"--bucket", "--org", "--precision"},
    "docker run": {"--name", "--restart", "--group-add", "--device", "--read-only", "--tmpfs", "--secret"},
    "debootstrap": {"--foreign"},
}
OTHERS = set().union(*OTHER_PROGRAMS.values())
# Options the README names as refused: the tool must refuse them.
REFUSED = {"--mqtt-password"}


def readme():
    with open(README, encoding="utf-8") as f:
        return f.read()


def section(text, heading):
    """The lines under HEADING up to the next heading of its level or above."""
    level = len(heading) - len(heading.lstrip("#"))
    lines = text.splitlines()
    start = lines.index(heading) + 1
    for at in range(start, len(lines)):
        match = re.match(r"^(#+) ", lines[at])
        if match and len(match.group(1)) <= level:
            return lines[start:at]
    return lines[start:]


def table(lines):
    """The first table's rows as lists of cells, without its header."""
    start = next(at for at, line in enumerate(lines) if line.startswith("|"))
    rows = []
    for line in lines[start:]:
        if not line.startswith("|"):
            break
        rows.append(line)
    return [[cell.strip() for cell in row.strip("|").split("|")] for row in rows[2:]]


def command_lines(text):
    """Every sensorctl command line the README shows: in code blocks (a
    prompt's "$ " left out, lines continued with a backslash joined) and in
    inline code."""
    found = []
    for block in re.findall(r"^```[a-z]*\n(.*?)^```", text, re.S | re.M):
        joined = re.sub(r"\\\n\s*", " ", block)
        for line in joined.splitlines():
            line = re.sub(r"^\$ ", "", line.strip())
            found.append(line)
    found += re.findall(r"`([^`\n]+)`", re.sub(r"^```.*?^```", "", text, flags=re.S | re.M))
    commands = []
    for line in found:
        line = line.split(" #")[0].split(" | ")[0].split(" && ")[0]
        words = line.split()
        if words[:1] == ["sudo"]:
            words = words[1:]
        if words and words[0] in ("sensorctl", "sensorctl.exe", "/usr/bin/sensorctl"):
            commands.append(" ".join(words))
    return commands


class Tool:
    """What --help says the tool takes: the common options, and for each
    command its own (its actions' too)."""

    def __init__(self):
        self.common = {}
        self.commands = {}
        self.actions = {}
        for words, text in helptext.every_help(SENSORCTL):
            if not words:
                self.common = self._options(text)
            elif len(words) == 1:
                self.commands[words[0]] = self._options(text)
            else:
                self.actions.setdefault(words[0], {})[words[1]] = self._options(text)

    @staticmethod
    def _options(text):
        return {name: option for option in helptext.options(text) for name in option.names}

    def every_name(self):
        names = set(self.common)
        for options in list(self.commands.values()) + [o for a in self.actions.values() for o in a.values()]:
            names |= set(options)
        return names


class Readme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text = readme()
        cls.help = helptext.help_text(SENSORCTL)
        cls.tool = Tool()

    def test_its_commands_table_is_the_tools_commands_in_their_order(self):
        rows = table(section(self.text, "## sensorctl from a terminal"))
        listed = [re.match(r"^`([a-z-]+)", row[0]).group(1) for row in rows]
        self.assertEqual(listed, [name for name, _ in helptext.commands(self.help)])

    def test_its_exit_codes_are_the_tools_with_their_meanings(self):
        rows = table(section(self.text, "### Exit codes"))
        self.assertEqual([(code, " ".join(meaning.split())) for code, meaning in rows],
                         helptext.exit_codes(self.help))

    def test_every_command_line_it_shows_takes_options_its_command_has(self):
        lines = command_lines(self.text)
        self.assertGreater(len(lines), 30)
        for line in lines:
            with self.subTest(line=line):
                self.check_command_line(shlex.split(line.replace("\\", "/"))[1:])

    def check_command_line(self, words):
        command, action = None, None
        at = 0
        while at < len(words):
            word = words[at]
            at += 1
            if word.startswith("-"):
                name = word.split("=", 1)[0]
                options = dict(self.tool.common)
                if command:
                    options.update(self.tool.commands[command])
                if action:
                    options.update(self.tool.actions[command][action])
                self.assertIn(name, list(options), "%s is no option of %s" % (name, command or "sensorctl"))
                if options[name].takes_value and "=" not in word:
                    at += 1  # its value
            elif command is None:
                if word in ("COMMAND", "...") or word[0].isdigit() or word.endswith(":"):
                    return  # a placeholder, what --version prints, or a message
                self.assertIn(word, list(self.tool.commands), "no such command")
                command = word
            elif command in self.tool.actions and action is None:
                self.assertIn(word, list(self.tool.actions[command]), "no such action of %s" % command)
                action = word

    def test_every_option_it_names_is_the_tools_or_another_programs_listed(self):
        named = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", self.text))
        self.assertEqual(named - self.tool.every_name() - OTHERS - REFUSED, set())
        for name in REFUSED & named:
            done = subprocess.run([SENSORCTL, "monitor", name, "x"], capture_output=True, timeout=30,
                                  stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 2, name)

    def test_every_link_within_it_leads_to_one_of_its_headings(self):
        # As GitHub makes a heading's anchor: lower case, punctuation out, spaces as '-'.
        def anchor(heading):
            return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        headings = {anchor(h) for h in re.findall(r"^#+ (.*)$", re.sub(r"^```.*?^```", "", self.text,
                                                                        flags=re.S | re.M), re.M)}
        links = re.findall(r"\]\(#([^)]+)\)", self.text)
        self.assertGreater(len(links), 10)
        self.assertEqual(sorted(set(links) - headings), [])

    def test_it_links_the_manual_pages_and_the_developers_documents_that_exist(self):
        root = os.path.dirname(os.path.abspath(README))
        links = re.findall(r"\]\(((?:docs|packaging)/[^)#]+)\)", self.text)
        for page in ("packaging/man/sensorctl.1", "packaging/man/sensorctl.conf.5",
                     "docs/developing.md", "docs/protocol.md"):
            self.assertIn(page, links)
        for link in links:
            self.assertTrue(os.path.exists(os.path.join(root, link)), link)


if __name__ == "__main__":
    unittest.main()
