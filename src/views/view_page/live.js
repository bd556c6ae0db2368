// The live preview (the page as `scenario-builder serve` and the language
// server give it, marked data-live="1"): the page follows the server's event
// stream and, at each update, redraws in place, on the same stretch, at the
// same zoom, with the same station chosen. The errors and warnings of the
// check are marked at their kilometres on the profile and listed in a panel,
// each with its file, line and source row; a click on one shows its place
// on the line. When the sources do not compile, the page keeps the last good
// scenario under a banner that says why. When the server goes away, the page
// says so, and the browser's event stream reconnects by itself.
//
// For checks in a headless browser, the root element carries
// data-live-state (connecting, connected, lost), data-live-version,
// data-live-problem, data-live-diagnostics (how many), data-live-cursor
// (the metre of the editor's cursor row, from the language server), data-live-stations
// (each station as NAME@METRE), data-live-markers (the metres of the
// diagnostics marked on the profile) and, after each update is drawn,
// data-live-drawn-at (Date.now()) and data-live-draw-ms.

function startLive(state) {
  const root = document.documentElement;
  const live = { run: null, version: 0, diagnostics: [], marked: null, source: null };
  state.live = live;
  const parts = makeLiveParts();
  setLiveState('connecting');
  const source = new EventSource('/events');
  live.source = source;
  source.addEventListener('open', function () { setLiveState('connected'); });
  source.addEventListener('error', function () { setLiveState('lost'); });
  source.addEventListener('update', function (event) {
    const update = JSON.parse(event.data);
    // An update of the same run no newer than the one shown is passed over.
    if (update.run === live.run && update.version <= live.version) return;
    live.run = update.run;
    live.version = update.version;
    const started = performance.now();
    if (update.scenario) replaceScenario(state, update.scenario);
    live.diagnostics = update.diagnostics || [];
    live.cursor = update.cursor || null;
    showProblem(parts, update);
    listDiagnostics(state, parts);
    drawAll(state);
    root.setAttribute('data-live-version', String(update.version));
    root.setAttribute('data-live-problem', update.ok ? '' : update.problem);
    root.setAttribute('data-live-diagnostics', String(live.diagnostics.length));
    root.setAttribute('data-live-cursor', live.cursor ? String(live.cursor.position) : '');
    root.setAttribute('data-live-stations', state.data.stations.map(function (s) {
      return s.name + '@' + s.metre;
    }).join(';'));
    root.setAttribute('data-live-draw-ms', (performance.now() - started).toFixed(1));
    root.setAttribute('data-live-drawn-at', String(Date.now()));
    root.setAttribute('data-live-update', JSON.stringify({
      noticedAt: update.noticedAt, builtAt: update.builtAt, compileMs: update.compileMs,
      receivedAt: Date.now() - (performance.now() - started)
    }));
  });

  function setLiveState(what) {
    root.setAttribute('data-live-state', what);
    parts.connection.textContent = what === 'lost'
      ? word('live_lost') : what === 'connecting' ? word('live_connecting') : '';
    parts.connection.hidden = what === 'connected';
  }
}

// The banner, the line of the connection and the panel of diagnostics,
// made here so that the template stays the viewer's own.
function makeLiveParts() {
  const header = document.querySelector('header');
  const banner = document.createElement('div');
  banner.id = 'live-banner';
  banner.setAttribute('role', 'alert');
  banner.hidden = true;
  const connection = document.createElement('div');
  connection.id = 'live-connection';
  connection.setAttribute('role', 'status');
  header.parentNode.insertBefore(banner, header.nextSibling);
  header.parentNode.insertBefore(connection, banner);
  const panel = document.createElement('section');
  panel.id = 'live-diagnostics';
  const heading = document.createElement('h2');
  heading.textContent = word('live_heading');
  const summary = document.createElement('span');
  summary.className = 'aside';
  heading.appendChild(summary);
  const list = document.createElement('ol');
  panel.appendChild(heading);
  panel.appendChild(list);
  const main = document.querySelector('main');
  main.insertBefore(panel, main.firstChild);
  return { banner: banner, connection: connection, panel: panel, summary: summary, list: list };
}

