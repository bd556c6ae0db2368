// The train phase of the source reader: the train's scalar data, the speed
// and adhesion profiles, signals, slowdowns, abbattimento marks and the
// timetable stations, then the check of the kilometric progressives.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "compiler/cell_kinds.h"
#include "compiler/reader_state.h"
#include "compiler/route_values.h"
#include "compiler/storers.h"
#include "sources/keywords.h"

namespace sb {

namespace {

constexpr int kComments = 2;

struct TrainState {
  RunningValue speed{&cella::velocita, N_("speed"), stored_speed, nullptr, true};
  RunningValue adhesion{&cella::aderenza, N_("adhesion"), stored_adhesion, adhesion_of_byte, false};
  Long station = 1;  // the item that the next station row fills
  std::optional<Long> last_station_row;
  std::optional<Long> last_time;  // the time of the last station row that has one
  std::string last_time_station;
};

// A Long computed from Longs, as the model's 32-bit arithmetic would: a
// result that does not fit is a fault of the conversion.
Long to_long(std::int64_t v) {
  if (v < std::numeric_limits<Long>::min() || v > std::numeric_limits<Long>::max())
    throw ReadError(tr("a computed value does not fit 32 bits"));
  return static_cast<Long>(v);
}

// The values a signal row stores in its cell's 16-bit and 8-bit fields,
// each warned of when it does not fit.
void check_signal_fields(ReaderState& st, const Long (&v)[11], const Field (&f)[11]) {
  const auto combined = [&](int i, int j, const char* what) {
    st.check_fits(f[i], plain(what), std::int64_t{v[i]} * 10 + v[j], 16);
  };
  combined(2, 7, "s1 * 10 + d1");
  combined(3, 8, "s2 * 10 + d2");
  combined(4, 9, "s3 * 10 + d3");
  st.check_fits(f[5], plain("rapp * 10 + sx * 3 + dx"),
                std::int64_t{v[5]} * 10 + std::int64_t{v[1]} * 3 + v[6], 16);
  if (v[1] == 2 && (v[10] < 1 || v[10] > 100)) st.check_fits(f[10], plain(f[10].text), v[10], 8);
}

RowOutcome read_signal(ReaderState& st) {
  Long v[11];
  Field f[11];
  for (int i = 0; i < 11; ++i) {
    v[i] = st.reader->read_long();
    f[i] = st.reader->last();
  }
  const Field& at = f[0];
  if (st.out_of_range(v[0], at)) return st.range_failure();
  const std::int64_t c = cell_of(Placement::kPoint, v[0]);
  // The approach cells already coded by another signal or a station.
  std::string covered;
  int covered_cells = 0;
  for (int k = 1; k <= 4; ++k) {
    if (st.m.cell_exists(c - 2 * k) &&
        st.m.percorso[static_cast<std::size_t>(c - 2 * k)].avviso != 0) {
      covered += (covered.empty() ? "" : ", ") + std::to_string(c - 2 * k);
      ++covered_cells;
    }
  }
  const RowOutcome e = st.call_storer(at, v[0], [&] {
    memo_segnale(st.m, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  });
  if (e != RowOutcome::kContinue) {
    st.explain_taken(kSignalCellTaken, c);
    return e;
  }
  st.placed(kSignal, c, v[0], at);
  check_signal_fields(st, v, f);
  st.warn_beyond_line_end(v[0], at, N_("the signal"));
  if (!covered.empty())
    st.warn(
        Warning::kApproachOverwritten, at,
        covered_cells == 1
            ? tr("the approach codes of this signal overwrite those already in cell {1}", covered)
            : tr("the approach codes of this signal overwrite those already in cells {1}",
                 covered));
  return e;
}

// The cell a refused slowdown found taken: the warning point, start or end,
// or the first of the four cells before the warning point that is taken or
// missing.
std::int64_t slowdown_cell_taken(const RouteModel& m, Long code, Long x, Long l) {
  if (code == kWarningCellTaken) return cell_of(Placement::kWarningPoint, x);
  if (code == kStartCellTaken) return cell_of(Placement::kPoint, x);
  if (code == kEndCellTaken) return cell_of(Placement::kPoint, low32(std::int64_t{x} + l));
  const std::int64_t first = cell_of(Placement::kBeforeWarning, x);
  for (std::int64_t c = first; c > first - 4; --c)
    if (!m.cell_exists(c) || !cella_libera(m.percorso[static_cast<std::size_t>(c)])) return c;
  return first;
}

RowOutcome read_slowdown(ReaderState& st) {
  Long v[6];
  Field f[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = st.reader->read_long();
    f[i] = st.reader->last();
  }
  const Field& at = f[0];
  if (st.out_of_range(v[0], at)) return st.range_failure();
  const RowOutcome e = st.call_storer(
      at, v[0], [&] { memo_rallentamento(st.m, v[0], v[1], v[2], v[3], v[4], v[5]); });
  const Long code = st.report.codes.empty() ? 0 : st.report.codes.back().code;
  if (e != RowOutcome::kContinue) {
    if (code >= kWarningCellTaken && code <= kBeforeWarningTaken)
      st.explain_taken(code, slowdown_cell_taken(st.m, code, v[0], v[2]));
    return e;
  }
  const std::int64_t start = cell_of(Placement::kPoint, v[0]);
  const std::int64_t end = cell_of(Placement::kPoint, low32(std::int64_t{v[0]} + v[2]));
  st.placed(kSlowdownStart, start, v[0], at);
  st.placed(kSlowdownEnd, end, v[0], at);
  st.slowdowns.push_back({start, end, v[0], v[1], st.place_of(at), st.place_of(f[1])});
  st.report.slowdowns.push_back({v[0], v[1], v[2]});
  st.check_fits(f[1], plain(f[1].text), v[1], 16);
  st.check_fits(f[3], plain(f[3].text), v[3], 16);
  if (v[5] != 0) st.check_fits(f[5], plain(f[5].text), v[5], 16);
  if (v[2] > 0 && v[2] < kCellLength) {
    st.warn(Warning::kShortSlowdown, f[2],
            tr("a slowdown {1} m long ends in the cell where it starts or the next: the length is "
               "in metres; for {1} km write {2}",
               f[2].text, std::int64_t{v[2]} * 1000));
  }
  st.warn_beyond_line_end(v[0], at, N_("the slowdown"));
  return e;
}

RowOutcome read_abbattimento(ReaderState& st) {
  RouteModel& m = st.m;
  const Long p = st.reader->read_long();
  const Field at = st.reader->last();
  const Long v = st.reader->read_long();
  const Field value = st.reader->last();
  if (st.out_of_range(p, at)) return st.range_failure();
  // Without the + 1 of the point elements.
  const std::int64_t c = cell_of(Placement::kCellStart, p);
  if (c < 0) return st.fail(kBeforeRouteStart, at, p);
  cella& cell = m.percorso[static_cast<std::size_t>(c)];
  if (!cella_libera(cell)) {
    const RowOutcome e = st.fail(kAbbattimentoCellTaken, at, p);
    st.explain_taken(kAbbattimentoCellTaken, c);
    return e;
  }
  if (v > 0) {
    cell.genere = kMark;
    cell.dato1 = low16(v);
    st.check_fits(value, plain(value.text), v, 16);
  } else {
    cell.genere = kMarkWithoutValue;
  }
  st.placed(cell.genere, c, p, at);
  st.warn_beyond_line_end(p, at, N_("the abbattimento point"));
  return RowOutcome::kContinue;
}

// The station's time in the timetable: warned of when it runs backwards,
// kept for the check against the line.
void time_station(ReaderState& st, TrainState& t, const oggetto& o, Long P, const Field& at) {
  if (o.valore_d == 0) return;
  if (t.last_time && o.valore_d < *t.last_time) {
    st.warn(Warning::kTimeBackwards, at,
            tr("station {1} is timed at {2}, before {3} above it at {4}: the timetable runs "
               "backwards",
               o.testo, clock_text(o.valore_d), t.last_time_station, clock_text(*t.last_time)));
  }
  t.last_time = o.valore_d;
  t.last_time_station = o.testo;
  st.timed_stations.push_back({P, o.valore_d, o.testo, st.place_of(at)});
}

// The station area from its position P and length L, each bound stored as
// soon as it is computed.
void station_area(oggetto& o, Long P, Long L, Long k) {
  const Byte genere = o.genere;
  if (genere == 5 || genere == 6) {
    o.valore_a = to_long(std::int64_t{P} - L);
    o.valore_b = to_long(std::int64_t{P} + 150);
    o.marca3 = 0;
  } else if (genere == 7 || genere == 8) {
    o.valore_a = to_long(std::int64_t{P} - L);
    o.valore_b = to_long(std::int64_t{P} + L);
    o.marca3 = 0;
  } else {
    o.valore_a = to_long(arrotonda(P - L / 2.0));
    o.valore_b = to_long(arrotonda(P + L / 2.0 + (o.marca3 != 0 ? 50 : 0)));
  }
  if (L < 600) o.marca4 = 0;
  if (k == 1) o.marca3 = o.marca4 = 0;
}

// The approach marks, nearest the end first, then the end mark, for kinds
// below 25. A mark that would fall beyond the last cell stops the row
// there; the marks written before it stay.
RowOutcome mark_station(ReaderState& st, const oggetto& o, Long k, Long P, const Field& at) {
  RouteModel& m = st.m;
  const Byte genere = o.genere;
  const double E = o.valore_b;
  if (genere >= kFirstPassingStationKind) return RowOutcome::kContinue;
  if (genere != 5 && genere != 6) {
    for (int n = 1; n <= 4; ++n) {
      if (E / 50.0 - n - 1 <= 1) continue;
      const std::int64_t c = arrotonda(E / 50.0 - n - 1);
      if (c > m.last_cell()) return st.fail(kBeyondLastCell, at, P);
      Byte& avviso = m.percorso[static_cast<std::size_t>(c)].avviso;
      if (avviso != 0 && avviso != 80 + n)
        st.warn(Warning::kApproachOverwritten, at,
                tr("the approach mark of station {1} overwrites the approach code {2} in cell {3}",
                   o.testo, avviso, c));
      avviso = low8(80 + n);
    }
  }
  if (E / 50.0 - 1 <= 1) return st.fail(kStationAtLineStart, at);
  const std::int64_t c = cell_of(Placement::kStationEnd, o.valore_b);
  if (c > m.last_cell()) return st.fail(kBeyondLastCell, at, P);
  cella& end = m.percorso[static_cast<std::size_t>(c)];
  if (!cella_libera(end))
    st.warn(Warning::kStationEndOverwrites, at,
            tr("the end mark of station {1} overwrites {2} in cell {3}", o.testo,
               kind_with_article_text(end.genere), c));
  end.genere = kStationEnd;
  end.dato1 = low16(k);
  st.placed(kStationEnd, c, P, at);
  return RowOutcome::kContinue;
}

RowOutcome read_station(ReaderState& st, TrainState& t) {
  RouteModel& m = st.m;
  FieldReader& in = *st.reader;
  const Field word = st.keyword;
  const Long k = t.station;
  // A station may not take an item that holds a sign text.
  if (k > st.next_sign_slot) return st.fail(kTooManyStations, word);
  oggetto& o = m.oggetti[static_cast<std::size_t>(k)];

  // Each field goes into the item as it is read: whatever a refused row has
  // read already stays there.
  const Long P = o.valore_c = in.read_long();
  const Field at = in.last();
  if (st.out_of_range(P, at, kStationMargin)) return st.range_failure();
  if (P % kCellLength != 0) return st.fail(kStationNotMultipleOf50, at, P);
  st.check_order(&t.last_station_row, P, at, N_("station"));
  o.genere = in.read_byte();
  const Long L = in.read_long();
  if (L % kStationLengthUnit != 0) return st.fail(kStationLength, in.last(), P);
  o.opzione = in.read_byte();
  o.marca4 = in.read_byte();
  o.marca3 = in.read_byte();
  o.parametro1 = in.read_integer();
  o.parametro2 = in.read_integer();
  o.marca1 = in.read_byte();
  o.parametro3 = in.read_integer();
  o.parametro4 = in.read_integer();
  o.parametro5 = in.read_integer();
  o.marca2 = in.read_byte();
  const Long hours = in.read_long();
  // The time's three fields, which its warnings mark.
  Field time = in.last();
  const Long minutes = in.read_long();
  const Long seconds = in.read_long();
  time.end_column = in.last().line == time.line ? in.last().end_column : time.end_column;
  const Field name = in.read_text();
  o.testo = name.text;
  // (h x 60 + m) x 60 + s, each step in 32 bits.
  const Long hm = to_long(std::int64_t{to_long(std::int64_t{hours} * 60)} + minutes);
  o.valore_d = to_long(std::int64_t{to_long(std::int64_t{hm} * 60)} + seconds);
  st.check_text(name);
  time_station(st, t, o, P, time);

  station_area(o, P, L, k);
  if (const RowOutcome e = mark_station(st, o, k, P, at); e != RowOutcome::kContinue) return e;
  st.warn_beyond_line_end(P, at, N_("the station"));
  if (k > 1 &&
      std::int64_t{o.valore_a} - kStationGap < m.oggetti[static_cast<std::size_t>(k - 1)].valore_b)
    return st.fail(kStationsTooClose, at, P);
  st.report.stations.push_back(
      {static_cast<std::size_t>(k), P, st.place_of(name), st.place_of(time)});
  t.station = k + 1;
  if (t.station >= st.next_sign_slot) return st.fail(kTooManyStations, word);
  return RowOutcome::kContinue;
}

// One pass of the main loop over the field in st.keyword.
RowOutcome element(ReaderState& st, TrainState& t) {
  namespace w = keywords;
  RouteModel& m = st.m;
  FieldReader& in = *st.reader;
  const std::string f = st.keyword.text;
  RowOutcome e = RowOutcome::kContinue;
  bool matched = false;
  auto attempt = [&](bool applies, std::string_view keyword, auto handler) {
    if (e != RowOutcome::kContinue || !applies) return;
    matched = true;
    e = st.row(row_syntax(keyword), handler);
  };
  const auto done = [] { return RowOutcome::kContinue; };
  attempt(contains(f, w::kFrenata) && contains(f, w::kMassa), "percentuale massa frenata",
          [&] { return m.oggetti[84].valore_a = in.read_long(), done(); });
  attempt(contains(f, w::kVetture), "numero vetture",
          [&] { return m.oggetti[84].valore_c = in.read_long(), done(); });
  attempt(contains(f, w::kVelocit), "velocita", [&] { return read_running_value(st, t.speed); });
  attempt(contains(f, w::kAderenza), "aderenza",
          [&] { return read_running_value(st, t.adhesion); });
  attempt(contains(f, w::kOrologio), "orologio", [&] {
    m.oggetti[86].parametro3 = in.read_integer();
    m.oggetti[86].parametro4 = in.read_integer();
    m.oggetti[86].parametro5 = in.read_integer();
    return done();
  });
  attempt(contains(f, w::kSabbia), "sabbia",
          [&] { return m.oggetti[86].parametro1 = in.read_integer(), done(); });
  attempt(contains(f, w::kSegnale), "segnale", [&] { return read_signal(st); });
  attempt(contains(f, w::kRallentamento), "rallentamento", [&] { return read_slowdown(st); });
  attempt(contains(f, w::kAbbattimento), "abbattimento", [&] { return read_abbattimento(st); });
  attempt(contains(f, w::kStazione), "stazione", [&] { return read_station(st, t); });
  if (!matched) st.warn_unrecognised(RowPlace::kTrain);
  if (matched && e == RowOutcome::kContinue && !f.empty() && f.front() == '[')
    st.warn(Warning::kKeywordInHeader, st.keyword,
            tr("the header `{1}` holds a keyword and is read as a row: name it otherwise", f));
  return e;
}

}  // namespace

void read_train_source(ReaderState& st) {
  RouteModel& m = st.m;
  // There is no existence test: a missing train source is a failure to read.
  if (!st.open(Source::kTrain)) throw ReadError(tr("the train source is missing"));
  FieldReader& in = *st.reader;
  TrainState t;

  if (st.refuse_unreadable()) return;
  // Everything before "[generale]" is ignored; a source without it gives no
  // train, which no author means.
  bool empty = true;
  if (!st.find_generale(&empty)) {
    st.fail(kTrainNoGenerale, Field{"", 1, 1, 0, 1});
    st.report.codes.back().message =
        empty ? tr("the train source is empty: it needs a [generale] header and the train's rows")
              : tr("the train source has no [generale] header, so nothing of it can be read: "
                   "begin it with [generale]");
    return;
  }
  while (!in.at_end()) {
    if (!st.next_keyword(kComments, true)) break;
    const RowOutcome e = element(st, t);
    if (e == RowOutcome::kReturn) return;
    if (e == RowOutcome::kEndLoop) break;
    if (e == RowOutcome::kSkipRow) in.resume_after_row();
  }

  // End of the phase: the speed and adhesion tails.
  st.close_and_remove(Source::kTrain);
  complete_running_value(st, t.speed);
  complete_running_value(st, t.adhesion);
  st.check_boards();
  st.check_timetable();
  st.check_slowdowns();

  // The kilometric progressives, as reordered, must start and end on a cell.
  for (int i = 81; i <= 83; ++i) {
    if (m.oggetti[i].valore_a % kCellLength != 0 || m.oggetti[i].valore_b % kCellLength != 0) {
      st.record_without_place(kProgressiveNotMultiple);
      break;
    }
  }
}

}  // namespace sb
