// The train source: the [generale] rows, adhesion, speeds, stations,
// signals in the order that leaves each approach code to the row that wrote
// it last, slowdowns and abbattimento points.
#include <algorithm>
#include <map>
#include <set>

#include "compiler/cell_kinds.h"
#include "compiler/input_limits.h"
#include "compiler/post_processing.h"
#include "compiler/route_values.h"
#include "compiler/storers.h"
#include "decompile/decompiler_parts.h"

namespace sb::decompiler {

namespace {

// The section headers of the train source, by their place in
// section_headers().
enum TrainSection {
  kGenerale,
  kAderenze,
  kVelLimite,
  kStazioni,
  kRallentamenti,
  kSegnali,
  kCodici,
  kFine
};

// ---- generale and running values ----

void generale(const DecodedScenario& s, Rows& r) {
  const oggetto& line = s.items[kLineItem];
  const oggetto& train = s.items[kTrainItem];
  add(r, generale_row(Row::kNumeroVetture, {line.valore_c}), item(kLineItem, {"valore_c"}));
  add(r, generale_row(Row::kPercentualeMassaFrenata, {line.valore_a}),
      item(kLineItem, {"valore_a"}));
  add(r, generale_row(Row::kSabbia, {train.parametro1}), item(kTrainItem, {"parametro1"}));
  // The clock's numbers separated by blanks alone, as the built-in train
  // writes them.
  std::string clock(keyword(Row::kOrologio));
  clock += ",    ";
  clock += number(train.parametro3);
  clock += pad(train.parametro4, 17);
  clock += pad(train.parametro5, 13);
  clock += ' ';
  add(r, clock, item(kTrainItem, {"parametro3", "parametro4", "parametro5"}));
}

void adhesion(const DecodedScenario& s, Rows& r) {
  const std::vector<RunStart> rs = runs(s, [](const cella& c) { return int{c.aderenza}; });
  const Message doubt = tail_doubt(s, &cella::aderenza);
  for (std::size_t i = 0; i < rs.size(); ++i) {
    std::string row(keyword(Row::kAderenza));
    row += ',';
    row += pad(cell_start_position(rs[i].cell), 8);
    row += ',';
    row += pad(rs[i].value, 6);
    add(r, row, run_origin(s, rs, i), i + 1 == rs.size() ? doubt : Message());
  }
}

void speeds(const DecodedScenario& s, Rows& r) {
  // Of the speeds stored as the same fifth, the multiple of 5.
  const std::vector<RunStart> rs = runs(s, speed_limit_kmh);
  const Message doubt = tail_doubt(s, &cella::velocita);
  for (std::size_t i = 0; i < rs.size(); ++i) {
    const std::int64_t c = rs[i].cell;
    std::string row(keyword(Row::kVelocita));
    row += ',';
    row += c == 0 ? pad(0, 4) : pad(cell_start_position(c), 8);
    row += ',';
    row += pad(rs[i].value, 6);
    add(r, row, run_origin(s, rs, i), i + 1 == rs.size() ? doubt : Message());
  }
}

// ---- stations and signals ----

// A row that writes approach codes: the cells and the codes.
struct Writer {
  std::vector<std::pair<std::int64_t, Byte>> codes;
};

// The rows that write approach codes, stations first (in item order) and
// then signals (along the line), each with the codes it writes.
struct CodeWriters {
  Rows rows;
  std::vector<Writer> writers;
  std::size_t station_count = 0;
  std::map<std::int64_t, Byte> station_codes;  // the approach codes of the stations, by cell
};

// The rows in an order where each cell's approach code is written last by a
// row that writes it: every row that writes another code there comes before
// one that writes it, and the stations keep their order. Among the orders
// that do, the one nearest the given order; where none does, the given order
// for what is left.
std::vector<std::size_t> approach_order(const DecodedScenario& s, const CodeWriters& w) {
  const std::size_t n = w.writers.size();
  std::vector<std::vector<std::size_t>> after(n);
  std::vector<std::size_t> before_count(n, 0);
  const auto edge = [&](std::size_t a, std::size_t b) {
    after[a].push_back(b);
    ++before_count[b];
  };
  for (std::size_t k = 1; k < w.station_count; ++k) edge(k - 1, k);
  std::map<std::int64_t, std::vector<std::pair<std::size_t, Byte>>> by_cell;
  for (std::size_t i = 0; i < n; ++i)
    for (const auto& [cell, code] : w.writers[i].codes) by_cell[cell].push_back({i, code});
  for (const auto& [cell, list] : by_cell) {
    // Only codes inside the route are collected; a cell outside it has no
    // final code to keep.
    if (list.size() < 2 || cell < 0 || cell > s.last_cell) continue;
    const Byte final_code = s.cell(cell).avviso;
    std::optional<std::size_t> winner;
    for (const auto& [i, code] : list)
      if (code == final_code) winner = i;
    if (!winner) continue;
    for (const auto& [i, code] : list)
      if (code != final_code && i != *winner) edge(i, *winner);
  }
  std::set<std::size_t> ready;
  for (std::size_t i = 0; i < n; ++i)
    if (before_count[i] == 0) ready.insert(i);
  std::vector<std::size_t> order;
  std::vector<bool> done(n, false);
  while (order.size() < n) {
    std::size_t i = 0;
    if (!ready.empty()) {
      i = *ready.begin();
      ready.erase(ready.begin());
    } else {
      // A cycle: the first row not yet placed.
      while (done[i]) ++i;
    }
    done[i] = true;
    order.push_back(i);
    for (const std::size_t b : after[i])
      if (--before_count[b] == 0 && !done[b]) ready.insert(b);
  }
  return order;
}

// The length of a station and its field 6, which the item does not hold:
// its area gives them back.
struct StationArea {
  std::int64_t length = 0;
  std::int64_t field6 = 0;
  Message doubt;
};

StationArea station_area(const oggetto& o) {
  const Long P = o.valore_c;
  StationArea a;
  a.field6 = o.marca3;
  std::int64_t end = 0;
  if (o.genere == 5 || o.genere == 6) {
    a.length = std::int64_t{P} - o.valore_a;
    end = std::int64_t{P} + 150;
    a.field6 = 0;
  } else if (o.genere == 7 || o.genere == 8) {
    a.length = std::int64_t{P} - o.valore_a;
    end = std::int64_t{P} + a.length;
    a.field6 = 0;
  } else {
    a.length = 2 * (std::int64_t{P} - o.valore_a);
    end = std::int64_t{P} + a.length / 2;
    // A non-zero field 6 lengthens the area by 50 m; the first station has
    // it cleared after its area is made.
    if (o.valore_b == end + 50) {
      end += 50;
      if (a.field6 == 0) a.field6 = 1;
    } else if (a.field6 != 0) {
      a.doubt = tr("marca3 is set but the area is not lengthened");
    }
  }
  if (end != o.valore_b && a.doubt.empty())
    a.doubt = tr("the station area {1} to {2} follows from no length", number(o.valore_a),
                 number(o.valore_b));
  if (a.doubt.empty() && (P % kCellLength != 0 || a.length % kStationLengthUnit != 0))
    a.doubt = tr("the station's position or length is not one that the reader accepts");
  return a;
}

std::string station_row(const oggetto& o, const StationArea& a, const std::string& name) {
  const Long t = o.valore_d;
  const std::int64_t fields[] = {o.valore_c, o.genere,     a.length,      o.opzione,
                                 o.marca4,   a.field6,     o.parametro1,  o.parametro2,
                                 o.marca1,   o.parametro3, o.parametro4,  o.parametro5,
                                 o.marca2,   t / 3600,     t % 3600 / 60, t % 60};
  constexpr std::size_t kWidths[] = {8, 3, 5, 3, 2, 2, 3, 1, 1, 3, 1, 1, 5, 4, 2, 2};
  std::string row(keyword(Row::kStazione));
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    row += ',';
    row += pad(fields[i], kWidths[i]);
  }
  row += ", ";
  row += name;
  return row;
}

// The approach codes 81 to 84 in the four cells before a station's end
// mark, nearest the end first. As in the reader, a code that would fall past
// the last cell ends the list: no row writes it or those after it.
Writer station_codes(const DecodedScenario& s, const oggetto& o) {
  Writer w;
  if (o.genere >= 25 || o.genere == 5 || o.genere == 6) return w;
  const double E = o.valore_b;
  for (int k = 1; k <= 4; ++k) {
    if (E / 50.0 - k - 1 <= 1) continue;
    const std::int64_t c = arrotonda(E / 50.0 - k - 1);
    if (c > s.last_cell) break;
    w.codes.push_back({c, low8(80 + k)});
  }
  return w;
}

// Why no station row gives back a station whose end mark falls outside the
// route's cells, or where the reader refuses it (code 24).
Message end_outside(const DecodedScenario& s, std::size_t item, Long end, std::int64_t end_cell) {
  const std::string n = number(static_cast<std::int64_t>(item));
  if (end_cell <= s.last_cell)
    return tr(
        "station item {1} ends at km {2} ({3} m, cell {4}), at the start of the line, where "
        "no station row can end",
        n, kilometre_text(end), number(end), number(end_cell));
  return tr(
      "station item {1} ends at km {2} ({3} m, cell {4}), past the route's last cell {5} "
      "(km {6}): no station row puts its end mark there",
      n, kilometre_text(end), number(end), number(end_cell), number(s.last_cell),
      kilometre_text(static_cast<double>(s.last_cell * kCellLength)));
}

void stations(const DecodedScenario& s, CodeWriters& w) {
  const std::int64_t last = std::max<std::int64_t>(s.last_cell, 0);
  for (std::size_t k = kFirstStationItem; k <= s.last_station; ++k) {
    const oggetto& o = s.items[k];
    const StationArea area = station_area(o);
    Message doubt = area.doubt;
    Message name_doubt;
    const std::string name = text_field(o.testo, &name_doubt);
    if (doubt.empty()) doubt = name_doubt;
    // Its end mark and approach codes come with it.
    const std::int64_t end_cell = cell_of(Placement::kStationEnd, o.valore_b);
    Writer codes = station_codes(s, o);
    for (const auto& [c, code] : codes.codes) w.station_codes[c] = code;
    if (o.genere < 25 && (o.valore_b / 50.0 - 1 <= 1 || end_cell > s.last_cell))
      doubt = end_outside(s, k, o.valore_b, end_cell);
    RowOrigin origin = cells(std::clamp<std::int64_t>(end_cell - 4, 0, last),
                             std::clamp<std::int64_t>(end_cell, 0, last));
    origin.item = k;
    add(w.rows, station_row(o, area, name), origin, doubt);
    w.writers.push_back(std::move(codes));
  }
  w.station_count = w.rows.size();
}

// The side sx x 3 + dx of the signal in cell c: of the usual sides that fit
// its dato4, the one whose approach codes its four cells hold (the most of
// them, when later rows wrote over some), else the one of dato4's last
// digit. Returned as the value T with T = side (mod 256) and dato4 - T a
// multiple of 10.
std::int64_t signal_side(const DecodedScenario& s,
                         const std::map<std::int64_t, Byte>& station_codes, std::int64_t c,
                         int by_dato4, Integer dato4) {
  int best = by_dato4;
  int best_score = 0;
  // The sides an author writes (sx 0 to 3, dx 0 to 2), and no other: codes
  // that other rows wrote over this signal's match a large side by chance
  // more often than a signal has one. A signal whose codes were all written
  // over keeps the side of dato4's last digit.
  constexpr int kUsualSides = 12;
  for (int side = 0; side < kUsualSides; ++side) {
    if ((side - dato4) % 2 != 0) continue;
    int score = 0;
    for (int k = 1; k <= 4; ++k) {
      const std::int64_t p = c - 2 * k;
      const Byte code = low8(side * 10 + k);
      // A code that a station writes there tells nothing of the signal.
      const auto station = station_codes.find(p);
      if (station != station_codes.end() && station->second == code) continue;
      if (p >= 0 && s.cell(p).avviso == code) ++score;
    }
    if (score > best_score || (score == best_score && side == by_dato4)) {
      best = side;
      best_score = score;
    }
  }
  for (std::int64_t t = best; t < best + 1280; t += 256) {
    if ((std::int64_t{dato4} - t) % 10 == 0) return t;
  }
  return by_dato4;
}

// The signal row of cell c, whose side signal_side gave.
std::string signal_row(const cella& z, std::int64_t c, std::int64_t side) {
  SignalFields f = signal_fields(z);
  // dato4 = rapp x 10 + sx x 3 + dx, and the approach codes are
  // (sx x 3 + dx) x 10 + 1 to 4, in a byte: the codes tell the side
  // sx x 3 + dx where dato4 alone cannot (from 10 on).
  f.rapp = static_cast<int>((std::int64_t{z.dato4} - side) / 10);
  if (z.tempo_segnale != 0) {
    // A time is kept only when sx is 2: dx makes up the rest.
    f.sx = 2;
    f.dx = static_cast<int>(side - 6);
  } else if (side / 3 <= 255) {
    f.sx = static_cast<int>(side / 3);
    f.dx = static_cast<int>(side % 3);
  } else {
    f.sx = 0;
    f.dx = static_cast<int>(side);
  }
  // Times from 1 to 100 are stored as 101: a stored value there comes from
  // the same value plus 256.
  const int tempo =
      z.tempo_segnale >= 1 && z.tempo_segnale <= 100 ? z.tempo_segnale + 256 : z.tempo_segnale;
  const std::int64_t fields[] = {
      point_position(c), f.sx, f.s1, f.s2, f.s3, f.rapp, f.dx, f.d1, f.d2, f.d3};
  constexpr std::size_t kWidths[] = {8, 4, 2, 2, 3, 2, 5, 3, 1, 1};
  std::string row(keyword(Row::kSegnale));
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    row += ',';
    row += pad(fields[i], kWidths[i]);
  }
  row += ", ";
  row += number(tempo);
  return row;
}

