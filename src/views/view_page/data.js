// The scenario as the program puts it into the page (one JSON object, the
// element #scenario-data), unpacked into what the drawings read: the running
// values as runs, the elements by lane, the stations, the timetable and the
// plan. Nothing here draws or touches the page.

// Runs of a running value: change metres and the value from each on.
function unpackRuns(flat) {
  const at = [], value = [];
  for (let i = 0; i + 1 < flat.length; i += 2) {
    at.push(flat[i]);
    value.push(flat[i + 1]);
  }
  return { at: at, value: value };
}

// The index of the last entry of a sorted array that is <= v (-1 if none).
function lastAtOrBefore(sorted, v) {
  let lo = 0, hi = sorted.length - 1, found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] <= v) { found = mid; lo = mid + 1; } else { hi = mid - 1; }
  }
  return found;
}

// The index of the first entry of a list sorted by metre that is at or
// after a metre (the list's length if none).
function lowerBound(list, metre) {
  let lo = 0, hi = list.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (list[mid].metre < metre) lo = mid + 1; else hi = mid;
  }
  return lo;
}

function valueAt(runs, metre) {
  const i = lastAtOrBefore(runs.at, metre);
  return i < 0 ? null : runs.value[i];
}

// A position along the line in the words people read it in, as the program
// writes it for the elements and the stations: "12+350", kilometres and
// metres as the kilometre posts read; "-0+050" before the start; a fraction
// of a metre rounded to the nearest, a half to the even metre.
function kilometreText(metre) {
  const floor = Math.floor(metre), rest = metre - floor;
  const m = rest > 0.5 || (rest === 0.5 && floor % 2 !== 0) ? floor + 1 : floor;
  const a = Math.abs(m);
  return (m < 0 ? '-' : '') + Math.floor(a / 1000) + '+' + String(a % 1000).padStart(3, '0');
}

// Kinds: [genere, name, title, lane, symbol]. Lane 0 is a kind the plot
// gives no lane; the viewer shows those too, in a last lane.
function unpackKinds(D) {
  const laneNames = D.lanes.concat([word('other_lane')]);
  const otherLane = laneNames.length;
  const kinds = D.kinds.map(function (k) {
    return { genere: k[0], name: k[1], title: k[2], lane: k[3] === 0 ? otherLane : k[3], symbol: k[4] };
  });
  return { laneNames: laneNames, otherLane: otherLane, kinds: kinds };
}

// Elements: [cell, metre, kind, "12+350", values], and the same elements by
// lane, sorted by metre within each lane for the hover's search; the lanes
// drawn are those of the plot and any other that holds an element.
function unpackElements(D, kinds) {
  const elements = [];
  for (let i = 0; i + 4 < D.elements.length; i += 5) {
    elements.push({
      cell: D.elements[i], metre: D.elements[i + 1], kind: kinds.kinds[D.elements[i + 2]],
      km: D.elements[i + 3], values: D.values[D.elements[i + 4]]
    });
  }
  const lanes = kinds.laneNames.map(function () { return []; });
  for (const e of elements) lanes[e.kind.lane - 1].push(e);
  for (const lane of lanes) lane.sort(function (a, b) { return a.metre - b.metre; });
  const usedLanes = [];
  lanes.forEach(function (lane, i) { if (lane.length > 0 || i < D.lanes.length) usedLanes.push(i); });
  return { elements: elements, lanes: lanes, usedLanes: usedLanes };
}

// Stations: [name, metre, "12+350", "07:35:00" or ""], in the order of the line.
function unpackStations(D) {
  return D.stations.map(function (s, i) {
    return { index: i, name: s[0], metre: s[1], km: s[2], time: s[3] };
  }).sort(function (a, b) { return a.metre - b.metre; });
}

// The timetable: stops [metre, seconds, name, km, clock], stretches
// [from, too fast, text, fastest run as metre, tenths of a second...,
// the time the timetable gives, the least the limits need or ""]; the page
// words a stretch from its two times, the text is English for scripts.
function unpackTimetable(D) {
  const stops = D.stops.map(function (s) {
    return { metre: s[0], seconds: s[1], name: s[2], km: s[3], clock: s[4] };
  });
  const stretches = D.stretches.map(function (s) {
    const run = [];
    for (let i = 0; i + 1 < s[3].length; i += 2) run.push({ metre: s[3][i], seconds: s[3][i + 1] / 10 });
    return {
      from: stops[s[0]], to: stops[s[0] + 1], tooFast: s[1], text: s[2], run: run,
      scheduled: s[4], fastest: s[5]
    };
  });
  return { stops: stops, stretches: stretches };
}

