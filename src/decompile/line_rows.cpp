// The line source: the [generale] rows, the kilometric references, the
// gradients, the mountain spans, the speed boards and the signs; the curves
// come from curve_rows.cpp.
#include <algorithm>
#include <limits>
#include <set>

#include "compiler/cell_kinds.h"
#include "compiler/input_limits.h"
#include "compiler/route_values.h"
#include "compiler/storers.h"
#include "decompile/decompiler_parts.h"

namespace sb::decompiler {

namespace {

// The section headers of the line source, by their place in
// section_headers().
enum LineSection { kGenerale, kCurve, kPendenze, kMontagne, kCartelli, kIndicazioni, kFine };

// ---- generale ----

// A kilometric reference as its row gives it: A, B and C.
struct Triple {
  Long a, b, c;
};

// The order of the rows (given[order[i]] filling item 81 + i) whose ordering
// by progressive_ordina gives the items `want` back; none when no order does.
std::optional<std::array<std::size_t, 3>> reference_order(const std::array<Triple, 3>& want,
                                                          const std::array<Triple, 3>& given) {
  std::array<std::size_t, 3> order = {0, 1, 2};
  do {
    RouteModel m;
    for (std::size_t i = 0; i < 3; ++i) {
      oggetto& o = m.oggetti[kReferenceItemA + i];
      o.valore_a = given[order[i]].a;
      o.valore_b = given[order[i]].b;
      o.valore_c = given[order[i]].c;
    }
    try {
      progressive_ordina(m);
    } catch (const std::exception&) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const oggetto& o = m.oggetti[kReferenceItemA + i];
      same = same && o.valore_a == want[i].a && o.valore_b == want[i].b && o.valore_c == want[i].c;
    }
    if (same) return order;
  } while (std::next_permutation(order.begin(), order.end()));
  return std::nullopt;
}

// Items 81 to 83 as the compiler ordered them: the rows whose ordering gives
// them back, found by trying the orders of the three triples.
void kilometric_references(const DecodedScenario& s, Rows& r) {
  std::array<Triple, 3> want{};
  std::array<Triple, 3> given{};
  bool fits = true;
  for (std::size_t i = 0; i < 3; ++i) {
    const oggetto& o = s.items[kReferenceItemA + i];
    want[i] = {o.valore_a, o.valore_b, o.valore_c};
    // A C of 1 had 100 added to its B.
    const std::int64_t b = o.valore_c == 1 ? std::int64_t{o.valore_b} - 100 : o.valore_b;
    if (b < std::numeric_limits<Long>::min()) fits = false;
    given[i] = {o.valore_a, low32(b), o.valore_c};
  }
  // given[i] as the rows: tre, due, uno fill items 81, 82, 83 before the
  // ordering.
  std::optional<std::array<std::size_t, 3>> found = reference_order(want, given);
  Message doubt;
  if (!found || !fits) {
    found = std::array<std::size_t, 3>{0, 1, 2};
    doubt = tr("no order of the three kilometric references gives these items back");
  }
  // Items 83, 82, 81 are read from the rows uno, due, tre.
  const Row rows[] = {Row::kProgressivaTre, Row::kProgressivaDue, Row::kProgressivaUno};
  std::string texts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const Triple& t = given[(*found)[i]];
    texts[i] = generale_row(rows[i], {t.a, t.b, t.c});
  }
  for (std::size_t i = 3; i-- > 0;) add(r, texts[i], item(kReferenceItemA + i), doubt);
}

// The signal repetition of the train item: its start, end and codes.
void signal_repetition(const DecodedScenario& s, Rows& r) {
  const oggetto& train = s.items[kTrainItem];
  const bool nine = train.valore_c == 9;
  Message doubt;
  if (train.valore_b == 0 ? train.valore_c != 0 : (train.valore_c != 4 && !nine)) {
    doubt = tr("signal repetition with {1} codes, which no row gives with this end",
               number(train.valore_c));
  } else if (train.valore_a % kCellLength != 0 || train.valore_b % kCellLength != 0) {
    doubt = tr("the signal repetition does not start and end on a cell");
  }
  add(r,
      generale_row(nine ? Row::kRipetizioneSegnali9 : Row::kRipetizioneSegnali4,
                   {train.valore_a, train.valore_b}),
      item(kTrainItem, {"valore_a", "valore_b", "valore_c"}), doubt);
}

void generale(const DecodedScenario& s, Rows& r) {
  const oggetto& line = s.items[kLineItem];
  Message doubt;
  if (static_cast<Long>(s.cells.size()) - 1 != last_cell_for_length(line.valore_b)) {
    doubt = tr("the route has {1} cells; a line of this length has {2}",
               number(static_cast<std::int64_t>(s.cells.size())),
               number(last_cell_for_length(line.valore_b) + 1));
  }
  add(r, generale_row(Row::kLunghezzaPercorso, {line.valore_b}), item(kLineItem, {"valore_b"}),
      doubt);
  kilometric_references(s, r);
  const oggetto& scenario = s.items[kScenarioItem];
  add(r, generale_row(Row::kSfondoUno, {scenario.valore_a}), item(kScenarioItem, {"valore_a"}));
  add(r, generale_row(Row::kSfondoDue, {scenario.valore_c}), item(kScenarioItem, {"valore_c"}));
  add(r, generale_row(Row::kSfondoTre, {scenario.valore_b}), item(kScenarioItem, {"valore_b"}));
  signal_repetition(s, r);
}

