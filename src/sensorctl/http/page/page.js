// The gateway's page: the last reading and the monitor's state, polled each
// second from /api/state, and a plot of /api/readings. Every text that came
// from the sensor, its name or the configuration is set as textContent,
// never as markup.
(function () {
  "use strict";

  var TEXTS = {
    en: {
      day: "24 h", week: "7 d", month: "30 d", year: "1 y", time: "Time",
      port: "Port", last: "Last reading", show: "Show", csv: "CSV", band: "min–max",
      gapPort: "port away", gapSilent: "sensor silent", gapStopped: "monitor stopped", open: "open", waiting: "waited for",
      silent: "silent", never: "none yet", ago: " ago", noHistory: "No history is kept: start the monitor with --history FILE.",
      noPoints: "No readings in this range.", failed: "The gateway does not answer: ",
      buckets: "Buckets of ", readings: " readings", temperature: "Temperature, °C", min: "min", max: "max",
      mean: "mean", badRange: "Pick a start before the end.",
      units: { d: " d", h: " h", m: " min", s: " s" },
    },
    ru: {
      day: "24 ч", week: "7 д", month: "30 д", year: "1 г", time: "Время",
      port: "Порт", last: "Последнее показание", show: "Показать", csv: "CSV", band: "мин–макс",
      gapPort: "порт отключён", gapSilent: "датчик молчит", gapStopped: "монитор не работал", open: "открыт", waiting: "ожидается",
      silent: "молчит", never: "ещё нет", ago: " назад", noHistory: "История не ведётся: запустите monitor с --history FILE.",
      noPoints: "За этот период показаний нет.", failed: "Шлюз не отвечает: ",
      buckets: "Интервалы по ", readings: " показаний", temperature: "Температура, °C", min: "мин", max: "макс",
      mean: "среднее", badRange: "Начало должно быть раньше конца.",
      units: { d: " д", h: " ч", m: " мин", s: " с" },
    },
  };

  function Language() {
    var wanted = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || "en"]);
    for (var i = 0; i < wanted.length; i++) {
      var code = String(wanted[i]).toLowerCase().slice(0, 2);
      if (TEXTS[code]) return code;
    }
    return "en";
  }

  var boot = JSON.parse(document.getElementById("boot").textContent);
  var lang = Language();
  var t = TEXTS[lang];
  document.documentElement.lang = lang;
  Array.prototype.forEach.call(document.querySelectorAll("[data-text]"), function (el) {
    el.textContent = t[el.getAttribute("data-text")];
  });

  // What the tests and the benchmark read: the plotted series, the gaps, the state.
  var page = window.sensorPage = {
    lang: lang, state: null, series: null, plot: null, firstPlotMs: null, range: null, zoomed: null, loads: 0,
    loadedAt: 0,
  };

  function $(id) { return document.getElementById(id); }
  function Decimal(text) { return lang === "ru" ? String(text).replace(".", ",") : String(text); }

  function Duration(ms) {
    var s = Math.max(0, Math.round(ms / 1000));
    function Two(big, bigUnit, small, smallUnit) {
      return big + bigUnit + (small ? " " + small + smallUnit : "");
    }
    if (s < 60) return s + t.units.s;
    if (s < 3600) return Two(Math.floor(s / 60), t.units.m, s % 60, t.units.s);
    if (s < 86400) return Two(Math.floor(s / 3600), t.units.h, Math.floor((s % 3600) / 60), t.units.m);
    return Two(Math.floor(s / 86400), t.units.d, Math.floor((s % 86400) / 3600), t.units.h);
  }

  // The state ------------------------------------------------------------

  var lastSeenReadings = null;
  var stateAt = 0;  // performance.now() when the state came, to count the age on

  function ShowState() {
    var s = page.state;
    if (!s) return;
    $("name").textContent = s.name;
    $("temperature").textContent = s.temperature !== null ? Decimal(s.temperature) + " °C" : (s.raw !== null ? s.raw : "—");
    $("raw").textContent = s.raw !== null ? s.raw : "";
    var port = $("port");
    port.textContent = (s.port ? s.port + ": " : "") + (s.portOpen ? t.open : t.waiting + (s.waitingFor ? " (" + s.waitingFor + ")" : ""));
    port.className = s.portOpen ? "" : "away";
    var age = $("age");
    if (s.ageMs === null) {
      age.textContent = t.never;
      age.className = "";
    } else {
      age.textContent = Duration(s.ageMs + (performance.now() - stateAt)) + t.ago + (s.silent ? " · " + t.silent : "");
      age.className = s.silent ? "silent" : "";
    }
  }

  function PollState() {
    fetch("/api/state", { cache: "no-store" }).then(function (r) { return r.json(); }).then(function (s) {
      page.state = s;
      stateAt = performance.now();
      ShowState();
      // A new reading: the plot of a span up to now follows it, at once
      // while a point is a reading or a few minutes; buckets of an hour or
      // more (a month, a year) change little with one reading, and are
      // asked for again at most twenty times a bucket, which spares a
      // small gateway a year's query each second.
      var series = page.series;
      var pause = series && series.buckets && series.bucketMs >= 3600000 ? series.bucketMs / 20 : 0;
      if (lastSeenReadings !== null && s.readings !== lastSeenReadings && page.range && page.range.span &&
          !page.zoomed && performance.now() - page.loadedAt >= pause)
        Load();
      lastSeenReadings = s.readings;
    }).catch(function (e) {
      $("port").textContent = t.failed + e.message;
      $("port").className = "away";
    }).then(function () { setTimeout(PollState, 1000); });
  }
  setInterval(ShowState, 1000);  // the age goes on between polls

  // The plot -------------------------------------------------------------

  // The series as uPlot takes it: x in seconds, then the value (a bucket's
  // mean), its minimum and its maximum; a null at each gap's start breaks
  // the line there.
  function Columns(answer) {
    var rows = [];
    answer.points.forEach(function (p) {
      if (answer.buckets) rows.push([p.t, Number(p.mean), Number(p.min), Number(p.max)]);
      else if (p.value !== null) rows.push([p.t, Number(p.value), null, null]);
    });
    answer.gaps.forEach(function (g) { rows.push([g.from, null, null, null]); });
    rows.sort(function (a, b) { return a[0] - b[0]; });
    var columns = [[], [], [], []];
    rows.forEach(function (r) {
      columns[0].push(r[0] / 1000);
      for (var i = 1; i < 4; i++) columns[i].push(r[i]);
    });
    return columns;
  }

  function ShadeGaps(u) {
    var gaps = page.series ? page.series.gaps : [];
    var ctx = u.ctx;
    var styles = getComputedStyle(document.documentElement);
    ctx.save();
    gaps.forEach(function (g) {
      var left = u.valToPos(g.from / 1000, "x", true);
      var right = u.valToPos(g.until / 1000, "x", true);
      left = Math.max(left, u.bbox.left);
      right = Math.min(right, u.bbox.left + u.bbox.width);
      if (right <= left) return;
      var shade = { "port-away": "--port", "silent": "--silent", "stopped": "--stopped" }[g.why] || "--silent";
      ctx.fillStyle = styles.getPropertyValue(shade).trim();
      ctx.fillRect(left, u.bbox.top, right - left, u.bbox.height);
    });
    ctx.restore();
  }

  // A drag over the plot zooms in: the points of the part chosen are asked
  // for at their own resolution, and the plot stays there until a range is
  // chosen again or a double click goes back.
  function OnSelect(u) {
    if (u.select.width < 2) return;
    var min = u.posToVal(u.select.left, "x"), max = u.posToVal(u.select.left + u.select.width, "x");
    u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
    page.zoomed = { since: String(Math.floor(min * 1000)), until: String(Math.ceil(max * 1000)) };
    Load();
  }

  function Size() {
    var box = $("plot");
    return { width: Math.max(320, box.clientWidth - 2), height: Math.max(280, Math.round(window.innerHeight - box.getBoundingClientRect().top - 90)) };
  }

  function MakePlot(columns, fromS, untilS) {
    var styles = getComputedStyle(document.documentElement);
    var size = Size();
    var options = {
      width: size.width, height: size.height,
      scales: { x: { time: true, min: fromS, max: untilS } },
      series: [
        { label: t.time },
        { label: t.temperature, stroke: styles.getPropertyValue("--accent").trim(), width: 2, points: { show: false },
          value: function (u, v) { return v === null ? "—" : Decimal(v.toFixed(2)); } },
        { label: t.min, stroke: "rgba(11,99,197,0.35)", width: 1, points: { show: false } },
        { label: t.max, stroke: "rgba(11,99,197,0.35)", width: 1, points: { show: false } },
      ],
      bands: [{ series: [3, 2], fill: styles.getPropertyValue("--band").trim() }],
      axes: [{}, { size: 64, values: function (u, ticks) { return ticks.map(function (v) { return Decimal(v); }); } }],
      cursor: { drag: { x: true, y: false, setScale: false } },
      hooks: {
        draw: [function (u) {
          ShadeGaps(u);
          if (page.firstPlotMs === null) {
            performance.mark("sensorctl-first-plot");
            page.firstPlotMs = performance.now();
          }
        }],
        setSelect: [OnSelect],
      },
    };
    var box = $("plot");
    box.textContent = "";
    page.plot = new uPlot(options, columns, box);
    // A double click goes back from a zoom to the range chosen.
    box.addEventListener("dblclick", function () {
      page.zoomed = null;
      Load();
    });
  }

  function Query(range) {
    return "since=" + encodeURIComponent(range.since) + "&until=" + encodeURIComponent(range.until);
  }

  function Load() {
    var range = page.zoomed || page.range;
    var points = Math.max(200, Math.min(4000, Math.round(Size().width)));
    var loading = ++page.loads;
    if (!boot.history) {
      $("note").textContent = t.noHistory;
      if (!page.plot) MakePlot([[], [], [], []], Date.now() / 1000 - 86400, Date.now() / 1000);
      return;
    }
    fetch("/api/readings?" + Query(range) + "&points=" + points, { cache: "no-store" })
      .then(function (r) {
        return r.json().then(function (body) {
          if (!r.ok) throw new Error(body.error || r.status);
          return body;
        });
      })
      .then(function (answer) {
        if (loading !== page.loads) return;  // a later choice has come meanwhile
        page.series = answer;
        page.loadedAt = performance.now();
        var columns = Columns(answer);
        var fromS = answer.since / 1000, untilS = answer.until / 1000;
        if (!page.plot) MakePlot(columns, fromS, untilS);
        else {
          page.plot.setData(columns, false);
          page.plot.setScale("x", { min: fromS, max: untilS });
        }
        var shown = { since: answer.since, until: answer.until };
        $("csv").href = "/readings.csv?" + Query(shown);
        $("note").textContent = answer.points.length === 0 ? t.noPoints
          : (answer.buckets ? t.buckets + Duration(answer.bucketMs) + " (" + t.min + ", " + t.mean + ", " + t.max + ")"
                            : answer.points.length + t.readings);
      })
      .catch(function (e) {
        $("note").textContent = t.failed + e.message;
      });
  }

  // The ranges -----------------------------------------------------------

  function Choose(range, button) {
    page.range = range;
    page.zoomed = null;
    Array.prototype.forEach.call(document.querySelectorAll("#ranges button"), function (b) {
      b.className = b === button ? "on" : "";
    });
    Load();
  }

  Array.prototype.forEach.call(document.querySelectorAll("[data-range]"), function (button) {
    button.addEventListener("click", function () {
      var span = button.getAttribute("data-range");
      Choose({ span: span, since: span, until: "now" }, button);
    });
  });
  $("show").addEventListener("click", function () {
    var from = new Date($("from").value).getTime(), until = new Date($("until").value).getTime();
    if (!(from < until)) {
      $("note").textContent = t.badRange;
      return;
    }
    Choose({ since: String(from), until: String(until) }, $("show"));
  });
  window.addEventListener("resize", function () {
    if (page.plot) page.plot.setSize(Size());
  });

  Choose({ span: "24h", since: "24h", until: "now" }, document.querySelector("[data-range='24h']"));
  PollState();
})();
