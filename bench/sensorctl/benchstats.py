"""What the sensorctl benchmarks compute from their timings."""


def quantile(values, q):
    """The value at fraction q of the ordered values (the nearest rank below)."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]