// The plan: runs of kept points, each [m, x, y, dm, dx, dy, ...] with the
// coordinates in decimetres; and the box that holds them all.
function unpackPlan(D) {
  const runs = (D.plan || []).map(function (flat) {
    const n = Math.floor(flat.length / 3);
    const m = new Float64Array(n), x = new Float64Array(n), y = new Float64Array(n);
    let cm = 0, cx = 0, cy = 0;
    for (let i = 0; i < n; ++i) {
      cm += flat[3 * i]; cx += flat[3 * i + 1]; cy += flat[3 * i + 2];
      m[i] = cm; x[i] = cx / 10; y[i] = cy / 10;
    }
    return { m: m, x: x, y: y };
  });
  const box = emptyBox();
  for (const r of runs) {
    for (let i = 0; i < r.m.length; ++i) extendBox(box, r.x[i], r.y[i]);
  }
  return { runs: runs, box: box };
}

function emptyBox() {
  return { minX: Infinity, maxX: -Infinity, minY: Infinity, maxY: -Infinity };
}

function extendBox(box, x, y) {
  if (x < box.minX) box.minX = x;
  if (x > box.maxX) box.maxX = x;
  if (y < box.minY) box.minY = y;
  if (y > box.maxY) box.maxY = y;
}

// The point of the plan at a metre, between the kept points around it.
function planPointAt(planRuns, metre) {
  for (const r of planRuns) {
    const n = r.m.length;
    if (n === 0 || metre < r.m[0] || metre > r.m[n - 1]) continue;
    const i = Math.max(0, lastAtOrBefore(r.m, metre));
    if (i >= n - 1) return { x: r.x[n - 1], y: r.y[n - 1] };
    const t = (metre - r.m[i]) / (r.m[i + 1] - r.m[i]);
    return { x: r.x[i] + t * (r.x[i + 1] - r.x[i]), y: r.y[i] + t * (r.y[i + 1] - r.y[i]) };
  }
  return null;
}

// The whole scenario, unpacked. The whole line runs to its length, or to
// any element or station coded beyond it on the route.
function unpackScenario(D) {
  const kinds = unpackKinds(D);
  const placed = unpackElements(D, kinds);
  const stations = unpackStations(D);
  const timetable = unpackTimetable(D);
  const plan = unpackPlan(D);
  const lineEnd = D.line_end;
  const routeEnd = Math.max(D.route_end, lineEnd, 1);
  let wholeEnd = lineEnd;
  for (const e of placed.elements) if (e.metre <= routeEnd) wholeEnd = Math.max(wholeEnd, e.metre);
  for (const s of stations) if (s.metre <= routeEnd) wholeEnd = Math.max(wholeEnd, s.metre);
  if (!(wholeEnd > 0)) wholeEnd = routeEnd;
  const mountains = [];
  for (let i = 0; i + 2 < D.mountains.length; i += 3) {
    mountains.push({ from: D.mountains[i], to: D.mountains[i + 1], kind: D.mountains[i + 2] });
  }
  return {
    scenario: D.scenario, train: D.train, source: D.source,
    cellLength: D.cell_length, cells: D.route_end / D.cell_length,
    lineEnd: lineEnd, routeEnd: routeEnd, wholeEnd: wholeEnd, minimumSpan: Math.min(200, routeEnd),
    speed: unpackRuns(D.speed), gradient: unpackRuns(D.gradient), adhesion: unpackRuns(D.adhesion),
    mountains: mountains,
    laneNames: kinds.laneNames, otherLane: kinds.otherLane, kinds: kinds.kinds,
    elements: placed.elements, lanes: placed.lanes, usedLanes: placed.usedLanes,
    stations: stations, stops: timetable.stops, stretches: timetable.stretches,
    planRuns: plan.runs, planBox: plan.box, planNote: D.plan_note
  };
}
