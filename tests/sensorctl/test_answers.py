"""What comes over the radio, taken for only what it is: a cut data report
is never a good read, a report's control bytes never reach the terminal raw,
and a stale answer waiting on the port before the tool came is nobody's."""

import csv
import io
import json
import os
import select
import signal
import time
import unittest
import xml.etree.ElementTree as ElementTree

from toolharness import QUIET, ToolTest

CUT = "the sensor's answer was cut: "


class CutDataReports(ToolTest):
    def test_read_and_program_take_only_a_whole_data_report(self):
        # (the answer to "D", what the message shows of it)
        cases = [
            (b"D3 1", "\"D3 1\" holds 3 of a data report's 13 characters"),
            (b"D", "\"D\" holds 0 of a data report's 13 characters"),
            (b"D3 10 +21.5 C", "\"D3 10 +21.5 C\" holds 12 of a data report's 13 characters"),
            (b"D3 10\x1b[2J", "\"D3 10\\x1b[2J\" holds 8 of a data report's 13 characters"),
        ]
        for answer, message in cases:
            for form in ("text", "json"):
                with self.subTest(answer=answer, format=form):
                    sim = self.start(*QUIET, "--do", "answer COM5 D %s" % answer.hex())
                    code, out, err = self.run_on(sim, "--format", form, "read")
                    self.assertEqual(code, 5, out)
                    self.assertIn("sensorctl read: " + CUT + message, err)
                    if form == "text":
                        self.assertEqual(out, "")
                    else:
                        (record,) = self.json_of(out)
                        self.assertEqual((record["ok"], record["channel"], record["period"],
                                          record["temperature"]), (False, None, None, None))

                    code, out, err = self.run_on(sim, "--format", form, "program", "--channel",
                                                 "3", "--period", "1")
                    self.assertEqual((code, err), (5, ""))
                    if form == "text":
                        self.assertEqual(out, "sensorctl program: failed at read-back: " + CUT +
                                         message + "\n")
                    else:
                        (summary,) = self.json_of(out)
                        self.assertEqual((summary["result"], summary["failed_step"], summary["exit_code"],
                                          summary["read_period"]), ("failed", "read-back", 5, None))

    def test_a_cut_reports_cyrillic_reads_the_same_in_every_output(self):
        # "D3 Ж" in Windows-1251, as the module sends it.
        sim = self.start(*QUIET, "--do", "answer COM5 D %s" % "D3 Ж".encode("cp1251").hex())
        message = CUT + "\"D3 Ж\" holds 3 of a data report's 13 characters"
        code, _, err = self.run_on(sim, "read")
        self.assertEqual((code, err), (5, "sensorctl read: " + message + "\n"))

        report = os.path.join(sim.folder, "report.csv")
        junit = os.path.join(sim.folder, "junit.xml")
        code, out, err = self.run_on(sim, "program", "--channel", "3", "--period", "1",
                                     "--report", report, "--junit", junit)
        self.assertEqual((code, err), (5, ""))
        self.assertEqual(out, "sensorctl program: failed at read-back: " + message + "\n")
        with open(report, encoding="utf-8", newline="") as text:
            (record,) = list(csv.DictReader(text))
        self.assertEqual(record["message"], message)
        (failure,) = ElementTree.parse(junit).getroot().iter("failure")
        self.assertEqual(failure.get("message"), "failed at read-back: " + message)

    def test_a_whole_data_report_is_read(self):
        # 13 characters behind the "D", or more (the readout is the last 9).
        for answer in (b"D3 10 +21.50 C", b"D3 10xyz +21.50 C"):
            with self.subTest(answer=answer):
                sim = self.start(*QUIET, "--do", "answer COM5 D %s" % answer.hex())
                code, out, err = self.run_on(sim, "--format", "json", "read")
                self.assertEqual((code, err), (0, ""))
                (record,) = self.json_of(out)
                self.assertEqual((record["channel"], record["period"], record["temperature"]),
                                 (3, 10, 21.5))


class ControlBytes(ToolTest):
    # CR, LF, ESC (a terminal's clear screen), a bell, DEL and a backslash.
    TEXT = b"+21.00 C\r\n\x1b[2J\x07\x7f\\"
    SHOWN = "+21.00 C\\r\\n\\x1b[2J\\x07\\x7f\\\\"

    def output_of(self, sim, tool, report):
        """The tool's output once it holds a line; the report is sent until one
        comes (one sent before the port is open is flushed away at the open)."""
        deadline = time.monotonic() + 10
        out = b""
        while b"\n" not in out and time.monotonic() < deadline:
            sim.ask("send COM5 %s" % report.hex())
            while b"\n" not in out and select.select([tool.stdout], [], [], 0.5)[0]:
                chunk = os.read(tool.stdout.fileno(), 4096)
                if not chunk:
                    break
                out += chunk
        tool.send_signal(signal.SIGINT)
        rest, err = tool.communicate(timeout=10)
        self.assertEqual((tool.returncode, err), (0, b""))
        return (out + rest).decode("utf-8")

    def test_a_reports_control_bytes_are_escaped_in_text_and_kept_in_json(self):
        sim = self.start(*QUIET)
        for form in ("text", "json", "csv"):
            with self.subTest(format=form):
                tool = self.start_tool("--port", self.device(sim), "--format", form, "monitor")
                out = self.output_of(sim, tool, b"T" + self.TEXT)
                line = out.split("\n")[0]
                if form == "text":
                    self.assertTrue(line.endswith("  21.00 C  " + self.SHOWN), line)
                    self.assertNotIn("\x1b", out)
                elif form == "json":
                    self.assertEqual(json.loads(line)["raw"], self.TEXT.decode())
                else:  # quoted, as CSV quotes a field with a line end
                    rows = list(csv.reader(io.StringIO(out, newline="")))
                    self.assertEqual(rows[1][2], self.TEXT.decode())

    def test_read_shows_the_data_reports_text_escaped(self):
        answer = b"D3\x1b10 +21.50 C"  # ESC between channel and period
        sim = self.start(*QUIET, "--do", "answer COM5 D %s" % answer.hex())
        code, out, err = self.run_on(sim, "read")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.endswith("temperature 21.50 C (\"3\\x1b10 +21.50 C\")\n"), out)


class StaleAnswers(ToolTest):
    def test_an_answer_waiting_before_the_tool_came_does_not_pass_the_link_check(self):
        # A silent module, and an "&" left on the line from before: it is
        # thrown away when the port opens, so the check gets no answer.
        sim = self.start(*QUIET, "--do", "silent COM5 on", "--do", "send COM5 26")
        code, _, err = self.run_on(sim, "link")
        self.assertEqual(code, 5, err)
        self.assertIn("no answer to the link check", err)


if __name__ == "__main__":
    unittest.main()
