// The profile: the gradient (left scale) and the speed limit (right scale)
// along the stretch shown, the mountain spans and the run-out beyond the end
// of the line shaded, the stations' names above, and under the graph a lane
// for each group of elements with a marker at each; and the legend of the
// kinds under the canvas.

function drawProfile(state) {
  const canvas = document.getElementById('profile');
  const laneHeight = 19;
  const geo = { labelsTop: 14, graphTop: 50, graphBottom: 250, laneHeight: laneHeight };
  geo.lanesTop = geo.graphBottom + 12;
  geo.lanesBottom = geo.lanesTop + state.data.usedLanes.length * laneHeight;
  canvas.dataset.height = geo.lanesBottom + 26;
  const c = prepare(canvas);
  state.geometry.profile = geo;
  state.hits.profile = [];
  const g = c.g, width = c.width, right = width - RIGHT;
  drawProfileShades(g, state, width, geo);
  kilometreAxis(g, state.view, width, geo.graphTop, geo.lanesBottom, true);
  const scales = profileScales(state, geo);
  drawProfileScales(g, width, geo, scales);
  drawRunningLines(g, state, width, geo, scales);
  drawProfileStations(g, state, width, geo);
  const marks = drawLanes(g, state, width, geo);
  g.strokeStyle = COLOURS.axis;
  g.strokeRect(LEFT + 0.5, geo.graphTop + 0.5, right - LEFT - 1, geo.graphBottom - geo.graphTop);
  if (state.data.usedLanes.length > 0) {
    g.strokeRect(LEFT + 0.5, geo.lanesTop + 0.5, right - LEFT - 1, geo.lanesBottom - geo.lanesTop);
  }
  // What was drawn where, in CSS pixels, for a check in a headless browser:
  // the stretch, the frame of the graph, the gradient's greatest and least
  // value shown and their y, and the markers drawn in each lane.
  const shown = scales.gShown;
  canvas.dataset.drawn = JSON.stringify({
    km: document.documentElement.getAttribute('data-visible-km'), graph: [geo.graphTop, geo.graphBottom], gradient: [shown.max, scales.yG(shown.max), shown.min, scales.yG(shown.min)],
    axis: [scales.gMin, scales.gMax], marks: marks
  });
}

// The shades: mountain spans, and the route beyond the end of the line.
function drawProfileShades(g, state, width, geo) {
  const view = state.view, right = width - RIGHT;
  const top = geo.graphTop, bottom = geo.graphBottom;
  g.save();
  g.beginPath();
  g.rect(LEFT, top, right - LEFT, geo.lanesBottom - top);
  g.clip();
  g.fillStyle = COLOURS.mountain;
  for (const s of state.data.mountains) {
    if (s.to < view.from || s.from > view.to) continue;
    const x0 = xOf(view, s.from, width), x1 = xOf(view, s.to, width);
    g.fillRect(x0, top, Math.max(1, x1 - x0), bottom - top);
  }
  if (state.data.lineEnd < view.to) {
    const x0 = Math.max(LEFT, xOf(view, state.data.lineEnd, width));
    g.fillStyle = COLOURS.runOut;
    g.fillRect(x0, top, right - x0, geo.lanesBottom - top);
  }
  g.restore();
}

// The scales, from what is shown: the gradient's round steps from below
// its least to above its greatest value, the speed's from 0 to above its
// greatest; and the y of a value on each.
function profileScales(state, geo) {
  const top = geo.graphTop, bottom = geo.graphBottom;
  let gMin = 0, gMax = 0, vMax = 0;
  forRunsInView(state.view, state.data.gradient, function (v) { gMin = Math.min(gMin, v); gMax = Math.max(gMax, v); });
  forRunsInView(state.view, state.data.speed, function (v) { vMax = Math.max(vMax, v); });
  const shown = { min: gMin, max: gMax };
  const gStep = roundStep(Math.max(gMax - gMin, 4), 5);
  // A step of room beyond the greatest and the least value, so that no
  // line lies along the frame; none below a least value of 0.
  gMin = gMin < 0 ? (Math.ceil(gMin / gStep) - 1) * gStep : 0;
  gMax = (Math.floor(gMax / gStep) + 1) * gStep;
  if (gMax - gMin < gStep * 2) gMax = gMin + gStep * 2;
  const vStep = roundStep(Math.max(vMax, 40), 5);
  vMax = Math.ceil(Math.max(vMax, 1) / vStep) * vStep + (vMax % vStep === 0 ? vStep : 0);
  const inner = 8;
  return {
    gMin: gMin, gMax: gMax, gStep: gStep, vMax: vMax, vStep: vStep, gShown: shown,
    yG: function (v) { return bottom - inner - (v - gMin) / (gMax - gMin) * (bottom - top - 2 * inner); },
    yV: function (v) { return bottom - inner - v / vMax * (bottom - top - 2 * inner); }
  };
}

