// The plan of the line: the stretch shown fitted to the canvas at one scale
// for both axes (+y up), drawn strong over the faint rest of the line, the
// run-out beyond the end of the line dashed, the stations and the ends of
// the stretch named where a name finds room (labelSpace), a scale bar, and
// the whole line in the corner.

function drawPlan(state) {
  const canvas = document.getElementById('plan');
  const note = document.getElementById('plan-note');
  const data = state.data;
  if (data.planRuns.length === 0) {
    note.hidden = false;
    note.textContent = data.planNote || word('plan_no_points');
    canvas.hidden = true;
    return;
  }
  canvas.dataset.height = planHeight(data, canvas.clientWidth || 800);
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
  const space = labelSpace({ x0: frame.left, y0: frame.top, x1: frame.right, y1: frame.bottom });
  const overview = overviewShown(state) ? overviewBox(frame) : null;
  if (overview) space.reserve(overview);
  const scaleBar = drawScaleBar(g, fit);
  space.reserve(scaleBar);
  const drawn = drawPlanNames(g, state, fit, space);
  g.restore();
  g.strokeStyle = COLOURS.axis;
  g.strokeRect(frame.left + 0.5, frame.top + 0.5, frame.right - frame.left - 1, frame.bottom - frame.top - 1);
  if (overview) drawOverview(g, state, overview);
  // What was drawn where, in CSS pixels, for a check in a headless browser.
  const box = function (b) { return [b.x0, b.y0, b.x1, b.y1].map(function (v) { return Math.round(v * 10) / 10; }); };
  canvas.dataset.drawn = JSON.stringify({
    frame: box({ x0: frame.left, y0: frame.top, x1: frame.right, y1: frame.bottom }),
    extent: box(fit.extent), labels: drawn.labels.map(box), dots: drawn.dots.map(box)
  });
}

// The margins between the plan and its frame: room for the names beside
// the line, and a little above and below it.
const PLAN_MARGIN_X = 64, PLAN_MARGIN_Y = 40;

// The height of the plan's canvas: the whole line's shape at the width of
// the page, between 340 and 620 px. It depends on the width alone, so that
// the page below does not move as the view zooms.
function planHeight(data, width) {
  const box = data.planBox;
  const spanX = Math.max(box.maxX - box.minX, 1), spanY = Math.max(box.maxY - box.minY, 1);
  const inner = Math.max(width - 20 - 2 * PLAN_MARGIN_X, 100);
  return Math.round(Math.min(620, Math.max(340, inner * spanY / spanX + 20 + 2 * PLAN_MARGIN_Y)));
}

// Whether the whole line is shown in the corner: unless the stretch is
// most of the line.
function overviewShown(state) {
  return state.view.to - state.view.from < 0.9 * state.data.wholeEnd;
}

// The main view fits the stretch shown, with a margin, at one scale for
// both axes: its frame on the canvas, its scale, the box of the stretch on
// the canvas (extent), and the x and y on the canvas of a point of the
// plan. Without the whole line in the corner the frame fits the plan, so
// that no side of it is left empty.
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
  let frame = { left: 10, top: 10, right: width - 10, bottom: height - 10 };
  const spanX = Math.max(box.maxX - box.minX, 1), spanY = Math.max(box.maxY - box.minY, 1);
  const scale = Math.min((frame.right - frame.left - 2 * PLAN_MARGIN_X) / spanX,
    (frame.bottom - frame.top - 2 * PLAN_MARGIN_Y) / spanY);
  const cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
  const mx = (frame.left + frame.right) / 2, my = (frame.top + frame.bottom) / 2;
  if (!overviewShown(state)) {
    const hw = (box.maxX - box.minX) * scale / 2 + PLAN_MARGIN_X, hh = (box.maxY - box.minY) * scale / 2 + PLAN_MARGIN_Y;
    frame = {
      left: Math.max(frame.left, Math.floor(mx - hw)), right: Math.min(frame.right, Math.ceil(mx + hw)),
      top: Math.max(frame.top, Math.floor(my - hh)), bottom: Math.min(frame.bottom, Math.ceil(my + hh))
    };
  }
  const px = function (x) { return mx + (x - cx) * scale; };
  const py = function (y) { return my - (y - cy) * scale; };
  return {
    frame: frame, scale: scale, px: px, py: py,
    extent: { x0: px(box.minX), y0: py(box.maxY), x1: px(box.maxX), y1: py(box.minY) }
  };
}

