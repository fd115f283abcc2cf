"""A Prometheus server of its own on 127.0.0.1 on a free port, with its own
data folder, scraping the given targets every second; stopped when done
with. Its HTTP query API answers the tests."""

import json
import os
import shutil
import urllib.parse
import urllib.request

from localbroker import free_port
from localserver import LocalServer

PROMETHEUS = shutil.which("prometheus")
PROMTOOL = shutil.which("promtool")
MISSING = ("Prometheus is not installed: the metrics tests need a real one "
           "(Debian's prometheus package, installed by tools/install-deps.sh)")


class Prometheus(LocalServer):
    def __init__(self, targets, job="sensorctl"):
        super().__init__("sensorctl-prometheus-", "prometheus.log")
        self.port = free_port()
        config = os.path.join(self.folder, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                    "scrape_configs:\n  - job_name: %s\n    static_configs:\n"
                    "      - targets: [%s]\n" % (job, ", ".join('"%s"' % t for t in targets)))
        self.start([PROMETHEUS, "--config.file", config,
                    "--storage.tsdb.path", os.path.join(self.folder, "data"),
                    "--web.listen-address", "127.0.0.1:%d" % self.port],
                   self._ready, lambda: "Prometheus did not start: %s" % self.output())

    def _ready(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/-/ready" % self.port, timeout=1) as r:
                return r.status == 200
        except OSError:
            return False

    def query(self, expression):
        """The instant vector's samples as {frozenset(labels): value text}."""
        url = "http://127.0.0.1:%d/api/v1/query?%s" % (
            self.port, urllib.parse.urlencode({"query": expression}))
        with urllib.request.urlopen(url, timeout=5) as response:
            answer = json.load(response)
        if answer["status"] != "success":
            raise AssertionError("%s: %s" % (expression, answer))
        return {frozenset(s["metric"].items()): s["value"][1] for s in answer["data"]["result"]}

    def value(self, expression):
        """The one sample's value as text, or None when there is none."""
        samples = self.query(expression)
        if len(samples) > 1:
            raise AssertionError("%s: more than one sample: %s" % (expression, samples))
        return next(iter(samples.values()), None)
