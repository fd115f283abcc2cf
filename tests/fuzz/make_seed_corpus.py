#!/usr/bin/env python3
"""Writes the reader fuzzer's seed inputs into corpus/ (run it again after
changing the input layout that SessionScript.h describes)."""
import os

ACTIONS = [3, 4, 6, 7, 10, 11, 12, 13, 15, 5, 14]  # ScriptedControls
YES, NO = 0, 1  # choice bytes for the EXIT box
COM1, COM9, NO_PORT = 0, 1, 2


def chunk(n):
    return [0x00 | (n - 1)]


def gap(ms):
    return [0x40 | ms]


def poll(ms=0):
    return [0x80 | ms]


def act(control, choice=None):
    return [0xC0 | ACTIONS.index(control)] + ([] if choice is None else [choice])


def seed(script, line):
    assert len(script) < 256
    return bytes([len(script)] + script) + line


seeds = {
    "temperature-report": seed([], b"T+21.50 C;ok"),
    "data-report": seed([], b"D4 15   +21.50"),
    "answers": seed(
        gap(20) + chunk(1) + gap(40) + chunk(1) + gap(20) + chunk(1) + gap(30) + chunk(1)
        + act(4) + act(15, YES) + act(3, COM1) + act(15, NO),
        b"YN&Y"),
    "zero-bytes": seed([], b"\0\0T\0abc\0D\0\x005 1Y\0"),
    "report-4k": seed([], b"T" + (b"+21.50 C;" * 500)[:4095]),
    "mixed": seed(
        chunk(4) + gap(30) + chunk(13) + gap(5) + chunk(2) + gap(63) + chunk(14)
        + act(7, 5) + act(6, 7) + act(10) + poll(10) + act(11) + act(12) + act(13)
        + poll(40) + act(3, COM9) + act(10) + act(4) + act(3, COM1) + poll(63) + act(5) + act(14),
        b"T+21.50 C;ok!" + b"&Y" + b"D6 20   +19.75" + b"N?T"),
}

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