// ---- running values ----

void gradients(const DecodedScenario& s, Rows& r) {
  const std::vector<RunStart> rs = runs(s, [](const cella& c) { return int{c.pendenza}; });
  const Message doubt = tail_doubt(s, &cella::pendenza);
  for (std::size_t i = 0; i < rs.size(); ++i) {
    const std::int64_t c = rs[i].cell;
    const int gradient = rs[i].value - 100;  // the rule of gradient_per_mille
    std::string row(keyword(Row::kPendenza));
    if (c == 0) {
      row += ",   0,    ";
    } else {
      row += ",  ";
      row += number(cell_start_position(c));
      row += ",   ";
    }
    row += number(gradient);
    add(r, row, run_origin(s, rs, i), i + 1 == rs.size() ? doubt : Message());
  }
}

// ---- mountain spans ----

struct Span {
  std::int64_t first, last;
  Byte value;
  bool marked;
  Message doubt;
};

// The last cell of the marked span that begins at `start` (its first mark in
// cell `mark`) within a run that ends at `to`. The span runs on while its
// fourth cells hold marks (or later elements) and no other cell does. A free
// fourth cell ends it; a mark out of step is the fourth cell of the next
// span, which ends this one four cells before it.
std::int64_t marked_span_end(const DecodedScenario& s, std::int64_t start, std::int64_t mark,
                             std::int64_t to) {
  const auto genere = [&](std::int64_t c) { return s.cell(c).genere; };
  std::int64_t e = start;
  std::int64_t last_mark = mark;
  while (e + 1 <= to) {
    const std::int64_t c = e + 1;
    const bool fourth = (c - start + 1) % 4 == 0;
    if (fourth && genere(c) == kFree) break;
    if (!fourth && genere(c) == kMountainMark) {
      e = std::max(c - 4, last_mark);
      break;
    }
    if (genere(c) == kMountainMark) last_mark = c;
    e = c;
  }
  // The next span's first cell comes three before its first mark.
  std::int64_t next = e + 1;
  while (next <= to && genere(next) != kMountainMark) ++next;
  if (next <= to) e = std::min(e, next - 4);
  return std::max(e, last_mark);
}

// The spans of one run of cells of one mountain kind: where the mountain
// marks (every fourth cell from a span's first) fall says where each span
// begins. A fourth cell without its mark must hold an element placed after
// the span.
void spans_of_run(const DecodedScenario& s, std::int64_t from, std::int64_t to, Byte value,
                  std::vector<Span>& out) {
  std::int64_t first = from;
  while (first <= to) {
    std::int64_t m = first;
    while (m <= to && s.cell(m).genere != kMountainMark) ++m;
    if (m > to) {
      out.push_back({first, to, value, false, {}});
      return;
    }
    std::int64_t start = m - 3;
    Message doubt;
    if (start < first) {
      start = first;
      doubt = tr("the mountain mark in cell {1} is not a fourth cell of any span", number(m));
    } else if (start > first) {
      out.push_back({first, start - 1, value, false, {}});
    }
    const std::int64_t e = marked_span_end(s, start, m, to);
    out.push_back({start, e, value, true, doubt});
    first = e + 1;
  }
}

std::vector<Span> spans(const DecodedScenario& s) {
  std::vector<Span> out;
  std::int64_t c = 0;
  while (c <= s.last_cell) {
    const Byte v = s.cell(c).montagna;
    if (v == 0) {
      ++c;
      continue;
    }
    std::int64_t e = c;
    while (e + 1 <= s.last_cell && s.cell(e + 1).montagna == v) ++e;
    spans_of_run(s, c, e, v, out);
    c = e + 1;
  }
  return out;
}

std::string montagna_row(Long inizio, std::int64_t fine, std::int64_t tipo) {
  std::string row(keyword(Row::kMontagna));
  row += ",   ";
  row += number(inizio);
  row += ",  ";
  row += number(fine);
  row += ",  ";
  row += number(tipo);
  return row;
}

