/*
 * Opens each source for the reader state, refuses one that is not readable text, finds its
 * [generale] header, and records every code and warning into the report as rows are read. The fail
 * methods decide how reading goes on: when checking, a refused row is recorded and skipped unless
 * its code ends checking, while by the rules the current source is closed and removed and the
 * phase returns. after_row and read_failure turn a row that ran into the next line into a message
 * naming the missing field. memorizza_dati reads the line source, then the train source only when
 * that returned true, and turns a thrown read or limit error into one recorded code.
 */
#include "compiler/source_reader.h"

#include <algorithm>
#include <cctype>

#include "compiler/input_limits.h"
#include "compiler/reader_state.h"
#include "sources/keywords.h"
#include "sources/row_syntax.h"
#include "translation/language.h"

namespace sb {

bool ReaderState::open(Source s) {
  const std::optional<std::string_view> text = sources.load(s);
  // current is set even when the source does not exist, so a later fail or close_and_remove acts
  // on this source.
  current = s;
  // Lines are counted anew in each source.
  last_warned_line = 0;
  if (!text) return false;
  // The size is checked before a reader is built; the LimitError is caught in memorizza_dati,
  // which records the limit's code.
  if (text->size() > kMaxSourceBytes) {
    throw LimitError(kSourceTooLarge, tr("a source of {1} bytes, the largest is {2}", text->size(),
                                         kMaxSourceBytes));
  }
  form = text_form(*text);
  last_text.reset();
  reader.emplace(*text);
  // A 16-bit field keeps its low 16 bits and any other its low 8: 70000 in a 16-bit field is
  // stored as 4464.
  reader->on_truncation = [this](const Field& field, int bits, Long v) {
    const Long kept = bits == 16 ? Long{low16(v)} : Long{low8(v)};
    warn(Warning::kValueTruncated, field,
         tr("the value {1} does not fit its {2}-bit field and is stored as {3}", field.text, bits,
            kept));
  };
  return true;
}

bool ReaderState::refuse_unreadable() {
  const Field start{"", 1, 1, 0, 1};
  const bool line = current == Source::kLine;
  Message refusal;
  switch (form) {
    case TextForm::kPlain:
      return false;
    case TextForm::kUtf8WithMark:
      warn(Warning::kByteOrderMark, start,
           line ? tr("the line source begins with a UTF-8 byte-order mark: it was saved as UTF-8, "
                     "but the simulator reads Windows-1252; save it as Windows-1252 (ANSI)")
                : tr("the train source begins with a UTF-8 byte-order mark: it was saved as "
                     "UTF-8, but the simulator reads Windows-1252; save it as Windows-1252 "
                     "(ANSI)"));
      return false;
    case TextForm::kUtf16Le:
      refusal = tr("is saved as UTF-16 (little-endian)");
      break;
    case TextForm::kUtf16Be:
      refusal = tr("is saved as UTF-16 (big-endian)");
      break;
    case TextForm::kBinary:
      refusal = tr("holds NUL bytes, which no source holds: it is not a text file");
      break;
  }
  // fail pushes the kNotText code (and, by the rules, closes and deletes the source), so
  // codes.back() is that code and its message is replaced by one naming the form.
  fail(kNotText, start);
  report.codes.back().message =
      line ? tr("the line source {1}, and nothing of it can be read: save it as Windows-1252 "
                "(ANSI) text",
                refusal)
           : tr("the train source {1}, and nothing of it can be read: save it as Windows-1252 "
                "(ANSI) text",
                refusal);
  return true;
}

// Returns false when the text ends with no field holding the header; `blank` stays true only if
// every field read was empty.
bool ReaderState::find_generale(bool* blank) {
  FieldReader& in = *reader;
  // The first row before the header, told of only when there is a header:
  // without one the source's own error says it all.
  std::optional<Field> before;
  if (blank != nullptr) *blank = true;
  int previous_line = 0;
  int comment_line = 0;  // a comment line's other fields are part of the comment
  while (!in.at_end()) {
    keyword = in.read_text();
    if (contains(keyword.text, keywords::kGenerale)) {
      if (before)
        warn(Warning::kRowBeforeGenerale, *before,
             tr("`{1}` stands before the [generale] header, and everything before it is ignored",
                before->text));
      return true;
    }
    if (blank != nullptr && !keyword.text.empty()) *blank = false;
    // A field is the first on its line when its line is past the previous field's, so only a
    // line's first field can open a comment.
    const bool first_on_line = keyword.line > previous_line;
    previous_line = keyword.line;
    if (first_on_line && contains_exact(keyword.text, keywords::kCommento))
      comment_line = keyword.line;
    // The comment keyword's own field lies on comment_line, so it never becomes `before`; only a
    // field with a letter outside comment lines does.
    if (!before && keyword.line != comment_line &&
        std::any_of(keyword.text.begin(), keyword.text.end(), ::isalpha))
      before = keyword;
  }
  return false;
}

ReaderWarning reader_warning(Warning w, const SourcePlace& place, Message message) {
  std::string text = english().say(message);
  return {w, place, std::move(message), std::move(text)};
}

void ReaderState::warn(Warning w, const Field& at, Message message) {
  report.warnings.push_back(reader_warning(w, place_of(at), std::move(message)));
}

// Equal positions pass; `last` is updated even after a warning, so rows at 100, 50, 80 warn only
// at 50, since 80 is compared with 50.
void ReaderState::check_order(std::optional<Long>* last, Long p, const Field& at,
                              const char* profile) {
  if (*last && p < **last) {
    warn(Warning::kUnorderedRows, at,
         tr("{1} row at {2} m comes after a row at {3} m: rows of a profile must be in ascending "
            "order",
            tr(profile), p, **last));
  }
  *last = p;
}

void ReaderState::close_and_remove(Source s) {
  // The reader is dropped first because its text view stays valid only until the source is
  // removed.
  reader.reset();
  sources.remove(s);
}

// codice_errore keeps only the latest code, while the report keeps each one with its place.
void ReaderState::record(Long code, const Field& at) {
  m.codice_errore = code;
  report.codes.push_back({code, std::nullopt, place_of(at), {}, {}});
}

void ReaderState::record(Long code, const Field& at, Long position) {
  record(code, at);
  m.progressiva_errore = position;
  report.codes.back().position = position;
}

void ReaderState::record_without_place(Long code) {
  m.codice_errore = code;
  report.codes.push_back({code, std::nullopt, std::nullopt, {}, {}});
}

// Computed in double, so no rounding hides an overshoot: with last cell 200, 10000 m is in range
// (200) and 10001 m is not (200.02).
bool ReaderState::in_range(Long p, Long margin) const {
  if (!m.has_cells()) throw ReadError(tr("no line length was read before this row"));
  return (static_cast<double>(p) + margin) / 50.0 <= static_cast<double>(m.last_cell());
}

bool ReaderState::out_of_range(Long p, const Field& at, Long margin) {
  if (in_range(p, margin)) return false;
  record(kBeyondRange, at, p);
  check_length_unit();
  return true;
}

namespace {

// The codes after which a checking reader cannot go on either.
bool ends_checking(Long code) {
  return code == kNoGenerale || code == kTrainNoGenerale || code == kNotText ||
         code == kNegativeLength;
}

}  // namespace

// When checking, only the first kTooManyStations is recorded; each later one skips its row
// silently. By the rules every code ends the phase.
RowOutcome ReaderState::fail(Long code, Field at) {
  if (checking()) {
    if (code == kTooManyStations && stations_full) return RowOutcome::kSkipRow;
    stations_full = stations_full || code == kTooManyStations;
    record(code, at);
    return ends_checking(code) ? RowOutcome::kReturn : RowOutcome::kSkipRow;
  }
  close_and_remove(current);
  record(code, at);
  return RowOutcome::kReturn;
}

// Unlike the overload without a position, this one records every kTooManyStations when checking.
RowOutcome ReaderState::fail(Long code, Field at, Long position) {
  if (checking()) {
    record(code, at, position);
    return ends_checking(code) ? RowOutcome::kReturn : RowOutcome::kSkipRow;
  }
  close_and_remove(current);
  record(code, at, position);
  return RowOutcome::kReturn;
}

bool ReaderState::next_keyword(int most, bool test_end) {
  // Cleared so that after_row and read_failure never describe the previous row with its syntax.
  row_syntax = nullptr;
  keyword = reader->read_text();
  if (reader->at_end()) return false;
  // Up to `most` comment keywords are passed over; the end of the text is tested inside the loop
  // only when test_end is set.
  for (int i = 0; i < most && contains_exact(keyword.text, keywords::kCommento); ++i) {
    keyword = reader->read_text();
    if (test_end && reader->at_end()) return false;
  }
  reader->begin_row(keyword);
  return true;
}

namespace {

// "1st", "2nd", "11th".
Message ordinal(int n) {
  // 21 gives "21st", while 11, 12 and 112 fall in 11 to 13 by their last two digits and give
  // "11th", "12th" and "112th".
  const int tens = n % 100;
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) return tr("{1}st", n);
    if (n % 10 == 2) return tr("{1}nd", n);
    if (n % 10 == 3) return tr("{1}rd", n);
  }
  return tr("{1}th", n);
}

