// Looks at a page of the viewer made in the pseudo-language, for
// ci/view_check.sh, which appends this script to a copy of the page: every
// text a person reads (the page's own, what its script writes, a station
// search that finds nothing and the tooltip over the profile) must have come
// through the catalogue, which accents every letter; and the longer words
// must not overflow their boxes or the window. What it finds goes as JSON
// into the attribute data-language of the document.
(function () {
  const root = document.documentElement;
  const result = { plain: [], overflow: [] };
  try {
    // The scenario's own texts are shown as they are, in every language.
    const D = JSON.parse(document.getElementById('scenario-data').textContent);
    const own = [D.scenario, D.train, D.source].concat(
      D.stations.map(function (s) { return s[0]; }),
      D.kinds.map(function (k) { return k[1]; }), D.kinds.map(function (k) { return k[2]; }),
      D.lanes, ['9999']).filter(function (t) { return t; });
    own.sort(function (a, b) { return b.length - a.length; });
    // Units and the record fields' own names, which no language translates.
    const kept = new Set(['km', 'aderenza', 'montagna']);

    const input = document.getElementById('search-text');
    input.value = '9999';
    document.getElementById('search').requestSubmit();
    const profile = document.getElementById('profile');
    const r = profile.getBoundingClientRect();
    profile.dispatchEvent(new PointerEvent('pointermove', {
      clientX: r.left + 300, clientY: r.top + 150, bubbles: true, pointerId: 1
    }));
    result.tooltip = document.getElementById('tooltip').textContent;

    const texts = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.parentElement.closest('script, style, code')) continue;
      texts.push(n.nodeValue);
    }
    for (const e of document.querySelectorAll('[title], [placeholder], [aria-label]')) {
      for (const a of ['title', 'placeholder', 'aria-label']) if (e.hasAttribute(a)) texts.push(e.getAttribute(a));
    }
    texts.push(document.title);
    for (let text of texts) {
      for (const t of own) text = text.split(t).join(' ');
      for (const w of text.match(/[A-Za-z]{2,}/g) || []) if (!kept.has(w)) result.plain.push(w + ' in "' + text.trim().slice(0, 60) + '"');
    }

    if (root.scrollWidth > window.innerWidth) result.overflow.push('the page is ' + root.scrollWidth + ' px wide');
    const boxes = 'header, header *, main h2, .aside, .legend span, .explain, .help, #tooltip, #tooltip *';
    for (const e of document.querySelectorAll(boxes)) {
      if (e.clientWidth === 0 || e.tagName === 'CANVAS' || e.tagName === 'DATALIST') continue;
      if (e.scrollWidth > e.clientWidth + 1) {
        result.overflow.push((e.id || e.tagName.toLowerCase()) + ': ' + e.scrollWidth + ' px in ' + e.clientWidth);
      }
    }
  } catch (e) {
    result.exception = String(e);
  }
  root.setAttribute('data-language', JSON.stringify(result));
})();
