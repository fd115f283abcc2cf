"""Wrong usage: each case its message and exit code 2, with nothing sent to
the module; --help of every command lists the exit codes."""

import os
import unittest

import helptext
from toolharness import SENSORCTL, QUIET, ToolTest

EXIT_CODES = ["0  done", "2  wrong usage", "3  the port cannot be opened or went away",
              "4  the sensor answered \"N\"", "5  no answer in time",
              "6  the sensor's read-back differs from what was set",
              "7  monitor --mqtt: the MQTT broker cannot be used",
              "8  standard output, --output, --report or --junit could not be written"]


COMMANDS = ("ports", "link", "set", "adjust", "store", "read", "to-work", "monitor", "program", "service")


class Arguments(ToolTest):
    def test_wrong_usage_is_refused_before_anything_is_sent(self):
        # (arguments after --port, part of the message)
        cases = [
            ([], "A subcommand is required"),
            (["bogus"], "unknown command: bogus"),
            (["set", "--channel", "7", "--period", "10"],
             "channel 7 is not allowed; allowed: 1, 2, 3, 4, 5, 6"),
            (["set", "--channel", "0", "--period", "10"], "allowed: 1, 2, 3, 4, 5, 6"),
            (["set", "--channel", "3", "--period", "3"],
             "period 3 is not allowed; allowed: 1, 2, 5, 10, 15, 20, 30, 60"),
            (["set", "--channel", "3", "--period", "600"], "allowed: 1, 2, 5, 10, 15, 20, 30, 60"),
            (["set", "--channel", "x", "--period", "10"], "--channel"),
            (["set", "--period", "10"], "--channel is required"),
            (["program", "--channel", "3"], "--period is required"),
            (["program", "--channel", "9", "--period", "10"], "allowed: 1, 2, 3, 4, 5, 6"),
            (["adjust"], "direction is required"),
            (["adjust", "sideways"], "sideways"),
            (["adjust", "up", "--steps", "0"], "--steps"),
            (["--timeout", "0", "link"], "--timeout"),
            (["--timeout", "soon", "link"], "--timeout"),
            (["--gap", "-5", "link"], "--gap"),
            (["--format", "xml", "read"], "xml"),
            (["monitor", "--duration", "-1"], "--duration"),
            # NaN passes every range: the monitor ran until killed.
            (["monitor", "--duration", "nan"], "--duration: not a number of seconds"),
            (["monitor", "--duration", "-nan"], "--duration: not a number of seconds"),
            # An MQTT option without --mqtt: a forgotten --mqtt went unnoticed.
            (["monitor", "--name", "lab"], "--name requires --mqtt"),
            (["monitor", "--ha-discovery"], "--ha-discovery requires --mqtt"),
            (["monitor", "--mqtt-queue", "5"], "--mqtt-queue requires --mqtt"),
            (["monitor", "--topic", "t"], "--topic requires --mqtt"),
            (["monitor", "--mqtt-user", "u"], "--mqtt-user requires --mqtt"),
            (["monitor", "--mqtt-password-file", "/dev/null"], "--mqtt-password-file requires --mqtt"),
            (["monitor", "--mqtt-password-env", "PW"], "--mqtt-password-env requires --mqtt"),
            (["monitor", "--mqtt-cafile", "/dev/null"], "--mqtt-cafile requires --mqtt"),
            (["monitor", "--output", "/nonexistent-folder/readings.txt"], "cannot be written"),
            (["link", "store"], "store"),
            (["to-work"], "to-work needs --yes when standard input is not a terminal"),
            (["program", "--channel", "3", "--period", "10", "--to-work"],
             "needs --yes when standard input is not a terminal"),
            (["read", "--scan", "/nonexistent-folder"], "--scan"),
        ]
        sim = self.start(*QUIET)
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.run_on(sim, *args)
                self.assertEqual(code, 2, err)
                self.assertIn(message, err)
                # Said as every message is: "sensorctl COMMAND: ..." (the command first named).
                named = args[0] if args and args[0] in COMMANDS else ""
                self.assertRegex(err, r"^sensorctl%s: " % (" " + named if named else "( [a-z-]+)?"))
                self.assertEqual(self.rx(sim), b"")

    def test_program_refused_for_want_of_yes_still_gives_its_record(self):
        sim = self.start(*QUIET)
        code, out, err = self.run_on(sim, "--format", "json", "program", "--channel", "3",
                                     "--period", "10", "--to-work")
        self.assertEqual(code, 2)
        self.assertIn("sensorctl program: failed at confirm: to-work needs --yes", err)
        (record,) = self.json_of(out)
        self.assertEqual((record["result"], record["failed_step"], record["exit_code"]),
                         ("failed", "confirm", 2))
        self.assertEqual(self.rx(sim), b"")

    def test_common_options_go_before_or_after_the_command(self):
        sim = self.start(*QUIET)
        code, out, _ = self.run_tool("read", "--port", self.device(sim), "--format", "json")
        self.assertEqual(code, 0)
        self.assertEqual(self.json_of(out)[0]["command"], "read")

    def test_help_of_every_command_lists_the_exit_codes(self):
        for command in ([], ["ports"], ["link"], ["set"], ["adjust"], ["store"], ["read"],
                        ["to-work"], ["monitor"], ["program"]):
            with self.subTest(command=command):
                code, out, _ = self.run_tool(*command, "--help")
                self.assertEqual(code, 0)
                for line in EXIT_CODES:
                    self.assertIn(line, out)
        _, out, _ = self.run_tool("--help")
        for name in ("--port", "--timeout", "--gap", "--format"):
            self.assertIn(name, out)
        # The defaults are shown.
        self.assertRegex(out, r"--timeout [^\n]*=100\n")
        self.assertRegex(out, r"--gap [^\n]*=30\n")

    def test_help_of_every_command_lists_the_common_options_as_the_top_does(self):
        top = helptext.help_text(SENSORCTL)
        common = [option for option in helptext.options(top) if option.names != ["-h", "--help"]]
        self.assertGreater(len(common), 5)
        for name, _ in helptext.commands(top):
            with self.subTest(command=name):
                listed = helptext.options(helptext.help_text(SENSORCTL, name), "Common options")
                self.assertEqual(listed, common)
        # service install has a --config of its own: the top's is not listed beside it.
        install = helptext.help_text(SENSORCTL, "service", "install")
        self.assertEqual([o.names for o in helptext.options(install, "Common options") if "--config" in o.names], [])
        self.assertIn(["--config"], [o.names for o in helptext.options(install)])

    def test_a_common_option_after_a_command_named_in_its_help_still_parses(self):
        sim = self.start(*QUIET)
        code, out, err = self.run_tool("link", "--timeout", "300", "--port", self.device(sim),
                                       "--format", "csv")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("command,port,ok"))


if __name__ == "__main__":
    unittest.main()