// "11 numbers", "17 fields": what a row takes after its keyword.
Message takes(const RowSyntax& r) {
  const std::size_t n = r.fields.size();
  if (r.ends_with_text && n == 1) return tr("1 text");
  if (r.ends_with_text) return tr("{1} fields", n);
  return n == 1 ? tr("1 number") : tr("{1} numbers", n);
}

// A keyword field that runs into the row's first number: "segnale 3200".
bool holds_a_number(std::string_view keyword) {
  // "segnale 3200" holds a blank followed only by digits, blanks and signs, so it is true;
  // "segnale A1" is false because of the letter.
  const std::size_t blank = keyword.find(' ');
  return blank != std::string_view::npos && blank + 1 < keyword.size() &&
         keyword.find_first_of("0123456789", blank) != std::string_view::npos &&
         keyword.find_first_not_of(" 0123456789+-", blank) == std::string_view::npos;
}

}  // namespace

RowOutcome ReaderState::after_row(RowOutcome e) {
  // A row that read fields of the next line without failing: the rules take
  // it so, but it is almost always a field left out.
  const auto& beyond = reader ? reader->first_field_beyond_row() : std::nullopt;
  // Warned only for a row that succeeded, has a syntax and read a field on a later line, once per
  // line: a keyword on a line already warned of is passed over.
  if (e == RowOutcome::kContinue && row_syntax != nullptr && beyond &&
      keyword.line > last_warned_line) {
    // What is left of the next line after the fields the row took is no row
    // of its own: it is not told of again.
    last_warned_line = reader->last().line;
    // A row with 10 fields on its own line had the next line's first field read as its 11th, hence
    // has + 1.
    const int has = reader->fields_on_row_line();
    warn(Warning::kRowContinues, keyword,
         tr("`{1}` takes {2}; this row has {3}, so the next line's `{4}` was read as its {5}: "
            "complete the row, or join the two lines",
            row_syntax->keyword, takes(*row_syntax), has, beyond->text, ordinal(has + 1)));
  }
  return e;
}