// The gradient's grid and labels on the left, the speed's on the right.
function drawProfileScales(g, width, geo, s) {
  const right = width - RIGHT, top = geo.graphTop;
  g.save();
  g.font = SMALL;
  g.textAlign = 'right';
  g.fillStyle = COLOURS.gradient;
  for (let v = s.gMin; v <= s.gMax + 1e-9; v += s.gStep) {
    const y = Math.round(s.yG(v)) + 0.5;
    g.strokeStyle = v === 0 ? '#b9c6d3' : COLOURS.grid;
    g.beginPath(); g.moveTo(LEFT, y); g.lineTo(right, y); g.stroke();
    g.fillText(decimalText(v, decimalsOf(s.gStep)), LEFT - 6, y + 4);
  }
  g.textAlign = 'left';
  g.fillStyle = COLOURS.speed;
  for (let v = 0; v <= s.vMax + 1e-9; v += s.vStep) g.fillText(String(v), right + 6, Math.round(s.yV(v)) + 4);
  g.font = BOLD;
  g.textAlign = 'right';
  g.fillStyle = COLOURS.gradient;
  g.fillText(word('gradient_axis'), LEFT - 6, top - 6);
  g.textAlign = 'left';
  g.fillStyle = COLOURS.speed;
  g.fillText('km/h', right + 6, top - 6);
  g.restore();
}

// The two lines, as steps; where a line changes more often than every few
// pixels, as the band between its least and greatest value in each column
// of pixels.
function drawRunningLines(g, state, width, geo, s) {
  const view = state.view, data = state.data, right = width - RIGHT;
  g.save();
  g.beginPath();
  g.rect(LEFT, geo.graphTop, right - LEFT, geo.graphBottom - geo.graphTop);
  g.clip();
  const dense = function (runs) { return runsInView(view, runs) * 3 > right - LEFT; };
  if (dense(data.gradient)) {
    band(g, state, data.gradient, width, s.yG, COLOURS.gradient, 'rgba(31, 95, 168, 0.45)');
  } else {
    g.beginPath();
    stepPath(g, view, data.gradient, width, s.yG);
    g.lineTo(right, s.yG(0));
    g.lineTo(LEFT, s.yG(0));
    g.closePath();
    g.fillStyle = COLOURS.gradientFill;
    g.fill();
    g.beginPath();
    stepPath(g, view, data.gradient, width, s.yG);
    g.strokeStyle = COLOURS.gradient;
    g.lineWidth = 1.6;
    g.stroke();
  }
  if (dense(data.speed)) {
    band(g, state, data.speed, width, s.yV, COLOURS.speed, 'rgba(214, 39, 40, 0.40)');
  } else {
    g.beginPath();
    stepPath(g, view, data.speed, width, s.yV);
    g.strokeStyle = COLOURS.speed;
    g.lineWidth = 2.2;
    g.stroke();
  }
  g.restore();
}

// Stations: a dashed line through the plot and the name above it, where
// it fits; the chosen station stands out.
function drawProfileStations(g, state, width, geo) {
  const view = state.view, chosen = state.selectedStation;
  g.save();
  g.font = FONT;
  g.textAlign = 'center';
  const shown = state.data.stations.filter(function (s) { return s.metre >= view.from && s.metre <= view.to; });
  for (const s of shown) {
    const x = Math.round(xOf(view, s.metre, width)) + 0.5;
    g.strokeStyle = s === chosen ? COLOURS.selected : COLOURS.station;
    g.lineWidth = s === chosen ? 2 : 1;
    g.setLineDash([4, 3]);
    g.beginPath(); g.moveTo(x, geo.labelsTop + 22); g.lineTo(x, geo.graphBottom); g.stroke();
  }
  g.setLineDash([]);
  const items = shown.map(function (s) { return { x: xOf(view, s.metre, width), text: s.name, station: s }; });
  for (const p of placeLabels(g, items, 2, geo.labelsTop, 15, width)) {
    g.fillStyle = p.item.station === chosen ? COLOURS.selected : COLOURS.text;
    g.font = p.item.station === chosen ? BOLD : FONT;
    g.fillText(p.item.text, p.x, p.y + 4);
    state.hits.profile.push({ x: p.x, y: p.y, w: p.width / 2 + 2, h: 8, show: function () { return stationTip(p.item.station); } });
  }
  g.restore();
}

