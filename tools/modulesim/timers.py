"""One-shot timers for the simulator's single-threaded loop."""

import heapq
import itertools
import time


class Timers:
    """One-shot timers on the monotonic clock, run by the main loop."""

    def __init__(self):
        self.heap = []
        self.order = itertools.count()

    def at(self, when, action):
        entry = [when, next(self.order), action]
        heapq.heappush(self.heap, entry)
        return entry

    @staticmethod
    def cancel(entry):
        if entry is not None:
            entry[2] = None

    def next_time(self):
        while self.heap and self.heap[0][2] is None:
            heapq.heappop(self.heap)
        return self.heap[0][0] if self.heap else None

    def run_due(self):
        now = time.monotonic()
        while self.heap and self.heap[0][0] <= now:
            _, _, action = heapq.heappop(self.heap)
            if action is not None:
                action()