RecordedCode ReaderState::read_failure(const ReadError& e) const {
  // Code 25 with the error's reason, placed at the last field read, or at the keyword when no
  // reader is left.
  RecordedCode c{kReadFailure, std::nullopt, std::nullopt, e.reason(), {}};
  const Field& last = reader ? reader->last() : keyword;
  c.place = place_of(last);
  if (row_syntax == nullptr || !reader) return c;
  const std::string_view name = row_syntax->keyword;
  const auto& beyond = reader->first_field_beyond_row();
  // A header whose text held a row keyword was taken as that row, so the message points at the
  // header itself.
  const bool header = !keyword.text.empty() && keyword.text.front() == '[';
  if (header) {
    c.place = place_of(keyword);
    c.message =
        tr("the header `{1}` holds a keyword, so it was read as a `{2}` row, and {3}: name "
           "the header otherwise",
           keyword.text, name, e.reason());
  } else if (beyond && last.line > keyword.line) {
    const int has = reader->fields_on_row_line();
    c.place = place_of(keyword);
    if (holds_a_number(keyword.text)) {
      c.message =
          tr("`{1}` needs {2}; this row has {3}, and the next line's `{4}` was read as the "
             "{5} (the keyword field `{6}` holds a number: a comma is missing after the "
             "keyword)",
             name, takes(*row_syntax), has, beyond->text, ordinal(has + 1), keyword.text);
    } else {
      c.message =
          tr("`{1}` needs {2}; this row has {3}, and the next line's `{4}` was read as the "
             "{5}: give the missing fields, or put the row's fields on one line",
             name, takes(*row_syntax), has, beyond->text, ordinal(has + 1));
    }
  } else {
    const int index = reader->fields_on_row_line();
    // The failing field is the index-th of the row: index 3 names fields[2] as "the 3rd field"; an
    // index outside the syntax keeps the plain reason.
    if (index >= 1 && static_cast<std::size_t>(index) <= row_syntax->fields.size()) {
      c.message = tr("the {1} field of `{2}`, {3}: {4}", ordinal(index), name,
                     tr(row_syntax->fields[static_cast<std::size_t>(index - 1)]), e.reason());
    }
  }
  return c;
}

void memorizza_dati(RouteModel& m, SourceFiles& sources, ReaderReport* report, ReadMode mode) {
  ReaderReport local;
  // A local report stands in when the caller passes none, so the state always has a report to
  // write to.
  ReaderState st{m, sources, report != nullptr ? *report : local, mode};
  m.oggetti[85].testo = m.scenario;
  m.oggetti[86].testo = m.treno;
  // The trap: whatever could not be read ends the reading with code 25, input
  // beyond a limit with the limit's code; both sources that still exist are
  // deleted.
  auto trap = [&](const ReadError& e, Long code) {
    // read_failure uses the reader's last field and row, so it must run before the reader is
    // reset.
    RecordedCode c = st.read_failure(e);
    c.code = code;
    // For a limit code the row-worded message is dropped so the code's own message stands; the
    // reason stays in `detail`.
    if (code != kReadFailure) c.message = {};
    st.reader.reset();
    // When checking, sources are never deleted; by the rules each source that still exists is.
    if (!st.checking()) {
      for (Source s : {Source::kLine, Source::kTrain})
        if (sources.exists(s)) sources.remove(s);
    }
    m.codice_errore = code;
    st.report.codes.push_back(std::move(c));
  };
  try {
    if (read_line_source(st)) read_train_source(st);
  } catch (const LimitError& e) {
    trap(e, e.code());
  } catch (const ReadError& e) {
    trap(e, kReadFailure);
  }
}

}  // namespace sb