// Markers nearer than this to the last one drawn in their lane are left
// out, so that a lane of many elements shows separate marks at any zoom;
// the hover still finds every element.
const MARK_GAP = 9;

// The lanes of elements, each named on the left, with a marker for each
// element of the stretch, thinned to MARK_GAP; returns the number of
// markers drawn in each lane.
function drawLanes(g, state, width, geo) {
  const view = state.view, data = state.data, right = width - RIGHT;
  const counts = {};
  g.save();
  data.usedLanes.forEach(function (lane, row) {
    const y = geo.lanesTop + row * geo.laneHeight + geo.laneHeight / 2;
    const under = Math.round(y + geo.laneHeight / 2) + 0.5;
    g.strokeStyle = COLOURS.grid;
    g.beginPath(); g.moveTo(LEFT, under); g.lineTo(right, under); g.stroke();
    g.font = SMALL;
    g.textAlign = 'right';
    g.fillStyle = LANE_COLOURS[lane] || COLOURS.muted;
    g.fillText(data.laneNames[lane], LEFT - 8, y + 4);
    const list = data.lanes[lane];
    let lastX = -Infinity;
    for (let i = Math.max(0, lowerBound(list, view.from - (view.to - view.from) * 0.01)); i < list.length; ++i) {
      const e = list[i];
      if (e.metre > view.to) break;
      const x = xOf(view, e.metre, width);
      if (x - lastX >= MARK_GAP) {
        marker(g, e.kind.symbol, x, y, LANE_COLOURS[lane] || COLOURS.muted);
        lastX = x;
        counts[data.laneNames[lane]] = (counts[data.laneNames[lane]] || 0) + 1;
      }
    }
  });
  g.restore();
  return counts;
}

function forRunsInView(view, runs, f) {
  const first = Math.max(0, lastAtOrBefore(runs.at, view.from));
  for (let i = first; i < runs.at.length && runs.at[i] <= view.to; ++i) f(runs.value[i]);
}

function runsInView(view, runs) {
  const first = Math.max(0, lastAtOrBefore(runs.at, view.from));
  const last = lastAtOrBefore(runs.at, view.to);
  return Math.max(0, last - first + 1);
}

// A running value as steps across the plot: a path from the left edge.
function stepPath(g, view, runs, width, yOf) {
  const first = Math.max(0, lastAtOrBefore(runs.at, view.from));
  if (runs.at.length === 0) return;
  const right = width - RIGHT;
  let lastX = LEFT, lastY = yOf(runs.value[first]);
  g.moveTo(LEFT, lastY);
  for (let i = first + 1; i < runs.at.length && runs.at[i] <= view.to; ++i) {
    const x = xOf(view, runs.at[i], width), y = yOf(runs.value[i]);
    g.lineTo(x, lastY);
    g.lineTo(x, y);
    lastX = x;
    lastY = y;
  }
  if (lastX < right) g.lineTo(right, lastY);
}

