// The tooltip: what the pointer is over on each canvas, found from the hit
// boxes of the last drawing (state.hits) or from the scales, and shown in
// the element #tooltip beside the pointer. Every text goes in as
// textContent.

// The box of a tooltip: a title, where it is, a warning, and rows of
// [name, value].
function tip(title, where, rows, warning) {
  const box = document.createDocumentFragment();
  box.appendChild(textBlock('title', title));
  if (where) box.appendChild(textBlock('where', where));
  if (warning) box.appendChild(textBlock('warn', warning));
  if (rows && rows.length > 0) {
    // A long list of values two pairs to a row, so that the box stays low.
    const table = document.createElement('table');
    const perRow = rows.length > 6 ? 2 : 1;
    for (let i = 0; i < rows.length; i += perRow) {
      const tr = document.createElement('tr');
      for (const row of rows.slice(i, i + perRow)) {
        for (const cell of row) {
          const td = document.createElement('td');
          td.textContent = cell;
          tr.appendChild(td);
        }
      }
      table.appendChild(tr);
    }
    box.appendChild(table);
  }
  return box;
}

function textBlock(className, text) {
  const block = document.createElement('div');
  block.className = className;
  block.textContent = text;
  return block;
}

// The values of the cell at a metre, in the words of `dump`.
function runningRows(data, metre) {
  const rows = [];
  const v = valueAt(data.speed, metre), gr = valueAt(data.gradient, metre), ad = valueAt(data.adhesion, metre);
  if (v !== null) rows.push([word('speed_row'), v + ' km/h']);
  if (gr !== null) rows.push([word('gradient_row'), gr + ' \u2030']);
  if (ad !== null) rows.push(['aderenza', String(ad)]);
  return rows;
}
function elementTip(data, e) {
  const rows = e.values.map(function (p) { return [p[0], p[1]]; });
  return tip(e.kind.title, word('element_place', e.km, e.cell, e.kind.name),
    rows.concat(runningRows(data, e.cell * data.cellLength)));
}
function stationTip(s) {
  const rows = [['km', s.km]];
  if (s.time) rows.push([word('time_row'), s.time]);
  return tip(s.name, word('station_tip'), rows);
}
function stopTip(s) {
  return tip(s.name, 'km ' + s.km + ' \u00b7 ' + s.clock, []);
}
function stretchTip(st) {
  const box = tip(st.from.name + ' \u2192 ' + st.to.name,
    'km ' + st.from.km + ' \u2013 ' + st.to.km + ' \u00b7 ' + st.from.clock + ' \u2013 ' + st.to.clock,
    [], st.tooFast ? word('stretch_too_fast') : null);
  const p = document.createElement('div');
  p.textContent = st.fastest ? word('stretch_bound', st.scheduled, st.fastest) : word('stretch_no_bound', st.scheduled);
  box.appendChild(p);
  return box;
}

// Shows a tooltip beside the pointer, within the window; none hides it.
function showTip(content, clientX, clientY) {
  if (!content) { hideTip(); return; }
  const tooltip = document.getElementById('tooltip');
  tooltip.replaceChildren(content);
  tooltip.hidden = false;
  const r = tooltip.getBoundingClientRect();
  let x = clientX + 14, y = clientY + 14;
  if (x + r.width > window.innerWidth - 4) x = clientX - r.width - 14;
  if (y + r.height > window.innerHeight - 4) y = clientY - r.height - 14;
  tooltip.style.left = Math.max(4, x) + 'px';
  tooltip.style.top = Math.max(4, y) + 'px';
}
function hideTip() {
  document.getElementById('tooltip').hidden = true;
}

// The hit box nearest to (x, y) that holds it, with a few pixels to spare.
function nearestHit(list, x, y) {
  let best = null, bestDistance = Infinity;
  for (const h of list) {
    const dx = Math.abs(x - h.x), dy = Math.abs(y - h.y);
    if (dx <= h.w + 3 && dy <= h.h + 3 && dx + dy < bestDistance) { best = h; bestDistance = dx + dy; }
  }
  return best;
}

// Over the profile: a station's name; in a lane, the nearest element
// within a few pixels; over the graph, the values at that point.
function profileHover(state, x, y, width) {
  const geo = state.geometry.profile, view = state.view, data = state.data;
  const hit = nearestHit(state.hits.profile, x, y);
  if (hit) return hit.show();
  if (!geo || x < LEFT || x > width - RIGHT) return null;
  if (y >= geo.lanesTop && y < geo.lanesBottom) {
    const lane = data.usedLanes[Math.floor((y - geo.lanesTop) / geo.laneHeight)];
    const list = data.lanes[lane] || [];
    const metre = metreOf(view, x, width);
    const perPixel = (view.to - view.from) / (width - LEFT - RIGHT);
    let best = null, bestDistance = 7 * perPixel;
    for (let i = Math.max(0, lowerBound(list, metre - bestDistance)); i < list.length && list[i].metre <= metre + bestDistance; ++i) {
      const d = Math.abs(list[i].metre - metre);
      if (d < bestDistance) { best = list[i]; bestDistance = d; }
    }
    return best ? elementTip(data, best) : null;
  }
  if (y >= geo.graphTop && y <= geo.graphBottom) {
    const metre = metreOf(view, x, width);
    const rows = runningRows(data, metre);
    const span = data.mountains.find(function (s) { return metre >= s.from && metre < s.to; });
    if (span) rows.push(['montagna', String(span.kind)]);
    return tip('km ' + kilometreText(metre), word(metre > data.lineEnd ? 'beyond_line_end' : 'on_line'), rows);
  }
  return null;
}

// Over the timetable graph: a stop, or the stretch between two stops.
function timetableHover(state, x, y, width) {
  const geo = state.geometry.timetable;
  const hit = nearestHit(state.hits.timetable, x, y);
  if (hit) return hit.show();
  if (!geo || x < LEFT || x > width - RIGHT || y < geo.top || y > geo.bottom) return null;
  const metre = metreOf(state.view, x, width);
  const st = state.data.stretches.find(function (s) { return metre >= s.from.metre && metre <= s.to.metre; });
  return st ? stretchTip(st) : null;
}

// Over the plan: a station.
function planHover(state, x, y) {
  const hit = nearestHit(state.hits.plan, x, y);
  return hit ? hit.show() : null;
}
