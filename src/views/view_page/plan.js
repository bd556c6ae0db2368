// The plan of the line: the stretch shown fitted to the canvas at one scale
// for both axes (+y up), drawn strong over the faint rest of the line, the
// run-out beyond the end of the line dashed, the stations and the ends of
// the stretch named, a scale bar, and the whole line in the corner.

function drawPlan(state) {
  const canvas = document.getElementById('plan');
  const note = document.getElementById('plan-note');
  const data = state.data;
  if (data.planRuns.length === 0) {
    note.hidden = false;
    note.textContent = data.planNote || 'The track plan holds no points.';
    canvas.hidden = true;
    return;
  }
  const c = prepare(canvas);
  const g = c.g;
  state.hits.plan = [];
  const fit = planFit(state, c.width, c.height);
  const frame = fit.frame;
  g.fillStyle = '#fbfbf8';
  g.fillRect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  g.save();
  g.beginPath();
  g.rect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  g.clip();
  drawPlanLine(g, state, fit);
  drawPlanNames(g, state, fit);
  g.restore();
  g.strokeStyle = COLOURS.axis;
  g.strokeRect(frame.left + 0.5, frame.top + 0.5, frame.right - frame.left - 1, frame.bottom - frame.top - 1);
  // A scale bar.
  const barMetres = roundStep(120 / fit.scale, 1);
  const barPixels = barMetres * fit.scale;
  g.fillStyle = COLOURS.text;
  g.fillRect(frame.left + 16, frame.bottom - 18, barPixels, 3);
  haloText(g, barMetres >= 1000 ? barMetres / 1000 + ' km' : barMetres + ' m', frame.left + 16, frame.bottom - 24, COLOURS.text, SMALL);
  drawOverview(g, state, frame);
}

// The main view fits the stretch shown, with a margin, at one scale for
// both axes: its frame on the canvas, its scale, and the x and y on the
// canvas of a point of the plan.
function planFit(state, width, height) {
  const view = state.view, data = state.data;
  const box = emptyBox();
  const edgePoints = [planPointAt(data.planRuns, view.from), planPointAt(data.planRuns, view.to)];
  for (const p of edgePoints) if (p) extendBox(box, p.x, p.y);
  for (const r of data.planRuns) {
    const first = Math.max(0, lastAtOrBefore(r.m, view.from));
    for (let i = first; i < r.m.length && r.m[i] <= view.to; ++i) extendBox(box, r.x[i], r.y[i]);
  }
  if (!isFinite(box.minX)) Object.assign(box, data.planBox);
  const frame = { left: 10, top: 10, right: width - 10, bottom: height - 10 };
  const margin = 48;
  const spanX = Math.max(box.maxX - box.minX, 1), spanY = Math.max(box.maxY - box.minY, 1);
  const scale = Math.min((frame.right - frame.left - 2 * margin) / spanX, (frame.bottom - frame.top - 2 * margin) / spanY);
  const cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
  return {
    frame: frame, scale: scale,
    px: function (x) { return (frame.left + frame.right) / 2 + (x - cx) * scale; },
    py: function (y) { return (frame.top + frame.bottom) / 2 - (y - cy) * scale; }
  };
}

// The whole line faint, the stretch shown strong, the run-out dashed.
function drawPlanLine(g, state, fit) {
  const view = state.view, runs = state.data.planRuns, lineEnd = state.data.lineEnd;
  planPath(g, runs, fit.px, fit.py, -Infinity, Infinity);
  g.strokeStyle = COLOURS.plan;
  g.lineWidth = 2;
  g.stroke();
  planPath(g, runs, fit.px, fit.py, view.from, Math.min(view.to, lineEnd));
  g.strokeStyle = COLOURS.planShown;
  g.lineWidth = 3.2;
  g.lineJoin = 'round';
  g.stroke();
  if (view.to > lineEnd) {
    planPath(g, runs, fit.px, fit.py, Math.max(view.from, lineEnd), view.to);
    g.setLineDash([6, 4]);
    g.strokeStyle = COLOURS.planShown;
    g.lineWidth = 2;
    g.stroke();
    g.setLineDash([]);
  }
}

// The ends of the stretch and the stations, with their names: the chosen
// station's first, then the others, then the ends'.
function drawPlanNames(g, state, fit) {
  const view = state.view, data = state.data, frame = fit.frame, px = fit.px, py = fit.py;
  const label = planLabeller(g, frame);
  const ends = [];
  for (const metre of [view.from, view.to]) {
    const p = planPointAt(data.planRuns, metre);
    if (!p) continue;
    ends.push({ x: px(p.x), y: py(p.y), text: 'km ' + kilometreText(metre) });
    g.fillStyle = COLOURS.planShown;
    g.beginPath(); g.arc(px(p.x), py(p.y), 4, 0, 2 * Math.PI); g.fill();
  }
  const selected = state.selectedStation;
  const chosenFirst = data.stations.slice().sort(function (a, b) {
    return (b === selected) - (a === selected);
  });
  for (const s of chosenFirst) {
    const p = planPointAt(data.planRuns, s.metre);
    if (!p) continue;
    const x = px(p.x), y = py(p.y);
    if (x < frame.left || x > frame.right || y < frame.top || y > frame.bottom) continue;
    const chosen = s === selected;
    g.fillStyle = chosen ? COLOURS.selected : '#ffffff';
    g.strokeStyle = chosen ? COLOURS.selected : COLOURS.text;
    g.lineWidth = 1.5;
    g.beginPath(); g.arc(x, y, chosen ? 5.5 : 4, 0, 2 * Math.PI); g.fill(); g.stroke();
    state.hits.plan.push({ x: x, y: y, w: 7, h: 7, show: function () { return stationTip(s); } });
    label(s.name, x, y, chosen ? COLOURS.selected : COLOURS.text, chosen ? BOLD : FONT);
  }
  for (const e of ends) label(e.text, e.x, e.y, COLOURS.planShown, SMALL);
}