void signals(const DecodedScenario& s, CodeWriters& w) {
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    const cella& z = s.cell(c);
    if (z.genere != kSignal) continue;
    const SignalFields f = signal_fields(z);
    const std::int64_t side = signal_side(s, w.station_codes, c, f.sx * 3 + f.dx, z.dato4);
    add(w.rows, signal_row(z, c, side), cells(std::max<std::int64_t>(c - 8, 0), c),
        element_doubt(c));
    Writer codes;
    for (int k = 1; k <= 4; ++k)
      if (c - 2 * k >= 0) codes.codes.push_back({c - 2 * k, low8(low8(side) * 10 + k)});
    w.writers.push_back(std::move(codes));
  }
}

// ---- slowdowns ----

// The end of the slowdown that starts in cell `start`: a cell of the same
// values not yet claimed, the nearest after the start, else before it; the
// start itself when the two shared its cell.
std::int64_t slowdown_end(const DecodedScenario& s, std::int64_t start,
                          std::set<std::int64_t>& claimed) {
  const cella& z0 = s.cell(start);
  const auto matches = [&](std::int64_t c) {
    const cella& z = s.cell(c);
    return z.genere == kSlowdownEnd && !claimed.contains(c) && z.dato1 == z0.dato1 &&
           z.dato2 == z0.dato2 && z.dato3 == z0.dato3;
  };
  for (std::int64_t c = start + 1; c <= s.last_cell; ++c) {
    if (matches(c)) {
      claimed.insert(c);
      return c;
    }
  }
  for (std::int64_t c = start - 1; c >= 0; --c) {
    if (matches(c)) {
      claimed.insert(c);
      return c;
    }
  }
  return start;
}