void mountains(const DecodedScenario& s, Rows& r) {
  // A mountain mark outside every span: the doubt goes on the header.
  for (std::int64_t i = 0; i <= s.last_cell; ++i) {
    const cella& z = s.cell(i);
    if (z.genere == kMountainMark && z.montagna == 0) {
      r.back().doubt = tr("cell {1} holds a mountain mark outside every span", number(i));
      r.back().origin = cells(i, i);
      break;
    }
  }
  std::optional<Long> previous_fine;
  Long count = 0;
  for (const Span& span : spans(s)) {
    Long inizio = low32(span.first * kCellLength);
    const Long fine = low32((span.last + 1) * kCellLength);
    // A span that begins 150 m or less after the one before it is of kind
    // 3, whatever its row says: 50 m gaps of 3 cells are widened within the
    // first cell; shorter ones get an empty span between, which covers no
    // cell and only moves the end that the rule looks at.
    if (previous_fine && span.value != 3 && std::int64_t{inizio} - *previous_fine <= 150) {
      // The start must still pass the range rule.
      const std::int64_t in_range = s.last_cell * kCellLength - kPositionMargin;
      if (std::int64_t{inizio} + 24 - *previous_fine > 150 && inizio + 24 <= in_range) {
        inizio += 24;
      } else {
        add(r, montagna_row(inizio, std::int64_t{inizio} - 1000, 0), cells(span.first, span.first));
        ++count;
      }
    }
    // Kinds above 10 are the kind less 10 with marks; a kind above 10
    // without marks wraps round from below 0.
    std::int64_t tipo = span.value;
    if (span.marked) {
      tipo = span.value + 10;
    } else if (span.value > 10) {
      tipo = span.value - 256;
    }
    Message doubt = span.doubt;
    if (++count > kMaxMountainSpans && doubt.empty())
      doubt = tr("more than {1} mountain spans", number(kMaxMountainSpans));
    add(r, montagna_row(inizio, fine, tipo), cells(span.first, span.last), doubt);
    previous_fine = fine;
  }
}

// ---- speed boards and signs ----

void boards(const DecodedScenario& s, Rows& r) {
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    const cella& z = s.cell(c);
    if (z.genere != kSpeedBoards) continue;
    const BoardSpeeds a = board_speeds(z.dato1);
    const BoardSpeeds b = board_speeds(z.dato2);
    const BoardSpeeds k = board_speeds(z.dato3);
    // The speeds of set d are written only when there are any, as the
    // built-in line does.
    const auto d = [](int v) { return v == 0 ? std::string() : number(v); };
    const std::string fields[] = {
        number(point_position(c)), number(a.set_s), number(b.set_s), number(k.set_s),
        number(stripes_s(z)),      d(a.set_d),      d(b.set_d),      d(k.set_d),
        number(stripes_d(z))};
    std::string row(keyword(Row::kIndicatoriVmax));
    for (const std::string& f : fields) {
      row += ",  ";
      row += f;
    }
    add(r, row, cells(c, c), element_doubt(c));
  }
}

// The cell of the sign of item i: the cell that names it, else a station end
// that took it (from next_end on, none of `used`).
std::int64_t sign_cell(const DecodedScenario& s, std::size_t i, std::size_t& next_end,
                       const std::set<std::int64_t>& used, Message& doubt) {
  const auto it = s.sign_cells.find(i);
  if (it != s.sign_cells.end()) {
    if (it->second.size() > 1)
      doubt = tr("more than one cell names item {1}", number(static_cast<std::int64_t>(i)));
    return it->second.front();
  }
  // Its cell was taken by a station's end mark; any such cell will do.
  std::int64_t c = -1;
  while (next_end < s.station_end_cells.size() && c < 0) {
    const std::int64_t e = s.station_end_cells[next_end++];
    if (e >= 0 && e != 1 && !used.contains(e)) c = e;
  }
  if (c < 0) {
    doubt = tr("the sign of item {1} has no cell, and no station end could have taken it",
               number(static_cast<std::int64_t>(i)));
    c = 0;
  }
  return c;
}

void signs(const DecodedScenario& s, Rows& r) {
  std::size_t next_end = 0;
  std::set<std::int64_t> used;
  for (std::size_t i = kLastSignItem + 1; i-- > s.lowest_sign;) {
    Message doubt;
    const std::int64_t c = sign_cell(s, i, next_end, used, doubt);
    used.insert(c);
    Message text_doubt;
    const std::string text = text_field(s.items[i].testo, &text_doubt);
    if (doubt.empty()) doubt = text_doubt;
    if (doubt.empty()) doubt = element_doubt(c);
    RowOrigin o = cells(c, c);
    o.item = i;
    std::string row(keyword(Row::kCartelloIndicatore));
    row += ",  ";
    row += number(point_position(c));
    row += ",   ";
    row += text;
    add(r, row, o, doubt);
  }
}

}  // namespace

DecompiledSource line_source(const DecodedScenario& s, bool* track_plan_read) {
  DecompiledSource out;
  Rows& r = out.rows;
  add(r, header(Source::kLine, kGenerale));
  generale(s, r);
  add(r, header(Source::kLine, kCurve));
  *track_plan_read = curve_rows(s, r);
  add(r, header(Source::kLine, kPendenze));
  gradients(s, r);
  add(r, header(Source::kLine, kMontagne));
  mountains(s, r);
  add(r, header(Source::kLine, kCartelli));
  boards(s, r);
  add(r, header(Source::kLine, kIndicazioni));
  signs(s, r);
  add(r, header(Source::kLine, kFine));
  return out;
}

}  // namespace sb::decompiler