// The scenario of an update in place of the one shown: the stretch and the
// chosen station are kept (the station found again by its name).
function replaceScenario(state, json) {
  const from = state.view.from, to = state.view.to;
  const chosen = state.selectedStation;
  state.data = unpackScenario(json);
  state.selectedStation = chosen
    ? state.data.stations.find(function (s) { return s.name === chosen.name; }) || null
    : null;
  writeHeading(state.data);
  const kinds = document.getElementById('kinds');
  while (kinds.firstChild) kinds.removeChild(kinds.firstChild);
  drawKindsLegend(state.data);
  setView(state, from, to);
}

function showProblem(parts, update) {
  parts.banner.hidden = update.ok;
  parts.banner.textContent = update.ok
    ? ''
    : word('live_problem', inPageLanguage(update.problem, update.problemTranslations));
}

// The panel: one row per diagnostic, in the order of the sources.
function listDiagnostics(state, parts) {
  const list = parts.list;
  while (list.firstChild) list.removeChild(list.firstChild);
  const all = state.live.diagnostics;
  parts.summary.textContent = ' ' + (all.length === 0 ? word('live_none') : all.length);
  all.forEach(function (d, i) {
    const item = document.createElement('li');
    item.className = d.severity === 'error' ? 'error' : 'warning';
    const where = document.createElement('span');
    where.className = 'where';
    where.textContent = d.file + (d.line ? ':' + d.line + (d.column ? ':' + d.column : '') : '') +
      (d.kilometre ? ' \u00b7 km ' + d.kilometre : '');
    const what = document.createElement('span');
    what.textContent = ' ' + word(d.severity === 'error' ? 'live_error' : 'live_warning') +
      (d.code ? ' ' + d.code : '') + ': ' + inPageLanguage(d.message, d.translations);
    item.appendChild(where);
    item.appendChild(what);
    if (d.row) {
      const row = document.createElement('code');
      row.textContent = d.row;
      item.appendChild(row);
    }
    if (d.position !== null && d.position !== undefined) {
      item.tabIndex = 0;
      item.addEventListener('click', function () { showDiagnostic(state, i); });
    }
    list.appendChild(item);
  });
}

// Centres the line on a diagnostic's place and marks it.
function showDiagnostic(state, i) {
  const d = state.live.diagnostics[i];
  state.live.marked = i;
  const span = Math.min(state.view.to - state.view.from, 6000);
  setView(state, d.position - span / 2, d.position + span / 2);
}

// The diagnostics' markers on the profile: a line at each one's kilometre,
// red for an error and amber for a warning, with a triangle above the graph.
function drawLiveMarkers(state) {
  if (!state.live || !state.geometry.profile) return;
  const canvas = document.getElementById('profile');
  const geo = state.geometry.profile;
  const ratio = window.devicePixelRatio || 1;
  const g = canvas.getContext('2d');
  const width = canvas.width / ratio;
  const marked = [];
  g.save();
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  state.live.diagnostics.forEach(function (d, i) {
    if (d.position === null || d.position === undefined) return;
    if (d.position < state.view.from || d.position > state.view.to) return;
    marked.push(d.position);
    const x = Math.round(xOf(state.view, d.position, width)) + 0.5;
    const colour = d.severity === 'error' ? '#c62828' : '#e08a00';
    g.strokeStyle = colour;
    g.fillStyle = colour;
    g.lineWidth = state.live.marked === i ? 3 : 1.5;
    g.beginPath();
    g.moveTo(x, geo.graphTop);
    g.lineTo(x, geo.lanesBottom);
    g.stroke();
    g.beginPath();
    g.moveTo(x - 6, geo.graphTop - 12);
    g.lineTo(x + 6, geo.graphTop - 12);
    g.lineTo(x, geo.graphTop - 1);
    g.closePath();
    g.fill();
  });
  // The row under the editor's cursor (the language server's preview).
  const cursor = state.live.cursor;
  if (cursor && cursor.position >= state.view.from && cursor.position <= state.view.to) {
    const x = Math.round(xOf(state.view, cursor.position, width)) + 0.5;
    g.strokeStyle = '#1f5fa8';
    g.lineWidth = 2;
    g.setLineDash([5, 3]);
    g.beginPath();
    g.moveTo(x, geo.graphTop);
    g.lineTo(x, geo.lanesBottom);
    g.stroke();
  }
  g.restore();
  document.documentElement.setAttribute('data-live-markers', marked.join(' '));
}