// The first of the four cells before the warning point in cell w that a
// slowdown starting in cell c marked, or -1 when none did. A start at
// x = 50 (c - 1) puts them right before the warning point; a start 25 m
// earlier, when c is even, rounds the warning point up and its first cell
// down, leaving one cell between them.
std::int64_t before_warning_cell(const DecodedScenario& s, std::int64_t w, std::int64_t c) {
  const auto first_of_four = [&](std::int64_t b) {
    return b >= 0 && b <= s.last_cell && s.cell(b).genere == kBeforeWarning && s.cell(b).dato1 == 1;
  };
  if (first_of_four(w - 1)) return w - 1;
  if (c % 2 == 0 && first_of_four(w - 2)) return w - 2;
  return -1;
}

// The length that, from a start at x, puts the end into cell e.
Long slowdown_length(Long x, std::int64_t c, std::int64_t e) {
  const Long l = low32((e - c) * kCellLength);
  const auto end_cell = [&](Long length) {
    return arrotonda((static_cast<double>(x) + static_cast<double>(length)) / 50.0 + 1.0);
  };
  return end_cell(l) == e ? l : low32(std::int64_t{l} + kCellLength / 2);
}

void slowdowns(const DecodedScenario& s, Rows& r) {
  std::set<std::int64_t> claimed;
  const auto genere = [&](std::int64_t c) {
    return c >= 0 && c <= s.last_cell ? s.cell(c).genere : Byte{255};
  };
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    if (genere(c) != kSlowdownStart) continue;
    const cella& start = s.cell(c);
    const std::int64_t e = slowdown_end(s, c, claimed);
    // The warning point stands 24 cells before the start when the slowdown
    // starts after 1500 m; a start in cell 31 may or may not have one, by
    // where in the cell it starts.
    Long x = point_position(c);
    const std::int64_t w = c - kWarningDistance / kCellLength;
    const bool warning = w >= 0 && genere(w) == kSlowdownWarning && s.cell(w).dato1 == start.dato1;
    if (warning && x <= 1500) x = 1510;
    const std::int64_t before = warning && x > 1500 ? before_warning_cell(s, w, c) : -1;
    if (before >= 0 && before == w - 2) x = low32(std::int64_t{x} - kCellLength / 2);
    std::int64_t d_v = start.dato2;
    // A d_v whose low 16 bits are 0 still marks the cells before the
    // warning point.
    if (d_v == 0 && before >= 0 && s.cell(before).dato2 == 1) d_v = 65536;
    Message doubt;
    if (x > 1500 && !warning) doubt = tr("the slowdown has no warning point where it should");
    if (doubt.empty()) doubt = element_doubt(c);
    const std::int64_t fields[] = {start.dato1, slowdown_length(x, c, e), start.dato3,
                                   before >= 0 ? 1 : 0, d_v};
    std::string row(keyword(Row::kRallentamento));
    row += ",   ";
    row += number(x);
    for (const std::int64_t f : fields) {
      row += ",  ";
      row += number(f);
    }
    const std::int64_t first = before >= 0 ? before - 3 : (warning ? w - 4 : c);
    add(r, row, cells(std::min({c, e, first}), std::max(c, e)), doubt);
  }
}

