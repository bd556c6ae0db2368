// The start of the viewer. The program puts the scenario into the page as
// one JSON object (the element #scenario-data); the script draws the plan,
// the profile and the timetable graph on three canvases and keeps them on
// one stretch of the line, which the wheel, dragging, the buttons, the keys,
// the station search and the address's fragment (#km=40-60) change.
//
// Every part reads and changes one state, made here and passed to each:
// the scenario unpacked (data), the stretch shown in metres (view), the
// chosen station, and the hit boxes and geometry of the last drawing, which
// the tooltip reads. Every text of the scenario is shown through
// textContent or drawn on a canvas, never parsed as HTML.

function startViewer() {
  const root = document.documentElement;
  // When the script began, after the page and its data were read; the
  // attribute data-load-ms says when the drawings were done.
  root.setAttribute('data-script-ms', performance.now().toFixed(1));
  const data = unpackScenario(JSON.parse(document.getElementById('scenario-data').textContent));
  const state = {
    data: data,
    view: { from: 0, to: data.wholeEnd },
    selectedStation: null,
    hits: { plan: [], profile: [], timetable: [] },
    geometry: { profile: null, timetable: null },
    addressTimer: 0,
    drawPending: false,
    requestDraw: null
  };
  // Drawings wait for the next frame, so that many changes draw once.
  state.requestDraw = function () {
    if (state.drawPending) return;
    state.drawPending = true;
    requestAnimationFrame(function () {
      state.drawPending = false;
      drawAll(state);
    });
  };
  window.addEventListener('hashchange', function () { fromAddress(state); });
  attachAlong(state, document.getElementById('profile'), profileHover);
  attachAlong(state, document.getElementById('timetable'), timetableHover);
  attachPlan(state);
  attachControls(state);
  attachSearch(state);
  writeHeading(data);
  drawKindsLegend(data);

  if (!fromAddress(state)) setView(state, 0, data.wholeEnd);
  window.addEventListener('resize', state.requestDraw);
  // The live preview's page follows the server (live.js).
  if (root.getAttribute('data-live') === '1') startLive(state);
  drawAll(state);
  // Where the three drawings stand on the page (x, y, width, height in CSS
  // pixels), for a check that looks at a screenshot of it.
  root.setAttribute('data-drawings', ['plan', 'profile', 'timetable'].map(function (id) {
    const r = document.getElementById(id).getBoundingClientRect();
    return id + ':' + [r.left + scrollX, r.top + scrollY, r.width, r.height].map(Math.round).join(',');
  }).join(' '));
  root.setAttribute('data-load-ms', performance.now().toFixed(1));
  root.setAttribute('data-ready', '1');
}

function drawAll(state) {
  drawPlan(state);
  drawProfile(state);
  drawTimetable(state);
  if (state.live) drawLiveMarkers(state);
}

// The heading and the line of facts under it.
function writeHeading(data) {
  document.getElementById('title').textContent = word('title',
    data.scenario ? data.scenario : word('no_identifier'), data.train ? data.train : word('no_number'));
  const facts = [
    word('line_length', decimalText(data.lineEnd / 1000, 3)),
    word('station_count', data.stations.length),
    word('element_count', data.elements.length, data.cells, data.cellLength)
  ];
  const tooFast = data.stretches.filter(function (s) { return s.tooFast; }).length;
  facts.push(tooFast === 0 ? word('timetable_within_limits')
    : word(tooFast === 1 ? 'one_stretch_too_fast' : 'stretches_too_fast', tooFast));
  if (data.source) facts.push(data.source);
  document.getElementById('summary').textContent = facts.join(' \u00b7 ');
}

startViewer();
