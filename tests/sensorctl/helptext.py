"""sensorctl's --help, read back as data: the commands and, for the tool and
each command, its options with their names and descriptions. The manual
pages and the shell completion are checked against it, so that what they say
is what the tool takes."""

import collections
import re
import subprocess

# CLI11 writes an option's names and argument in a column this wide, then its
# description; names that do not fit put the description on the next line.
DESCRIPTION_COLUMN = 30

# takes_value: whether a value follows the option (its type is shown after its names).
Option = collections.namedtuple("Option", "names argument description choices default takes_value")


def help_text(binary, *command):
    done = subprocess.run([binary, *command, "--help"], capture_output=True, timeout=30,
                          stdin=subprocess.DEVNULL)
    assert done.returncode == 0, done.stderr
    return done.stdout.decode()


def sections(text):
    """{heading: [lines]} for the help's 'Heading:' blocks."""
    found, current = {}, None
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Za-z ]*:$", line):
            current = found.setdefault(line[:-1], [])
        elif current is not None and line.strip():
            current.append(line)
        elif current is not None:
            current = None
    return found


def _entries(lines):
    """(left column, description) for each entry of a block."""
    entries = []
    indent = " " * DESCRIPTION_COLUMN
    for at, line in enumerate(lines):
        if not line.startswith("  "):
            continue
        if line.startswith(indent):
            left, description = entries.pop()
            entries.append((left, (description + " " + line.strip()).strip()))
        elif at + 1 < len(lines) and lines[at + 1].startswith(indent):
            entries.append((line.strip(), ""))  # the description is on the next line
        else:
            entries.append((line[2:DESCRIPTION_COLUMN].strip(), line[DESCRIPTION_COLUMN:].strip()))
    return entries


def options(text, block="Options"):
    """Every option of one --help: its names (-y, --yes), its argument as
    the description names it (N, FILE; "" if none), the description
    without that name, the values it takes if it lists them, and its
    default if it shows one."""
    found = []
    for left, description in _entries(sections(text).get(block, [])):
        first = left.split(" ")[0]
        names = [re.sub(r"\{.*\}$", "", name) for name in first.split(",")]
        argument = ""
        named = re.match(r"^([A-Z][A-Z:]*): (.*)$", description)
        if named:
            argument, description = named.group(1), named.group(2)
        # The values it takes, as its type says them: INT:{1, 2, 5}, TEXT:{up,down}, text|json.
        listed = re.search(r":\{([^}]*)\}", left)
        kinds = left.split(" ")[1] if " " in left else ""
        if listed:
            choices = [value.strip() for value in listed.group(1).split(",")]
        elif "|" in kinds and kinds.islower():
            choices = kinds.split("|")
        else:
            choices = []
        # Its default, as CLI11 shows it after the type: --gap MS:INT in [1 - 10000]=30.
        shown = re.search(r"=(\S+)", left[len(first):])
        found.append(Option(names, argument, description, choices, shown.group(1) if shown else "",
                            " " in left.strip()))
    return found


def positionals(text):
    """The positional arguments, as options named by their names alone."""
    return options(text, "Positionals")


def commands(text):
    """[(name, description)] of the tool's commands, in --help's order."""
    return [(left.split(" ")[0], description)
            for left, description in _entries(sections(text).get("Subcommands", []))]


def every_help(binary):
    """(words, text) of every --help the tool has: its own (words ()), each
    command's ((name,)) and each of a command's actions' ((name, action)),
    in --help's order."""
    top = help_text(binary)
    yield (), top
    for name, _ in commands(top):
        text = help_text(binary, name)
        yield (name,), text
        for action, _ in commands(text):  # service install, uninstall
            yield (name, action), help_text(binary, name, action)


def exit_codes(text):
    """[(code, meaning)] from the help's footer."""
    codes = []
    for line in sections(text).get("Exit codes", []):
        first, rest = line.split(None, 1)
        if first.isdigit():
            codes.append((first, rest.strip()))
        else:  # a meaning that goes on to the next line
            codes[-1] = (codes[-1][0], codes[-1][1] + " " + line.strip())
    return codes