// ---- abbattimento points ----

// The kind-12 cells of 180 that are abbattimento points rather than marks of
// the post-processing: the pass is run on the route without them, and those
// that it does not place again are points. Sets *doubt when the pass does
// not give the route's marks back.
std::set<std::int64_t> points_of_180(const DecodedScenario& s, Message* doubt) {
  std::vector<std::int64_t> candidates;
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    const cella& z = s.cell(c);
    if (z.genere == kMark && z.dato1 == 180) candidates.push_back(c);
  }
  std::set<std::int64_t> points;
  if (candidates.empty()) return points;
  RouteModel m;
  for (int round = 0; round <= static_cast<int>(candidates.size()); ++round) {
    m.percorso = s.cells;
    for (const std::int64_t c : candidates) {
      if (points.contains(c)) continue;
      cella& z = m.percorso[static_cast<std::size_t>(c)];
      z.genere = kFree;
      z.dato1 = 0;
    }
    run_post_processing(m);
    bool added = false;
    for (const std::int64_t c : candidates) {
      const cella& z = m.percorso[static_cast<std::size_t>(c)];
      if (points.contains(c) || (z.genere == kMark && z.dato1 == 180)) continue;
      points.insert(c);
      added = true;
    }
    if (!added) break;
  }
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    const cella& a = m.percorso[static_cast<std::size_t>(c)];
    const cella& b = s.cell(c);
    if (a.genere != b.genere || a.dato1 != b.dato1) {
      *doubt = tr("the marks of the post-processing do not come out as in cell {1}", number(c));
      break;
    }
  }
  return points;
}