// A function that names a point of the plan: the name goes to the first of
// four places beside the point where it stays in the frame and covers no
// name placed before, or is left out.
function planLabeller(g, frame) {
  const labelled = [];
  return function (text, x, y, colour, font) {
    g.font = font;
    const w = g.measureText(text).width;
    const places = [[8, -6], [8, 15], [-8 - w, -6], [-8 - w, 15]];
    for (const [dx, dy] of places) {
      const spot = { x0: x + dx - 2, y0: y + dy - 12, x1: x + dx + w + 2, y1: y + dy + 3 };
      if (spot.x0 < frame.left || spot.x1 > frame.right || spot.y0 < frame.top || spot.y1 > frame.bottom) continue;
      if (labelled.some(function (o) { return spot.x0 < o.x1 && o.x0 < spot.x1 && spot.y0 < o.y1 && o.y0 < spot.y1; })) continue;
      labelled.push(spot);
      haloText(g, text, x + dx, y + dy, colour, font);
      return;
    }
  };
}

// The whole line in the corner, with the stretch shown on it, unless the
// stretch is most of the line.
function drawOverview(g, state, frame) {
  const view = state.view, data = state.data, planBox = data.planBox;
  if (view.to - view.from >= 0.9 * data.wholeEnd) return;
  const w = 190, h = 150;
  const x0 = frame.right - w - 10, y0 = frame.top + 10;
  const spanX = Math.max(planBox.maxX - planBox.minX, 1), spanY = Math.max(planBox.maxY - planBox.minY, 1);
  const scale = Math.min((w - 20) / spanX, (h - 20) / spanY);
  const cx = (planBox.minX + planBox.maxX) / 2, cy = (planBox.minY + planBox.maxY) / 2;
  const px = function (x) { return x0 + w / 2 + (x - cx) * scale; };
  const py = function (y) { return y0 + h / 2 - (y - cy) * scale; };
  g.save();
  g.fillStyle = 'rgba(255, 255, 255, 0.94)';
  g.strokeStyle = COLOURS.axis;
  g.fillRect(x0, y0, w, h);
  g.strokeRect(x0 + 0.5, y0 + 0.5, w - 1, h - 1);
  planPath(g, data.planRuns, px, py, -Infinity, Infinity);
  g.strokeStyle = '#8d99a6';
  g.lineWidth = 1.2;
  g.stroke();
  planPath(g, data.planRuns, px, py, view.from, view.to);
  g.strokeStyle = COLOURS.warn;
  g.lineWidth = 3;
  g.stroke();
  const p = planPointAt(data.planRuns, view.from);
  if (p) { g.fillStyle = COLOURS.warn; g.beginPath(); g.arc(px(p.x), py(p.y), 2.5, 0, 2 * Math.PI); g.fill(); }
  g.fillStyle = COLOURS.muted;
  g.font = SMALL;
  g.fillText('whole line', x0 + 6, y0 + h - 6);
  g.restore();
}

// The plan's path from one metre to another, leaving out points that
// fall on the pixel of the one before.
function planPath(g, planRuns, px, py, from, to) {
  g.beginPath();
  for (const r of planRuns) {
    const n = r.m.length;
    if (n === 0 || r.m[n - 1] < from || r.m[0] > to) continue;
    let i = Math.max(0, lastAtOrBefore(r.m, from));
    let started = false, lastX = 0, lastY = 0;
    const start = planPointAt(planRuns, Math.max(from, r.m[0]));
    if (start) { g.moveTo(px(start.x), py(start.y)); started = true; lastX = px(start.x); lastY = py(start.y); }
    for (; i < n && r.m[i] <= to; ++i) {
      if (r.m[i] < from) continue;
      const x = px(r.x[i]), y = py(r.y[i]);
      if (!started) { g.moveTo(x, y); started = true; }
      else if (Math.abs(x - lastX) + Math.abs(y - lastY) >= 0.8) g.lineTo(x, y);
      else continue;
      lastX = x; lastY = y;
    }
    const end = planPointAt(planRuns, Math.min(to, r.m[n - 1]));
    if (end && started) g.lineTo(px(end.x), py(end.y));
  }
}
