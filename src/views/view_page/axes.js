// What the three drawings share: their colours and fonts, a canvas made
// ready to draw on, the stretch of the line shown (state.view, in metres)
// and the scale of kilometres across the profile and the timetable graph,
// round steps for the scales, and the placing of labels (labelSpace).

const COLOURS = {
  gradient: '#1f5fa8', gradientFill: 'rgba(31, 95, 168, 0.10)', speed: '#d62728',
  mountain: 'rgba(160, 82, 45, 0.12)', runOut: 'rgba(120, 120, 120, 0.13)', grid: '#e6eaee',
  axis: '#9aa5b1', text: '#1d2329', muted: '#5d6b78', station: '#6b7580', selected: '#e07b00',
  scheduled: '#1d2329', fastest: '#1a8a4a', tooFast: 'rgba(214, 39, 40, 0.13)', warn: '#c62828',
  plan: '#c4cbd3', planShown: '#1f5fa8'
};
const LANE_COLOURS = ['#1b7f3b', '#d62728', '#7b4fa0', '#1d2329', '#e07b00', '#4f6272', '#8a8f96'];
const FONT = '12px system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif';
const BOLD = '600 12px system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif';
const SMALL = '11px system-ui, -apple-system, "Segoe UI", Roboto, Arial, sans-serif';

// The profile and the timetable graph share the horizontal scale: the
// stretch shown runs from LEFT to the canvas's width less RIGHT.
const LEFT = 112, RIGHT = 60;

// Sizes a canvas to its width on the page and its data-height, in pixels
// of the screen, and gives its context in CSS pixels.
function prepare(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth || 800;
  const height = Number(canvas.dataset.height);
  canvas.width = Math.round(width * ratio);
  canvas.height = Math.round(height * ratio);
  canvas.style.height = height + 'px';
  const g = canvas.getContext('2d');
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  g.font = FONT;
  return { g: g, width: width, height: height };
}

// Shows the stretch from one metre to another: no shorter than the
// shortest span and no longer than the route, and within it. The document
// keeps it in the attribute data-visible-km, where a check reads it.
function setView(state, from, to) {
  const data = state.data;
  let span = Math.max(data.minimumSpan, Math.min(to - from, data.routeEnd));
  if (!(span > 0)) span = data.routeEnd;
  from = Math.max(0, Math.min(from, data.routeEnd - span));
  state.view.from = from;
  state.view.to = from + span;
  document.documentElement.setAttribute('data-visible-km',
    (state.view.from / 1000).toFixed(3) + '-' + (state.view.to / 1000).toFixed(3));
  document.getElementById('range').textContent = 'km ' + kilometreText(state.view.from) +
    ' \u2013 ' + kilometreText(state.view.to) + '  (' + kmSpanText(span) + ')';
  state.requestDraw();
}

// A length in kilometres, to a precision that suits it.
function kmSpanText(metres) {
  return decimalText(metres / 1000, metres >= 10000 ? 0 : metres >= 1000 ? 1 : 2) + ' km';
}

// The x of a metre on a canvas of a width, and back.
function xOf(view, metre, width) {
  return LEFT + (metre - view.from) / (view.to - view.from) * (width - LEFT - RIGHT);
}
function metreOf(view, x, width) {
  return view.from + (x - LEFT) / (width - LEFT - RIGHT) * (view.to - view.from);
}

// A round step (1, 2 or 5 times a power of ten) near span / parts.
function roundStep(span, parts) {
  const raw = span / parts;
  if (!(raw > 0)) return 1;
  const magnitude = Math.pow(10, Math.floor(Math.log10(raw)));
  const r = raw / magnitude;
  return (r <= 1 ? 1 : r <= 2 ? 2 : r <= 5 ? 5 : 10) * magnitude;
}
function decimalsOf(step) {
  return step >= 1 ? 0 : Math.min(6, Math.ceil(-Math.log10(step) - 1e-9));
}

// The kilometre axis under a plot area, with its vertical grid.
function kilometreAxis(g, view, width, top, bottom, withLabels) {
  const stepKm = roundStep((view.to - view.from) / 1000, Math.max(2, (width - LEFT - RIGHT) / 95));
  const digits = decimalsOf(stepKm);
  g.save();
  g.strokeStyle = COLOURS.grid;
  g.fillStyle = COLOURS.muted;
  g.font = SMALL;
  g.textAlign = 'center';
  for (let km = Math.ceil(view.from / 1000 / stepKm) * stepKm; km * 1000 <= view.to + 1e-6; km += stepKm) {
    const x = Math.round(xOf(view, km * 1000, width)) + 0.5;
    g.beginPath();
    g.moveTo(x, top);
    g.lineTo(x, bottom);
    g.stroke();
    if (withLabels) g.fillText(decimalText(km, digits), x, bottom + 14);
  }
  if (withLabels) {
    g.textAlign = 'right';
    g.fillText('km', LEFT - 26, bottom + 14);
  }
  g.restore();
}

// Where labels go so that none covers another, by the plot's rule
// (views/plot/label_placement.h): a label takes the first of its places
// that lies within the frame and overlaps no box taken before it, a label
// placed or a mark reserved, and is left out when none is free. Boxes are
// {x0, y0, x1, y1}; two that only touch do not overlap. place() gives the
// index of the place taken, or -1.
function labelSpace(frame) {
  const taken = [];
  const overlaps = function (a, b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  const isFree = function (b) {
    if (b.x0 < frame.x0 || b.x1 > frame.x1 || b.y0 < frame.y0 || b.y1 > frame.y1) return false;
    return !taken.some(function (o) { return overlaps(b, o); });
  };
  return {
    taken: taken,
    reserve: function (box) { taken.push(box); },
    place: function (places) {
      for (let i = 0; i < places.length; ++i) {
        if (isFree(places[i])) { taken.push(places[i]); return i; }
      }
      return -1;
    }
  };
}

// The box a line of text covers from its baseline at (x, y), set from x
// leftwards (-1), centred (0) or rightwards (1), with its halo.
function textBox(x, y, width, align, size) {
  const x0 = align < 0 ? x - width : align === 0 ? x - width / 2 : x;
  return { x0: x0 - 2, y0: y - size - 1, x1: x0 + width + 2, y1: y + size * 0.3 + 1 };
}

// Labels in rows above a plot, each in the first row where it covers no
// label before it by less than 6 px; a label that fits in no row is left
// out (zooming in makes room).
function placeLabels(g, items, rows, rowTop, rowHeight, width) {
  const space = labelSpace({ x0: 0, y0: -Infinity, x1: width, y1: Infinity });
  const placed = [];
  for (const item of items) {
    const w = g.measureText(item.text).width;
    const x = Math.min(Math.max(item.x, LEFT + w / 2), width - RIGHT + 40 - w / 2);
    const places = [];
    for (let r = 0; r < rows; ++r) {
      const y = rowTop + r * rowHeight;
      places.push({ x0: x - w / 2 - 3, y0: y - 5, x1: x + w / 2 + 3, y1: y + 5 });
    }
    const row = space.place(places);
    if (row >= 0) placed.push({ item: item, x: x, y: rowTop + row * rowHeight, width: w });
  }
  return placed;
}

// A text with a white halo, readable over the lines it crosses.
function haloText(g, text, x, y, colour, font) {
  g.save();
  g.font = font;
  g.lineWidth = 4;
  g.lineJoin = 'round';
  g.strokeStyle = 'rgba(255, 255, 255, 0.92)';
  g.strokeText(text, x, y);
  g.fillStyle = colour;
  g.fillText(text, x, y);
  g.restore();
}
