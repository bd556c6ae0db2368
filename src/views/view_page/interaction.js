// What changes the stretch shown: the wheel, dragging and a double click on
// the profile and the timetable graph, the wheel on the plan, the buttons,
// the keys, the station search and the address's fragment (#km=40-60),
// which follows the stretch as it changes. The pointer over a canvas shows
// its tooltip.

function zoom(state, factor, aboutMetre) {
  const view = state.view;
  const about = aboutMetre === undefined ? (view.from + view.to) / 2 : aboutMetre;
  const t = (about - view.from) / (view.to - view.from);
  const span = (view.to - view.from) * factor;
  setView(state, about - t * span, about - t * span + span);
  rememberInAddress(state);
}
function pan(state, fraction) {
  const span = state.view.to - state.view.from;
  setView(state, state.view.from + fraction * span, state.view.to + fraction * span);
  rememberInAddress(state);
}
function showWholeLine(state) {
  setView(state, 0, state.data.wholeEnd);
  rememberInAddress(state);
}

// The fragment #km=40-60 names a stretch in kilometres; the view writes it
// back as it changes, a moment after the last change, so that the address
// reopens the same stretch.
function fromAddress(state) {
  const m = /(?:^#|&)km=(-?[0-9]+(?:\.[0-9]*)?)-([0-9]+(?:\.[0-9]*)?)/.exec(location.hash);
  if (!m) return false;
  const a = parseFloat(m[1]) * 1000, b = parseFloat(m[2]) * 1000;
  if (!(b > a)) return false;
  setView(state, a, b);
  return true;
}
function rememberInAddress(state) {
  clearTimeout(state.addressTimer);
  state.addressTimer = setTimeout(function () {
    const text = '#km=' + trimZeros(state.view.from / 1000) + '-' + trimZeros(state.view.to / 1000);
    if (location.hash !== text) history.replaceState(null, '', text);
  }, 250);
}
function trimZeros(v) {
  return v.toFixed(3).replace(/\.?0+$/, '');
}

// The pointer's place on a canvas, in CSS pixels, and the canvas's width.
function localPoint(canvas, event) {
  const r = canvas.getBoundingClientRect();
  return { x: event.clientX - r.left, y: event.clientY - r.top, width: r.width };
}

// The wheel's zoom factor for an event: lines count as 30 pixels.
function wheelFactor(event) {
  return Math.pow(1.0015, event.deltaY * (event.deltaMode === 1 ? 30 : 1));
}

// A canvas drawn along the kilometres: the wheel zooms around the pointer,
// dragging moves along the line, a double click zooms in (out with Shift),
// and the pointer shows what hover(state, x, y, width) finds.
function attachAlong(state, canvas, hover) {
  const view = state.view;
  let drag = null;
  canvas.addEventListener('wheel', function (event) {
    event.preventDefault();
    const p = localPoint(canvas, event);
    zoom(state, wheelFactor(event), Math.min(Math.max(metreOf(view, p.x, p.width), view.from), view.to));
    hideTip();
  }, { passive: false });
  canvas.addEventListener('pointerdown', function (event) {
    if (event.button !== 0) return;
    const p = localPoint(canvas, event);
    drag = { x: p.x, from: view.from, to: view.to, width: p.width };
    canvas.setPointerCapture(event.pointerId);
    canvas.classList.add('dragging');
    hideTip();
  });
  canvas.addEventListener('pointermove', function (event) {
    const p = localPoint(canvas, event);
    if (drag) {
      const metres = (p.x - drag.x) / (drag.width - LEFT - RIGHT) * (drag.to - drag.from);
      setView(state, drag.from - metres, drag.to - metres);
      return;
    }
    showTip(hover(state, p.x, p.y, p.width), event.clientX, event.clientY);
  });
  const end = function (event) {
    if (!drag) return;
    drag = null;
    canvas.classList.remove('dragging');
    if (canvas.hasPointerCapture(event.pointerId)) canvas.releasePointerCapture(event.pointerId);
    rememberInAddress(state);
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  canvas.addEventListener('pointerleave', hideTip);
  canvas.addEventListener('dblclick', function (event) {
    const p = localPoint(canvas, event);
    zoom(state, event.shiftKey ? 2 : 0.5, metreOf(view, p.x, p.width));
  });
}

// The plan: the pointer shows a station, the wheel zooms around the middle
// of the stretch.
function attachPlan(state) {
  const canvas = document.getElementById('plan');
  canvas.addEventListener('pointermove', function (event) {
    const p = localPoint(canvas, event);
    showTip(planHover(state, p.x, p.y), event.clientX, event.clientY);
  });
  canvas.addEventListener('pointerleave', hideTip);
  canvas.addEventListener('wheel', function (event) {
    event.preventDefault();
    zoom(state, wheelFactor(event));
  }, { passive: false });
}

// The buttons, and the keys outside the search box: the arrows, + and -,
// 0 or Home for the whole line, / for the search.
function attachControls(state) {
  const click = function (id, action) { document.getElementById(id).addEventListener('click', action); };
  click('zoom-in', function () { zoom(state, 0.5); });
  click('zoom-out', function () { zoom(state, 2); });
  click('pan-back', function () { pan(state, -0.4); });
  click('pan-ahead', function () { pan(state, 0.4); });
  click('whole-line', function () { showWholeLine(state); });
  const actions = {
    ArrowLeft: function () { pan(state, -0.2); }, ArrowRight: function () { pan(state, 0.2); },
    '+': function () { zoom(state, 0.5); }, '=': function () { zoom(state, 0.5); }, '-': function () { zoom(state, 2); },
    '0': function () { showWholeLine(state); }, Home: function () { showWholeLine(state); },
    '/': function () { document.getElementById('search-text').focus(); }
  };
  document.addEventListener('keydown', function (event) {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) return;
    const action = actions[event.key];
    if (action) { event.preventDefault(); action(); }
  });
}

// The station search: the names offered as the box is typed in, and on
// submit the view goes to the station found and marks it, or says none is.
function attachSearch(state) {
  const names = document.getElementById('station-names');
  const seen = new Set();
  for (const s of state.data.stations) {
    if (seen.has(s.name)) continue;
    seen.add(s.name);
    const option = document.createElement('option');
    option.value = s.name;
    names.appendChild(option);
  }
  document.getElementById('search').addEventListener('submit', function (event) {
    event.preventDefault();
    const text = document.getElementById('search-text').value;
    const result = document.getElementById('search-result');
    const s = findStation(state.data.stations, text);
    if (s) {
      goToStation(state, s);
      result.className = '';
      result.textContent = s.name + ', km ' + s.km;
    } else {
      result.className = 'not-found';
      result.textContent = text.trim() === '' ? word('search_empty') : word('search_none', text.trim());
    }
  });
}

// The station a text names: the exact name first, then a name that begins
// with the text, then one that holds it, in any letter case.
function findStation(stations, text) {
  const wanted = text.trim().toLocaleLowerCase();
  if (wanted === '') return null;
  const tests = [
    function (n) { return n === wanted; },
    function (n) { return n.startsWith(wanted); },
    function (n) { return n.includes(wanted); }
  ];
  for (const test of tests) {
    const s = stations.find(function (st) { return test(st.name.toLocaleLowerCase()); });
    if (s) return s;
  }
  return null;
}

// Marks a station and centres it, at the span shown but 6 km at most.
function goToStation(state, s) {
  state.selectedStation = s;
  const span = Math.min(state.view.to - state.view.from, 6000);
  setView(state, s.metre - span / 2, s.metre + span / 2);
  rememberInAddress(state);
}
