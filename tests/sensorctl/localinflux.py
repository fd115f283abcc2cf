"""An InfluxDB 1.x server of its own on 127.0.0.1 on free ports, with its
own data folders; stopped when done with. Its HTTP API takes line protocol
(/write) and answers queries (/query), as `influx write` and Telegraf use it."""

import json
import os
import shutil
import urllib.error
import urllib.parse
import urllib.request

from localbroker import free_port
from localserver import LocalServer

INFLUXD = shutil.which("influxd")
MISSING = ("InfluxDB is not installed: the line protocol test needs a real one "
           "(Debian's influxdb package, installed by tools/install-deps.sh)")


class Influx(LocalServer):
    def __init__(self, database="sensors"):
        super().__init__("sensorctl-influx-", "influxd.log")
        self.port = free_port()
        self.database = database
        config = os.path.join(self.folder, "influxdb.conf")
        with open(config, "w") as f:
            f.write('reporting-disabled = true\nbind-address = "127.0.0.1:%d"\n'
                    '[meta]\n  dir = "%s/meta"\n'
                    '[data]\n  dir = "%s/data"\n  wal-dir = "%s/wal"\n  query-log-enabled = false\n'
                    '[http]\n  bind-address = "127.0.0.1:%d"\n  log-enabled = false\n'
                    '[monitor]\n  store-enabled = false\n'
                    % (free_port(), self.folder, self.folder, self.folder, self.port))
        self.start([INFLUXD, "-config", config], self._up, lambda: "InfluxDB did not start")
        self._post("/query", urllib.parse.urlencode({"q": "CREATE DATABASE " + database}).encode())

    def _up(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/ping" % self.port, timeout=1) as r:
                return r.status == 204
        except OSError:
            return False

    def _post(self, path, body):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=body,
                                         method="POST")
        try:
            with urllib.request.urlopen(request, timeout=10) as response:
                return response.status, response.read().decode()
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode()

    def write(self, lines):
        """(HTTP status, body) of writing these bytes, nanosecond stamps."""
        return self._post("/write?" + urllib.parse.urlencode({"db": self.database, "precision": "ns"}),
                          lines)

    def points(self, measurement):
        """Every point of the measurement as a dict, time in nanoseconds."""
        url = "http://127.0.0.1:%d/query?%s" % (self.port, urllib.parse.urlencode(
            {"db": self.database, "epoch": "ns", "q": 'SELECT * FROM "%s"' % measurement}))
        with urllib.request.urlopen(url, timeout=10) as response:
            answer = json.load(response)
        series = answer["results"][0].get("series", [])
        if not series:
            return []
        columns = series[0]["columns"]
        return [dict(zip(columns, row)) for row in series[0]["values"]]
