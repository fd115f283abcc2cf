"""Every command's main path against the simulated module: the bytes on the
wire, the output in each format and the exit code."""

import csv
import io
import os
import pty
import re
import subprocess
import unittest

from toolharness import QUIET, ToolTest


class Commands(ToolTest):
    def test_each_command_sends_its_bytes_and_succeeds(self):
        # (arguments, bytes the module receives, text the output holds)
        cases = [
            (["link"], b"A", "the module answers the link check"),
            (["set", "--channel", "6", "--period", "60"], b"B\x06\x3c", "channel 6, period 60"),
            (["adjust", "up"], b"C\x01", "correction up by 1 step"),
            (["adjust", "down", "--steps", "3"], b"C\x00" * 3, "correction down by 3 steps"),
            (["store"], b"E", "stored in the sensor's EEPROM"),
            (["read"], b"D", "channel 1, period 1, temperature 21.00 C (\"1  1 +21.00 C\")"),
            (["to-work", "--yes"], b"R", "operating mode"),
        ]
        for args, wire, text in cases:
            with self.subTest(args=args):
                sim = self.start(*QUIET, "--drift", "0")
                code, out, err = self.run_on(sim, *args)
                self.assertEqual((code, err), (0, ""))
                self.assertIn(text, out)
                self.assertEqual(self.rx(sim), wire)

    def test_each_step_of_adjust_waits_for_its_answer(self):
        sim = self.start(*QUIET, "--drift", "0", "--do", "delay COM5 C 40")
        code, _, _ = self.run_on(sim, "adjust", "up", "--steps", "3")
        self.assertEqual(code, 0)
        events = [(t, kind) for t, port, kind, _ in sim.log() if kind in ("rx", "tx")]
        # Each command goes out only after the previous one was answered.
        self.assertEqual([kind for _, kind in events], ["rx", "tx"] * 3)
        self.assertIn("correction=3", sim.ask("state COM5"))

    def test_read_in_each_format(self):
        # "D4 15 -03.25 C" and a zero byte, which ends the text.
        sim = self.start(*QUIET, "--do", "answer COM5 D 443420313520%s204300" % b"-03.25".hex())
        code, out, _ = self.run_on(sim, "--format", "json", "read")
        self.assertEqual(code, 0)
        (record,) = self.json_of(out)
        self.assertEqual(record["channel"], "4")
        self.assertEqual(record["period"], "15")
        self.assertAlmostEqual(record["temperature"], -3.25)
        self.assertEqual(record["raw"], "4 15 -03.25 C")
        self.assertTrue(record["ok"])

        code, out, _ = self.run_on(sim, "--format", "csv", "read")
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertEqual(len(rows), 1)
        self.assertEqual((rows[0]["channel"], rows[0]["period"], rows[0]["temperature"]),
                         ("4", "15", "-3.25"))
        self.assertEqual(out.splitlines()[0],
                         "command,port,ok,exit_code,channel,period,temperature,raw,error")

    def test_program_passes_every_step(self):
        sim = self.start(*QUIET, "--drift", "0")
        code, out, err = self.run_on(sim, "--format", "json", "program", "--channel", "3",
                                     "--period", "10", "--store", "--to-work", "--yes")
        self.assertEqual((code, err), (0, ""))
        (summary,) = self.json_of(out)
        self.assertEqual((summary["ok"], summary["failed_step"], summary["stored"],
                          summary["read_channel"], summary["read_period"], summary["to_work"]),
                         (True, "", True, "3", "10", True))
        self.assertEqual(self.rx(sim), b"A" + b"B\x03\x0a" + b"E" + b"D" + b"R")
        self.assertIn("mode=operating", sim.ask("state COM5"))

    def test_to_work_asks_on_a_terminal_and_sends_only_on_yes(self):
        # (what the operator types at the question, exit code, bytes on the wire, text)
        cases = [
            (b"y\n", 0, b"R", "operating mode"),
            (b"YES\n", 0, b"R", "operating mode"),
            (b"n\n", 2, b"", "not confirmed; nothing sent"),
            (b"\n", 2, b"", "not confirmed; nothing sent"),
            (b"\x04", 2, b"", "not confirmed; nothing sent"),  # Ctrl+D: no answer is no
        ]
        for typed, exit_code, wire, text in cases:
            with self.subTest(typed=typed):
                sim = self.start(*QUIET, "--drift", "0")
                master, slave = pty.openpty()
                self.addCleanup(os.close, master)
                try:
                    process = subprocess.Popen([self.tool_path(), "--port", self.device(sim), "to-work"],
                                               stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                finally:
                    os.close(slave)
                self.addCleanup(lambda: process.poll() is None and process.kill())
                asked = b""
                while b"[y/N]" not in asked:  # the question on standard error, then the answer
                    chunk = process.stderr.read1(256)
                    self.assertTrue(chunk, "the question was never asked")
                    asked += chunk
                os.write(master, typed)
                out, err = process.communicate(timeout=30)
                self.assertEqual(process.returncode, exit_code, err)
                self.assertIn(text, (out + err).decode())
                self.assertEqual(self.rx(sim), wire)

    def test_program_text_summary_is_one_line(self):
        sim = self.start(*QUIET, "--drift", "0")
        code, out, _ = self.run_on(sim, "program", "--channel", "2", "--period", "5")
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines(), [
            "%s: programmed: channel 2, period 5, read back (21.00 C)" % self.device(sim)])
        self.assertEqual(self.rx(sim), b"AB\x02\x05D")  # no store, no to-work unless asked