// A running value as a band: in each column of pixels, from its least to
// its greatest value there.
function band(g, state, runs, width, yOf, line, fill) {
  const view = state.view, right = width - RIGHT;
  const columns = Math.max(1, Math.ceil(right - LEFT));
  const low = new Float64Array(columns).fill(Infinity);
  const high = new Float64Array(columns).fill(-Infinity);
  const first = Math.max(0, lastAtOrBefore(runs.at, view.from));
  for (let i = first; i < runs.at.length && runs.at[i] <= view.to; ++i) {
    const end = i + 1 < runs.at.length ? runs.at[i + 1] : state.data.routeEnd;
    const c0 = Math.max(0, Math.floor(xOf(view, Math.max(runs.at[i], view.from), width) - LEFT));
    const c1 = Math.min(columns - 1, Math.floor(xOf(view, Math.min(end, view.to), width) - LEFT));
    for (let c = c0; c <= c1; ++c) {
      if (runs.value[i] < low[c]) low[c] = runs.value[i];
      if (runs.value[i] > high[c]) high[c] = runs.value[i];
    }
  }
  g.beginPath();
  let started = false;
  for (let c = 0; c < columns; ++c) {
    if (!isFinite(high[c])) continue;
    const y = yOf(high[c]) - 0.75;
    if (!started) { g.moveTo(LEFT + c, y); started = true; } else g.lineTo(LEFT + c, y);
    g.lineTo(LEFT + c + 1, y);
  }
  for (let c = columns - 1; c >= 0; --c) {
    if (!isFinite(low[c])) continue;
    const y = yOf(low[c]) + 0.75;
    g.lineTo(LEFT + c + 1, y);
    g.lineTo(LEFT + c, y);
  }
  g.closePath();
  g.fillStyle = fill;
  g.fill();
  g.strokeStyle = line;
  g.lineWidth = 1;
  g.stroke();
}

// The marker of a kind, centred at (x, y).
function marker(g, symbol, x, y, colour) {
  g.save();
  g.fillStyle = colour;
  g.strokeStyle = colour;
  g.lineWidth = 1.4;
  g.beginPath();
  switch (symbol) {
    case 1: // a mast with a lamp
      g.moveTo(x, y + 6); g.lineTo(x, y - 2); g.stroke();
      g.beginPath(); g.arc(x, y - 3.5, 3, 0, 2 * Math.PI); g.fill();
      break;
    case 2: g.rect(x - 4, y - 4, 8, 8); g.fill(); break;
    case 3: g.moveTo(x, y - 5); g.lineTo(x + 5, y); g.lineTo(x, y + 5); g.lineTo(x - 5, y); g.closePath(); g.fill(); break;
    case 4: g.rect(x - 1.5, y - 6, 3, 12); g.fill(); break;
    case 5: g.moveTo(x, y - 5); g.lineTo(x + 5, y + 4); g.lineTo(x - 5, y + 4); g.closePath(); g.fill(); break;
    case 6: g.moveTo(x + 5, y); g.lineTo(x - 4, y - 5); g.lineTo(x - 4, y + 5); g.closePath(); g.fill(); break;
    case 7: g.moveTo(x - 5, y); g.lineTo(x + 4, y - 5); g.lineTo(x + 4, y + 5); g.closePath(); g.fill(); break;
    case 8: g.arc(x, y, 3.5, 0, 2 * Math.PI); g.fill(); break;
    case 9: g.arc(x, y, 3.5, 0, 2 * Math.PI); g.stroke(); break;
    default: g.moveTo(x - 3.5, y - 3.5); g.lineTo(x + 3.5, y + 3.5); g.moveTo(x + 3.5, y - 3.5); g.lineTo(x - 3.5, y + 3.5); g.stroke();
  }
  g.restore();
}

// The legend under the profile: each kind with its marker, the two lines
// and the two shades.
function drawKindsLegend(data) {
  const legend = document.getElementById('kinds');
  for (const k of data.kinds) {
    if (data.lanes[k.lane - 1].length === 0 && k.lane === data.otherLane) continue;
    const sample = document.createElement('canvas');
    const ratio = window.devicePixelRatio || 1;
    sample.width = 16 * ratio;
    sample.height = 16 * ratio;
    const g = sample.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    marker(g, k.symbol, 8, 8, LANE_COLOURS[k.lane - 1] || COLOURS.muted);
    legend.appendChild(legendEntry(sample, k.title));
  }
  for (const [colour, text] of [[COLOURS.gradient, word('gradient_legend')], [COLOURS.speed, word('speed_legend')]]) {
    const line = document.createElement('i');
    line.className = 'swatch line';
    line.style.borderColor = colour;
    legend.appendChild(legendEntry(line, text));
  }
  for (const [colour, text] of [[COLOURS.mountain, word('mountain_legend')], [COLOURS.runOut, word('beyond_line_end')]]) {
    const box = document.createElement('i');
    box.className = 'swatch';
    box.style.background = colour;
    legend.appendChild(legendEntry(box, text));
  }
}

function legendEntry(sample, text) {
  const span = document.createElement('span');
  span.appendChild(sample);
  span.appendChild(document.createTextNode(text));
  return span;
}
