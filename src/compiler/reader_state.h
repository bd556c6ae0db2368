// The state that both phases of the source reader share for one call of
// memorizza_dati, and the helpers both phases use. Internal to the reader.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/error_codes.h"
#include "compiler/field_reader.h"
#include "compiler/input_limits.h"
#include "compiler/source_reader.h"
#include "compiler/source_text.h"
#include "sources/row_syntax.h"

namespace sb {

// What a row handler tells the loop of its phase.
enum class RowOutcome {
  kContinue,  // go on with the next test or the next pass
  kEndLoop,   // code 15: the loop ends, the end-of-phase steps follow
  kReturn,    // a code that ends the reading at once
  kSkipRow,   // checking: the row was refused and recorded; go on with the next line
};

struct ReaderState;

// A running value of the cells (gradient, speed, adhesion): each row gives
// the value from its position on. A row's cells are filled only when the
// next row, or the end of the phase, says where its value ends, so the state
// between rows is the row in force and the first cell not yet set.
struct RunningValue {
  RunningValue(Byte cella::*f, const char* n, Byte (*s)(Long), Long (*k)(Byte), bool stops)
      : field(f), name(n), stored(s), kept(k), stops_before_last_cell(stops) {}

  Byte cella::*field;          // the byte of the cell it fills
  const char* name;            // "gradient": for the order check's words
  Byte (*stored)(Long value);  // the byte a row's value is stored as; may throw ReadError
  // What a stored byte means in the row's own terms (a gradient of byte 156
  // is +56), or nullptr when every value that is stored is kept (a speed
  // that does not fit is refused, not cut): a value that comes back
  // otherwise is warned of.
  Long (*kept)(Byte stored);
  // The fill of a speed row never writes the last cell; the others may.
  bool stops_before_last_cell;

  Long fill = 0;                   // the first cell not yet set
  Long previous = 0;               // the value in force, as its row gave it
  std::optional<Long> last_row;    // the position of the last row, for the order check
  std::optional<SourcePlace> row;  // the row whose value the next cells take
};

// The stored bytes of the three running values: gradient + 100, speed / 5
// (refused when it does not fit), adhesion as it is, in 8 bits.
Byte stored_gradient(Long value);
Byte stored_speed(Long value);
Byte stored_adhesion(Long value);
// The gradient a stored byte means: the byte less 100.
Long gradient_of_byte(Byte b);
// The adhesion a stored byte means: the byte itself.
Long adhesion_of_byte(Byte b);

struct ReaderState {
  ReaderState(RouteModel& model, SourceFiles& files, ReaderReport& r, ReadMode read_mode)
      : m(model), sources(files), report(r), mode(read_mode) {}

  RouteModel& m;
  SourceFiles& sources;
  ReaderReport& report;
  const ReadMode mode;
  bool checking() const { return mode == ReadMode::kCheck; }
  std::optional<FieldReader> reader;  // the source being read
  Source current = Source::kLine;
  Field keyword;  // the candidate keyword field (`riga`)

  Long next_sign_slot = kFirstSignSlot;  // item that the next sign text takes
  RunningValue gradient{&cella::pendenza, N_("gradient"), stored_gradient, gradient_of_byte, false};
  Long geometry_metre = 2;             // next metre of the track plan to compute
  std::optional<Long> last_curve_end;  // where the last curve row ends

  // The row being read: its syntax, once a handler has taken its keyword.
  const RowSyntax* row_syntax = nullptr;
  int last_warned_line = 0;          // one warning of a kind per line is enough
  TextForm form = TextForm::kPlain;  // how the source being read was saved
  // The text field that a row read last (a sign's, a station's name): a
  // field after it on its line is what an unquoted comma cut off.
  std::optional<Field> last_text;
  // The `lunghezza percorso` field, for the warning of a length in kilometres.
  std::optional<Field> length_field;
  bool length_warned = false;
  bool stations_full = false;  // checking: code 10 was given, later stations are not read

  // The speed boards, to be held to the speed limits once both sources are read.
  struct Boards {
    std::int64_t cell;
    Long speeds[6];  // vas, vbs, vcs, vad, vbd, vcd
    SourcePlace place;
  };
  std::vector<Boards> boards;

  // The stations with a time, to be held to the speed limits once both
  // sources are read.
  struct TimedStation {
    Long position;
    Long time;  // seconds from midnight
    std::string name;
    SourcePlace place;
  };
  std::vector<TimedStation> timed_stations;

  // The slowdowns, to be held to the speed limits once both sources are read.
  struct Slowdown {
    std::int64_t start;  // the start and end cells
    std::int64_t end;
    Long position;
    Long speed;
    SourcePlace place;        // the row's position field
    SourcePlace speed_place;  // its speed field
  };
  std::vector<Slowdown> slowdowns;

  Long line_length() const { return m.oggetti[84].valore_b; }

  // The place of a field of the source being read. A field made without its
  // end (the place of a header that is missing) is taken as empty.
  SourcePlace place_of(const Field& f) const {
    return {current, f.line, f.column, std::max(f.end_column, f.column)};
  }

  // A warning at the place of a field of the source being read.
  void warn(Warning w, const Field& at, Message message);
  // Warns when a profile row comes before the row read last.
  // `profile` names the rows in the catalogue's words ("gradient").
  void check_order(std::optional<Long>* last, Long p, const Field& at, const char* profile);