// Kind 13 and kind 12 with a value other than 180 are abbattimento points as
// they stand; a kind-12 cell of 180 may be a mark of the post-processing or
// a point of value 180 (points_of_180).
void abbattimento(const DecodedScenario& s, Rows& r) {
  Message pass_doubt;
  const std::set<std::int64_t> points = points_of_180(s, &pass_doubt);
  for (std::int64_t c = 0; c <= s.last_cell; ++c) {
    const cella& z = s.cell(c);
    std::int64_t value = 0;
    if (z.genere == kMarkWithoutValue) {
      value = 0;
    } else if (z.genere == kMark && (z.dato1 != 180 || points.contains(c))) {
      // A value above 0 is stored as its low 16 bits.
      value = z.dato1 > 0 ? z.dato1 : std::int64_t{z.dato1} + 65536;
    } else {
      continue;
    }
    Message doubt = element_doubt(c);
    if (doubt.empty() && !pass_doubt.empty()) doubt = pass_doubt;
    std::string row(keyword(Row::kAbbattimento));
    row += ",   ";
    row += number(cell_start_position(c));
    row += ",   ";
    row += number(value);
    add(r, row, cells(c, c), doubt);
  }
  // On the last row, or on the header when there is none.
  if (!pass_doubt.empty() && r.back().doubt.empty()) r.back().doubt = pass_doubt;
}

}  // namespace

