"""The simulator's place on the processor."""

import os


def answer_promptly():
    """The lowest real-time priority, where the system grants it: a module
    answers within a fraction of a millisecond, but on a busy machine a
    process of ordinary priority can wait milliseconds for a processor after
    the host's byte arrives, longer than a host that polls 1 ms after its
    command gives it. The simulator sleeps in select() between events, so it
    takes a processor only for as long as a module's answer needs.
    Returns the scheduling policy now in force: "fifo" or "normal"."""
    try:
        policy = os.SCHED_FIFO
        os.sched_setscheduler(0, policy, os.sched_param(os.sched_get_priority_min(policy)))
        return "fifo"
    except (AttributeError, OSError):  # no such policy here, or not permitted
        return "normal"