  // Opens a source for reading; false when it does not exist.
  bool open(Source s);
  // A source opened that is no Windows-1252 text (UTF-16, NUL bytes): code
  // 210, named by how it was saved, and true. A UTF-8 byte-order mark is
  // only warned of: it stands before [generale], where nothing is read.
  bool refuse_unreadable();
  // Reads up to the field that holds [generale], into `keyword`; false when
  // there is none. The first row before it is told of, unless it is a
  // comment line, which is passed over whole. `blank`, when given, tells
  // whether every field read was empty.
  bool find_generale(bool* blank = nullptr);
  // Closes the source being read and deletes it.
  void close_and_remove(Source s);

  // Records a code, with a position in metres when it has one, at the place of
  // the given field.
  void record(Long code, const Field& at);
  void record(Long code, const Field& at, Long position);
  void record_without_place(Long code);

  // The range test of a row position: (p + margin) / 50 must not exceed the
  // last cell. A model without cells cannot be written into: ReadError.
  bool in_range(Long p, Long margin = kPositionMargin) const;
  // The range test that records code 15 when it fails; true then. The row's
  // handler then returns range_failure(): by the rules code 15 ends the loop
  // of the phase, when checking only the row.
  bool out_of_range(Long p, const Field& at, Long margin = kPositionMargin);
  RowOutcome range_failure() const {
    return checking() ? RowOutcome::kSkipRow : RowOutcome::kEndLoop;
  }

  // Ends the reading at once with `code`: the source being read is closed
  // and deleted. `at` is taken by value: it may be a field of the reader
  // that closing destroys. When checking, the code is recorded and only the
  // row is passed over, except for the codes after which nothing more can be
  // read (no [generale], a negative length).
  RowOutcome fail(Long code, Field at);
  RowOutcome fail(Long code, Field at, Long position);

  // Calls a storer. Only the storer's own refusal ends the reading (with the
  // row's position); a code recorded before it, such as a line-phase code 15,
  // is kept when the storer succeeds.
  template <typename Call>
  RowOutcome call_storer(const Field& at, Long position, Call call) {
    const Long before = m.codice_errore;
    m.codice_errore = 0;
    call();
    if (m.codice_errore > 0) return fail(m.codice_errore, at, position);
    m.codice_errore = before;
    return RowOutcome::kContinue;
  }

  // Reads the next candidate keyword field and skips up to `most` comment
  // fields (fields containing "-"). With `test_end`, an end-of-file test
  // follows each skip. Returns false when the field read last was the last
  // field of the file, so the loop must end without processing it.
  bool next_keyword(int most, bool test_end);

  // Runs the handler of a row whose keyword `syntax` names. When checking, a
  // field that cannot be read refuses the row (code 25, said in the row's
  // words) instead of ending the reading. A row that read on into the next
  // line is told of.
  template <typename Handler>
  RowOutcome row(const RowSyntax* syntax, Handler handler) {
    row_syntax = syntax;
    if (!checking()) return after_row(handler());
    try {
      return after_row(handler());
    } catch (const LimitError&) {
      throw;
    } catch (const ReadError& e) {
      if (!m.has_cells()) throw;
      const RecordedCode c = read_failure(e);
      m.codice_errore = c.code;
      report.codes.push_back(c);
      return RowOutcome::kSkipRow;
    }
  }
  RowOutcome after_row(RowOutcome e);

  // Code 25 for a field that could not be read, at the row where it belongs
  // and in its words.
  RecordedCode read_failure(const ReadError& e) const;

  // The warnings for a keyword field that no row took, by where it stands.
  void warn_unrecognised(RowPlace place);
  // A point element placed after the end of the line; `what` names it,
  // with its article ("the signal", "the speed boards", which are plural).
  void warn_beyond_line_end(Long p, const Field& at, const char* what, bool plural = false);
  // A text that is not Windows-1252; `at` is the text's own field.
  void check_text(const Field& at);
  // Warns when `value`, a row's field or a value made of its fields, does
  // not fit the `bits` of the cell or item field it goes into (16: signed, 8:
  // unsigned), and only its low bits are kept. `what` is the field's own text
  // (plain), or what the value is: a formula of the row's fields (plain, "s1 *
  // 10 + d1") or words of the catalogue ("the kind").
  void check_fits(const Field& at, const Message& what, std::int64_t value, int bits);
  // After a refusal with `code` for cell `c` already taken: says in the
  // code's detail what holds that cell and which row put it there.
  void explain_taken(Long code, std::int64_t c);
  // A code 15: a line length below 1000 m is warned of once, as kilometres
  // written for metres.
  void check_length_unit();
  // Notes a point element stored in a cell, for the diagnostics.
  void placed(Byte genere, std::int64_t cell, Long position, const Field& at);
  // Reports the cells from `first` up to `end` (not included) as filled with
  // `value` by `row`; nothing when no cell was filled or no row gave the value.
  void filled(const std::optional<SourcePlace>& row, Long first, Long end, Byte cella::*field,
              Byte value);
  // Holds every speed board to the speed limit at its cell (after both sources).
  void check_boards();
  // Warns of every stretch between two timed stations that the timetable
  // gives less time than the fastest run the speed limits allow.
  void check_timetable();
  // Warns of every slowdown faster than every speed limit along it, or
  // shorter than a cell.
  void check_slowdowns();
};

// A row of a running value: its position and value read, the cells of the
// row before it filled up to its position.
RowOutcome read_running_value(ReaderState& st, RunningValue& run);
// The end of a phase: the cells of the last row filled to the end.
void complete_running_value(ReaderState& st, RunningValue& run);

// The line phase; returns false when the reading ended and the train phase
// must not run.
bool read_line_source(ReaderState& st);
// The train phase.
void read_train_source(ReaderState& st);

}  // namespace sb