DecompiledSource train_source(const DecodedScenario& s) {
  DecompiledSource out;
  Rows& r = out.rows;
  add(r, header(Source::kTrain, kGenerale));
  generale(s, r);
  add(r, header(Source::kTrain, kAderenze));
  adhesion(s, r);
  add(r, header(Source::kTrain, kVelLimite));
  speeds(s, r);
  // Stations and signals in the order that leaves each approach code to
  // the row that wrote it last: the signals that must come before a
  // station stand among the stations.
  CodeWriters w;
  stations(s, w);
  signals(s, w);
  const std::vector<std::size_t> order = approach_order(s, w);
  std::size_t i = 0;
  add(r, header(Source::kTrain, kStazioni));
  for (std::size_t placed = 0; i < order.size() && placed < w.station_count; ++i) {
    if (order[i] < w.station_count) ++placed;
    r.push_back(std::move(w.rows[order[i]]));
  }
  add(r, header(Source::kTrain, kRallentamenti));
  slowdowns(s, r);
  add(r, header(Source::kTrain, kSegnali));
  for (; i < order.size(); ++i) r.push_back(std::move(w.rows[order[i]]));
  add(r, header(Source::kTrain, kCodici));
  abbattimento(s, r);
  add(r, header(Source::kTrain, kFine));
  return out;
}

}  // namespace sb::decompiler