// A scale bar in the frame's lower left corner; returns the box it covers.
function drawScaleBar(g, fit) {
  const frame = fit.frame;
  const barMetres = roundStep(120 / fit.scale, 1);
  const barPixels = barMetres * fit.scale;
  const text = barMetres >= 1000 ? barMetres / 1000 + ' km' : barMetres + ' m';
  g.fillStyle = COLOURS.text;
  g.fillRect(frame.left + 16, frame.bottom - 18, barPixels, 3);
  haloText(g, text, frame.left + 16, frame.bottom - 24, COLOURS.text, SMALL);
  g.font = SMALL;
  const w = Math.max(barPixels, g.measureText(text).width);
  return { x0: frame.left + 14, y0: frame.bottom - 37, x1: frame.left + 18 + w, y1: frame.bottom - 13 };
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

// The ends of the stretch and the stations, with their names: every dot
// first, kept free of names, then the chosen station's name, then the
// others', then the ends'. A name that finds no free place is left out;
// its station keeps its tooltip. Returns the boxes of the names and dots.
function drawPlanNames(g, state, fit, space) {
  const view = state.view, data = state.data, frame = fit.frame, px = fit.px, py = fit.py;
  const dots = [], names = [];
  const dot = function (x, y, r, fill, stroke) {
    g.fillStyle = fill;
    g.beginPath(); g.arc(x, y, r, 0, 2 * Math.PI); g.fill();
    if (stroke) { g.strokeStyle = stroke; g.lineWidth = 1.5; g.stroke(); }
    const box = { x0: x - r - 1, y0: y - r - 1, x1: x + r + 1, y1: y + r + 1 };
    space.reserve(box);
    dots.push(box);
  };
  for (const metre of [view.from, view.to]) {
    const p = planPointAt(data.planRuns, metre);
    if (!p) continue;
    dot(px(p.x), py(p.y), 4, COLOURS.planShown, null);
    names.push({ x: px(p.x), y: py(p.y), text: 'km ' + kilometreText(metre), colour: COLOURS.planShown, font: SMALL, order: 2 });
  }
  const selected = state.selectedStation;
  for (const s of data.stations) {
    const p = planPointAt(data.planRuns, s.metre);
    if (!p) continue;
    const x = px(p.x), y = py(p.y);
    if (x < frame.left || x > frame.right || y < frame.top || y > frame.bottom) continue;
    const chosen = s === selected;
    dot(x, y, chosen ? 5.5 : 4, chosen ? COLOURS.selected : '#ffffff', chosen ? COLOURS.selected : COLOURS.text);
    state.hits.plan.push({ x: x, y: y, w: 7, h: 7, show: function () { return stationTip(s); } });
    names.push({ x: x, y: y, text: s.name, colour: chosen ? COLOURS.selected : COLOURS.text, font: chosen ? BOLD : FONT, order: chosen ? 0 : 1 });
  }
  names.sort(function (a, b) { return a.order - b.order; });
  const labels = [];
  for (const n of names) {
    const box = planName(g, space, n);
    if (box) labels.push(box);
  }
  return { labels: labels, dots: dots };
}

// Names a point of the plan at the first free one of eight places beside
// it, near then farther; returns the box taken, or null.
function planName(g, space, n) {
  g.font = n.font;
  const w = g.measureText(n.text).width, size = n.font === SMALL ? 11 : 12;
  const places = [[9, -6, 1], [9, 15, 1], [-9, -6, -1], [-9, 15, -1],
    [0, -12, 0], [0, 23, 0], [16, 4, 1], [-16, 4, -1]];
  const boxes = places.map(function (p) { return textBox(n.x + p[0], n.y + p[1], w, p[2], size); });
  const i = space.place(boxes);
  if (i < 0) return null;
  g.textAlign = places[i][2] < 0 ? 'right' : places[i][2] === 0 ? 'center' : 'left';
  haloText(g, n.text, n.x + places[i][0], n.y + places[i][1], n.colour, n.font);
  g.textAlign = 'left';
  return boxes[i];
}

// The whole line in the corner (its box), with the stretch shown on it.
function overviewBox(frame) {
  return { x0: frame.right - 200, y0: frame.top + 10, x1: frame.right - 10, y1: frame.top + 160 };
}
function drawOverview(g, state, box) {
  const view = state.view, data = state.data, planBox = data.planBox;
  const w = box.x1 - box.x0, h = box.y1 - box.y0;
  const x0 = box.x0, y0 = box.y0;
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
  g.fillText(word('plan_overview'), x0 + 6, y0 + h - 6);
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
