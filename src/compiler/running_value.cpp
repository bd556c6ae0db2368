// The rows of a running value, read the same way in both phases: the
// gradient rows of the line source, the speed and adhesion rows of the train
// source.
#include <cstdint>
#include <string>

#include "compiler/reader_state.h"

namespace sb {

namespace {

// Fills one running attribute (gradient, speed, adhesion) from its fill
// position up to the cell of `p`: the cells before arrotonda(p / 50) get the
// value in force before p. `limit` is the first cell the fill may not write.
// `value` is asked for only when a cell is written.
template <typename Value, typename Write>
void fill_run(Long p, Long* fill, std::int64_t limit, Value value, Write write) {
  const std::int64_t e = arrotonda(static_cast<double>(p) / 50.0);
  if (e <= 0) return;
  do {
    if (*fill >= limit) return;
    write(*fill, value());
    ++*fill;
  } while (*fill < e);
}

// Completes a running attribute at the end of a phase: the cell at the fill
// position, then each following cell below the last cell less 2. Returns the
// cell after the last one written (`fill` when none was).
template <typename Value, typename Write>
Long complete_run(const RouteModel& m, Long fill, Value value, Write write) {
  const Long n = m.last_cell();
  if (fill > n) return fill;
  write(fill, value());
  Long c = fill + 1;
  for (; c < n - 2; ++c) write(c, value());
  return c;
}

// Writes one cell of a running value.
void write_cell(RouteModel& m, const RunningValue& run, Long c, Byte b) {
  m.percorso[static_cast<std::size_t>(c)].*run.field = b;
}

}  // namespace

Byte stored_gradient(Long value) {
  return low8(std::int64_t{value} + 100);
}

// The stored speed: arrotonda(speed / 5), which must fit a Byte.
Byte stored_speed(Long value) {
  const std::int64_t r = arrotonda(static_cast<double>(value) / 5.0);
  if (r < 0 || r > 255) throw ReadError(tr("a speed of {1} km/h does not fit", value));
  return static_cast<Byte>(r);
}

Byte stored_adhesion(Long value) {
  return low8(value);
}

Long gradient_of_byte(Byte b) {
  return Long{b} - 100;
}

Long adhesion_of_byte(Byte b) {
  return b;
}

RowOutcome read_running_value(ReaderState& st, RunningValue& run) {
  RouteModel& m = st.m;
  const Long p = st.reader->read_long();
  const Field at = st.reader->last();
  const Long v = st.reader->read_long();
  const Field value_field = st.reader->last();
  // Checking, a value that cannot be stored is refused at its own row, as
  // the last field read, and the value before it stays in force. By the
  // rules it fails where its first cell is written, at the next row.
  if (st.checking()) (void)run.stored(v);
  if (st.out_of_range(p, at)) return st.range_failure();
  if (run.kept != nullptr && run.kept(run.stored(v)) != v) {
    st.warn(
        Warning::kValueTruncated, value_field,
        tr("the {1} {2} does not fit its byte and is stored as {3}: give a value from {4} to "
           "{5}",
           tr(run.name), value_field.text, run.kept(run.stored(v)), run.kept(0), run.kept(255)));
  }
  st.check_order(&run.last_row, p, at, run.name);
  const Long previous = run.previous;
  const Long from = run.fill;
  const std::int64_t limit = std::int64_t{m.last_cell()} + (run.stops_before_last_cell ? 0 : 1);
  fill_run(
      p, &run.fill, limit, [&] { return run.stored(previous); },
      [&](Long c, Byte b) { write_cell(m, run, c, b); });
  // The stored byte is asked for only when a cell took it: a speed that
  // does not fit is refused only where it is stored.
  if (run.fill > from) st.filled(run.row, from, run.fill, run.field, run.stored(previous));
  run.row = st.place_of(at);
  run.previous = v;
  return RowOutcome::kContinue;
}

void complete_running_value(ReaderState& st, RunningValue& run) {
  RouteModel& m = st.m;
  const Long previous = run.previous;
  const Long end = complete_run(
      m, run.fill, [&] { return run.stored(previous); },
      [&](Long c, Byte b) { write_cell(m, run, c, b); });
  if (end > run.fill) st.filled(run.row, run.fill, end, run.field, run.stored(previous));
}

}  // namespace sb
