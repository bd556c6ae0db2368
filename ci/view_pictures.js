// Looks at what the viewer's page drew, for ci/view_check.sh, which appends
// this script to a copy of a page and opens it on a stretch (#km=2-6) or on
// the whole line (no fragment). The page writes what it drew, in CSS
// pixels, into the attribute data-drawn of its plan and its profile; this
// script finds:
//   - two station names of the plan that overlap, or a name a dot crosses;
//   - at the whole line, a side of the plan farther than PLAN_FILL px from
//     its frame's side (the frame is fitted to the plan);
//   - a gradient line nearer than HEADROOM px to the top or the bottom of
//     the profile's frame;
//   - at the whole line, more markers in a lane than one each MARK_GAP px.
// What it found is written as JSON into the attribute data-pictures. It
// looks once, at the drawing the page made as it started: a headless
// browser under virtual time runs no further animation frames.
(function () {
  const PLAN_FILL = 72, HEADROOM = 12, MARK_GAP = 9;
  const root = document.documentElement;
  const result = { views: [], problems: [] };
  const record = function () { root.setAttribute('data-pictures', JSON.stringify(result)); };
  const drawn = function (id) { return JSON.parse(document.getElementById(id).dataset.drawn || 'null'); };
  const overlaps = function (a, b) { return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3]; };

  function lookAtPlan(name, whole) {
    const plan = drawn('plan');
    if (!plan) { result.problems.push(name + ': the plan wrote nothing'); return {}; }
    const say = function (what) { result.problems.push(name + ': ' + what); };
    plan.labels.forEach(function (a, i) {
      plan.labels.slice(i + 1).forEach(function (b) { if (overlaps(a, b)) say('names overlap: ' + a + ' and ' + b); });
      plan.dots.forEach(function (d) { if (overlaps(a, d)) say('a dot ' + d + ' crosses the name at ' + a); });
    });
    const f = plan.frame, e = plan.extent;
    const gaps = [e[0] - f[0], e[1] - f[1], f[2] - e[2], f[3] - e[3]].map(Math.round);
    if (whole && gaps.some(function (g) { return g < 0 || g > PLAN_FILL; })) {
      say('the plan does not fill its frame: ' + gaps.join(', ') + ' px from its left, top, right and bottom');
    }
    if (plan.labels.length === 0) say('the plan names nothing');
    return { names: plan.labels.length, dots: plan.dots.length, frame: f, gaps: gaps };
  }

  function lookAtProfile(name, whole) {
    const p = drawn('profile');
    const say = function (what) { result.problems.push(name + ': ' + what); };
    const [top, bottom] = p.graph, [max, yMax, min, yMin] = p.gradient;
    if (yMax - top < HEADROOM) say('the gradient ' + max + ' lies ' + (yMax - top).toFixed(1) + ' px under the frame, axis ' + p.axis);
    if (min < 0 && bottom - yMin < HEADROOM) say('the gradient ' + min + ' lies ' + (bottom - yMin).toFixed(1) + ' px over the frame');
    const width = document.getElementById('profile').clientWidth - 112 - 60;
    for (const lane in p.marks) {
      if (whole && p.marks[lane] > width / MARK_GAP + 1) say(lane + ': ' + p.marks[lane] + ' markers across ' + width + ' px');
    }
    return { gradient: [max, Math.round(yMax - top)], axis: p.axis, marks: p.marks };
  }

  try {
    const whole = location.hash === '';
    const name = whole ? 'whole line' : location.hash.slice(1);
    const v = { view: name, km: root.getAttribute('data-visible-km'), plan: lookAtPlan(name, whole), profile: lookAtProfile(name, whole) };
    result.views.push(v);
  } catch (e) {
    result.problems.push('the driver failed: ' + e);
  }
  result.done = true;
  record();
})();