class Ports(ToolTest):
    def test_ports_lists_what_opens_and_what_answers(self):
        sim = self.start(*QUIET, ports=("COM3=silent", "COM5=module", "COM12=module"))
        code, out, _ = self.run_tool("--scan", sim.dosdevices, "--format", "csv", "ports")
        self.assertEqual(code, 0)
        rows = [(r["port"][-5:], r["opens"], r["answers"]) for r in csv.DictReader(io.StringIO(out))]
        # In natural order, every port tried: COM12 after COM5.
        self.assertEqual(rows, [("/com3", "true", "false"), ("/com5", "true", "true"),
                                ("com12", "true", "true")])

    def test_ports_without_a_module_says_which_failure_it_is(self):
        # (what the folder's COM ports are, exit code, message): opening ports
        # with no module is no answer (5); ports none of which opens, or no
        # port at all, is the port's failure (3).
        cases = [
            ("silent", 5, "sensorctl ports: no module answers the link check"),
            ("devices", 3, "sensorctl ports: none of the ports opens"),
            ("none", 3, "sensorctl ports: no serial port found"),
        ]
        for kind, code_expected, message in cases:
            with self.subTest(kind=kind):
                sim = self.start(ports=("COM2=silent", "COM4=silent"))
                folder = sim.dosdevices
                if kind != "silent":
                    folder = os.path.join(sim.folder, "scan-" + kind)
                    os.mkdir(folder)
                if kind == "devices":  # character devices that are no serial port
                    for name in ("com2", "com4"):
                        os.symlink("/dev/null", os.path.join(folder, name))
                code, _, err = self.run_tool("--scan", folder, "ports")
                self.assertEqual(code, code_expected, err)
                self.assertIn(message, err)

    def test_auto_takes_the_first_port_that_answers(self):
        sim = self.start(*QUIET, "--drift", "0", ports=("COM2=silent", "COM5=module", "COM7=module"))
        code, out, _ = self.run_tool("--scan", sim.dosdevices, "--port", "auto", "store")
        self.assertEqual(code, 0)
        self.assertIn("com5: stored", out)
        self.assertEqual(self.rx(sim, "COM2"), b"A")  # tried, silent
        self.assertEqual(self.rx(sim, "COM5"), b"AE")
        self.assertEqual(self.rx(sim, "COM7"), b"")  # never tried

    def test_auto_without_a_module(self):
        # (ports of the folder, exit code, message)
        cases = [
            (("COM2=silent", "COM4=silent"), 5, "no module answers the link check on"),
            ((), 3, "no serial port found"),
        ]
        for ports, code_expected, message in cases:
            with self.subTest(ports=ports):
                sim = self.start(ports=ports or ("COM9=silent",))
                if not ports:
                    sim.ask("vanish COM9 now")
                code, _, err = self.run_tool("--scan", sim.dosdevices, "link")
                self.assertEqual(code, code_expected)
                self.assertIn(message, err)


if __name__ == "__main__":
    unittest.main()
