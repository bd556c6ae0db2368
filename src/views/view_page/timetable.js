// The timetable graph: the time of day down the canvas against the
// kilometres across it, the scheduled run from stop to stop, the fastest run
// the speed limits allow from each departure (dashed), and the stretches the
// timetable runs faster than that shaded and marked in red.

function drawTimetable(state) {
  const canvas = document.getElementById('timetable');
  const c = prepare(canvas);
  const g = c.g, width = c.width, height = c.height;
  const top = 28, bottom = height - 26, right = width - RIGHT;
  state.geometry.timetable = null;
  state.hits.timetable = [];
  kilometreAxis(g, state.view, width, top, bottom, true);
  if (state.data.stops.length === 0) {
    g.fillStyle = COLOURS.muted;
    g.font = FONT;
    g.textAlign = 'center';
    g.fillText(word('no_timetable'), (LEFT + right) / 2, (top + bottom) / 2);
    return;
  }
  const geo = timeScale(state, top, bottom);
  state.geometry.timetable = geo;
  drawTimeGrid(g, width, geo);
  g.save();
  g.beginPath();
  g.rect(LEFT, top, right - LEFT, bottom - top);
  g.clip();
  drawTimetableRuns(g, state, width, geo);
  g.restore();
  drawStops(g, state, width, geo);
  g.strokeStyle = COLOURS.axis;
  g.strokeRect(LEFT + 0.5, top + 0.5, right - LEFT - 1, bottom - top);
}

// The scale of times, from the times in view: the scheduled run and the
// fastest runs, at the edges of the stretch and at every point within it;
// at least two minutes, with a margin; and the y of a time.
function timeScale(state, top, bottom) {
  const view = state.view, stops = state.data.stops;
  let tMin = Infinity, tMax = -Infinity;
  const note = function (t) { if (t < tMin) tMin = t; if (t > tMax) tMax = t; };
  const scheduledAt = function (metre) {
    for (let i = 0; i + 1 < stops.length; ++i) {
      const a = stops[i], b = stops[i + 1];
      if (b.metre > a.metre && metre >= a.metre && metre <= b.metre) {
        return a.seconds + (metre - a.metre) / (b.metre - a.metre) * (b.seconds - a.seconds);
      }
    }
    return null;
  };
  for (const s of stops) if (s.metre >= view.from && s.metre <= view.to) note(s.seconds);
  for (const m of [view.from, view.to]) { const t = scheduledAt(m); if (t !== null) note(t); }
  for (const st of state.data.stretches) {
    for (const p of st.run) if (p.metre >= view.from && p.metre <= view.to) note(p.seconds);
  }
  if (!isFinite(tMin)) {
    // No stop and no run in view: the nearest stops set the scale.
    for (const s of stops) note(s.seconds);
  }
  if (tMax - tMin < 120) { const mid = (tMin + tMax) / 2; tMin = mid - 60; tMax = mid + 60; }
  const pad = (tMax - tMin) * 0.06;
  tMin -= pad; tMax += pad;
  return {
    top: top, bottom: bottom, tMin: tMin, tMax: tMax,
    yT: function (t) { return top + (t - tMin) / (tMax - tMin) * (bottom - top); }
  };
}

// The time grid, in round steps of a clock.
function drawTimeGrid(g, width, geo) {
  const right = width - RIGHT, top = geo.top, bottom = geo.bottom;
  const steps = [10, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400];
  let step = steps[steps.length - 1];
  for (const s of steps) if ((geo.tMax - geo.tMin) / s <= (bottom - top) / 34) { step = s; break; }
  g.save();
  g.font = SMALL;
  g.textAlign = 'right';
  for (let t = Math.ceil(geo.tMin / step) * step; t <= geo.tMax; t += step) {
    const y = Math.round(geo.yT(t)) + 0.5;
    g.strokeStyle = COLOURS.grid;
    g.beginPath(); g.moveTo(LEFT, y); g.lineTo(right, y); g.stroke();
    g.fillStyle = COLOURS.muted;
    g.fillText(clockLabel(t, step), LEFT - 6, y + 4);
  }
  g.font = BOLD;
  g.fillText(word('time_axis'), LEFT - 6, top - 10);
  g.restore();
}

// Within the graph: the stretches the timetable asks too much of, a thin
// line down the graph at each stop, the fastest runs dashed, and the
// scheduled run, red where it is too fast.
function drawTimetableRuns(g, state, width, geo) {
  const view = state.view, stops = state.data.stops, stretches = state.data.stretches;
  const top = geo.top, bottom = geo.bottom;
  for (const st of stretches) {
    if (!st.tooFast || st.to.metre < view.from || st.from.metre > view.to) continue;
    const x0 = xOf(view, st.from.metre, width), x1 = xOf(view, st.to.metre, width);
    g.fillStyle = COLOURS.tooFast;
    g.fillRect(x0, top, x1 - x0, bottom - top);
  }
  for (const s of stops) {
    if (s.metre < view.from || s.metre > view.to) continue;
    const x = Math.round(xOf(view, s.metre, width)) + 0.5;
    g.strokeStyle = COLOURS.grid;
    g.beginPath(); g.moveTo(x, top); g.lineTo(x, bottom); g.stroke();
  }
  drawFastestRuns(g, state, width, geo.yT);
  for (let i = 0; i + 1 < stops.length; ++i) {
    const a = stops[i], b = stops[i + 1];
    if (Math.max(a.metre, b.metre) < view.from || Math.min(a.metre, b.metre) > view.to) continue;
    const st = stretches.find(function (s) { return s.from === a; });
    g.strokeStyle = st && st.tooFast ? COLOURS.warn : COLOURS.scheduled;
    g.lineWidth = st && st.tooFast ? 2.6 : 1.8;
    g.beginPath();
    g.moveTo(xOf(view, a.metre, width), geo.yT(a.seconds));
    g.lineTo(xOf(view, b.metre, width), geo.yT(b.seconds));
    g.stroke();
  }
}

// The fastest runs, dashed, leaving out points within a pixel of the one
// drawn before.
function drawFastestRuns(g, state, width, yT) {
  const view = state.view;
  g.setLineDash([6, 4]);
  g.lineWidth = 1.8;
  g.strokeStyle = COLOURS.fastest;
  for (const st of state.data.stretches) {
    if (st.run.length < 2 || st.to.metre < view.from || st.from.metre > view.to) continue;
    g.beginPath();
    let lastX = -Infinity;
    st.run.forEach(function (p, i) {
      const x = xOf(view, p.metre, width);
      if (i === 0) g.moveTo(x, yT(p.seconds));
      else if (x - lastX >= 0.7 || i === st.run.length - 1) g.lineTo(x, yT(p.seconds));
      else return;
      lastX = x;
    });
    g.stroke();
  }
  g.setLineDash([]);
}

// The stops, with their names where they fit, and "too fast" under each
// stretch the timetable asks too much of, where it is wide enough.
function drawStops(g, state, width, geo) {
  const view = state.view, chosenStation = state.selectedStation;
  g.save();
  const shown = state.data.stops.filter(function (s) { return s.metre >= view.from && s.metre <= view.to; });
  for (const s of shown) {
    const x = xOf(view, s.metre, width), y = geo.yT(s.seconds);
    const chosen = chosenStation && chosenStation.name === s.name;
    g.fillStyle = chosen ? COLOURS.selected : COLOURS.scheduled;
    g.beginPath(); g.arc(x, y, chosen ? 4.5 : 3.2, 0, 2 * Math.PI); g.fill();
    state.hits.timetable.push({ x: x, y: y, w: 6, h: 6, show: function () { return stopTip(s); } });
  }
  g.font = SMALL;
  g.textAlign = 'center';
  const items = shown.map(function (s) { return { x: xOf(view, s.metre, width), text: s.name, stop: s }; });
  for (const p of placeLabels(g, items, 1, 12, 12, width)) {
    g.fillStyle = COLOURS.muted;
    g.fillText(p.item.text, p.x, p.y + 4);
  }
  for (const st of state.data.stretches) {
    if (!st.tooFast) continue;
    const mid = (Math.max(st.from.metre, view.from) + Math.min(st.to.metre, view.to)) / 2;
    if (mid < view.from || mid > view.to || xOf(view, st.to.metre, width) - xOf(view, st.from.metre, width) < 60) continue;
    g.fillStyle = COLOURS.warn;
    g.font = BOLD;
    g.fillText(word('too_fast_mark'), xOf(view, mid, width), geo.bottom - 8);
  }
  g.restore();
}

// A time of day on the graph's scale: "07:35", or "07:35:10" when the
// steps are shorter than a minute; days beyond the first add to the hours,
// and a time before midnight of the first day has a sign ("-00:05"), as
// the program writes clock times.
function clockLabel(seconds, step) {
  const s = Math.round(seconds), a = Math.abs(s);
  const hh = String(Math.floor(a / 3600)).padStart(2, '0');
  const mm = String(Math.floor(a % 3600 / 60)).padStart(2, '0');
  return (s < 0 ? '-' : '') + (step < 60 ? hh + ':' + mm + ':' + String(a % 60).padStart(2, '0') : hh + ':' + mm);
}
