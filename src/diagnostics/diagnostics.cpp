#include "diagnostics/diagnostics.h"

#include <algorithm>
#include <limits>
#include <tuple>

#include "compiler/cell_kinds.h"
#include "compiler/error_codes.h"
#include "compiler/input_limits.h"
#include "documents/document_warnings.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

// The furthest position that the range test accepts with `margin`: the
// reader's own test, (p + margin) / 50 <= the last cell, solved for p.
std::int64_t furthest_position(const RouteModel& m, Long margin) {
  return std::int64_t{m.last_cell()} * kCellLength - margin;
}

Message message_with_position(const RouteModel& m, Long code, Long p) {
  const ErrorCodeInfo* info = error_code(code);
  Message text =
      info != nullptr && info->cell
          ? tr("{1}, at {2} m (cell {3})", error_message_text(code), p, cell_of(*info->cell, p))
          : tr("{1}, at {2} m", error_message_text(code), p);
  if (code == kBeyondRange && m.has_cells()) {
    text = tr("{1}: the last cell is {2}, so rows may stand up to {3} m (stations up to {4} m)",
              std::move(text), m.last_cell(), furthest_position(m, kPositionMargin),
              furthest_position(m, kStationMargin));
  }
  return text;
}

// The diagnostic at the field of a place.
void place_at(Diagnostic* d, const SourcePlace& p) {
  d->line = p.line;
  d->column = p.column;
  d->end_column = p.end_column;
}

// The code's hint, after its message: what to change.
Message with_hint(Message message, Long code) {
  Message hint = error_hint_text(code);
  if (hint.empty()) return message;
  return tr("{1}; {2}", std::move(message), std::move(hint));
}

// The row of an element of `genere` whose cell a code of the pass names: the
// element in that cell, else the nearest one before it.
const PlacedElement* element_for_cell(const std::vector<PlacedElement>& elements, Byte genere,
                                      Long c) {
  const PlacedElement* chosen = nullptr;
  for (const PlacedElement& e : elements) {
    if (e.genere == genere && e.cell <= c && (chosen == nullptr || e.cell >= chosen->cell))
      chosen = &e;
  }
  return chosen;
}

// The last row that stored an element in the reserved cell 1.
const PlacedElement* element_in_cell_one(const std::vector<PlacedElement>& elements) {
  const PlacedElement* chosen = nullptr;
  for (const PlacedElement& e : elements)
    if (e.cell == 1) chosen = &e;
  return chosen;
}

// A code of the pass at the row of the element it is about: "no room for a
// mark before a slowdown, for the slowdown at 22000 m (its start in cell
// 441)"; a code inside a slowdown also names the cell that had no room.
Message pass_message(const PassCode& e, const PlacedElement& el) {
  const std::int64_t cell = cell_of(Placement::kCellStart, e.position);
  Message text = error_message_text(e.code);
  if (e.code == kNoRoomBeforeSignal)
    return tr("{1}, for the signal at {2} m (cell {3})", text, el.position, cell);
  if (e.code == kNoRoomBeforeSlowdown)
    return tr("{1}, for the slowdown at {2} m (its start in cell {3})", text, el.position, cell);
  return tr("{1}, at {2} m (cell {3}), after the slowdown at {4} m", text, e.position, cell,
            el.position);
}

Diagnostic fatal_diagnostic(const CompileReport& report, Long code, const std::string& line_file,
                            const std::string& train_file) {
  Diagnostic d;
  d.code = code;
  const Message slot =
      code == kReservedSlotSet ? tr("its own fixed value") : tr("the route file's check code");
  if (const PlacedElement* e = element_in_cell_one(report.reading.elements)) {
    d.file = e->place.source == Source::kLine ? line_file : train_file;
    place_at(&d, e->place);
    d.position = e->position;
    const Message kind = kind_with_article_text(e->genere);
    d.say(kind_is_plural(e->genere)
              ? tr("{1} at {2} m fall into cell 1, which the compiler reserves for {3}: move it "
                   "to 100 m or beyond; no compiled file can be written",
                   kind, e->position, slot)
              : tr("{1} at {2} m falls into cell 1, which the compiler reserves for {3}: move it "
                   "to 100 m or beyond; no compiled file can be written",
                   kind, e->position, slot));
  } else {
    d.file = train_file;
    d.say(
        tr("a mark that the compiler placed in cell 1, for a signal or slowdown near the start "
           "of the line, takes the slot that the compiler reserves for {1}: keep the first "
           "100 m of the line free, and the cells near an early signal or slowdown",
           slot));
  }
  return d;
}

// A code the reader, a storer or the fatal check recorded, at its row.
Diagnostic recorded_diagnostic(const RouteModel& m, const RecordedCode& c,
                               const std::string& file) {
  Diagnostic d;
  d.code = c.code;
  d.position = c.position;
  if (!c.message.empty()) {
    d.say(c.message);
  } else {
    Message text =
        c.position ? message_with_position(m, d.code, *c.position) : error_message_text(d.code);
    if (!c.detail.empty()) text = tr("{1}: {2}", std::move(text), c.detail);
    d.say(with_hint(std::move(text), d.code));
  }
  d.file = file;
  if (c.place) place_at(&d, *c.place);
  return d;
}

// A code of the post-processing, at the train source's row that put the
// element there when one did.
Diagnostic pass_diagnostic(const RouteModel& m, const ReaderReport& r, const PassCode& e,
                           const std::string& train_file) {
  Diagnostic d;
  d.code = e.code;
  d.position = e.position;
  d.say(with_hint(message_with_position(m, e.code, e.position), e.code));
  const auto c = static_cast<Long>(cell_of(Placement::kCellStart, e.position));
  const PlacedElement* el =
      element_for_cell(r.elements, e.code == kNoRoomBeforeSignal ? kSignal : kSlowdownStart, c);
  d.file = train_file;
  if (el != nullptr) {
    // The row's own position, as it wrote it, and the cell the pass found.
    place_at(&d, el->place);
    d.position = el->position;
    d.say(with_hint(pass_message(e, *el), e.code));
  }
  return d;
}

Diagnostic warning_diagnostic(const ReaderWarning& w, const std::string& file) {
  Diagnostic d;
  d.is_error = false;
  d.warning = w.warning;
  d.file = file;
  place_at(&d, w.place);
  d.text = w.message;
  d.message = w.text;
  return d;
}

}  // namespace

std::vector<Diagnostic> collect_diagnostics(const RouteModel& m, const CompileReport& report,
                                            const CompileOutcome& outcome,
                                            const std::string& line_file,
                                            const std::string& train_file) {
  const ReaderReport& r = report.reading;
  auto name = [&](Source s) { return s == Source::kLine ? line_file : train_file; };
  std::vector<Diagnostic> out;
  for (const RecordedCode& c : r.codes) {
    // Only the missing line source and the progressive check have no place.
    out.push_back(recorded_diagnostic(m, c, c.place ? name(c.place->source) : line_file));
  }
  for (const PassCode& e : report.pass) out.push_back(pass_diagnostic(m, r, e, train_file));
  if (outcome.kind == CompileOutcome::Kind::kFatal)
    out.push_back(fatal_diagnostic(report, outcome.fatal_code, line_file, train_file));
  for (const ReaderWarning& w : r.warnings)
    out.push_back(warning_diagnostic(w, name(w.place.source)));
  for (const ReaderWarning& w : document_warnings(m, r))
    out.push_back(warning_diagnostic(w, name(w.place.source)));

  // In the order of the sources: the line source, then the train source; in
  // each, by line and column, a diagnostic without a line last.
  const auto key = [&](const Diagnostic& d) {
    const int file = d.file == line_file ? 0 : 1;
    const int line = d.line > 0 ? d.line : std::numeric_limits<int>::max();
    return std::tuple(file, line, d.column);
  };
  std::stable_sort(out.begin(), out.end(),
                   [&](const Diagnostic& a, const Diagnostic& b) { return key(a) < key(b); });
  return out;
}

void apply_warning_options(std::vector<Diagnostic>* diagnostics, const WarningOptions& options) {
  std::vector<Diagnostic> kept;
  for (Diagnostic& d : *diagnostics) {
    if (d.warning && !d.is_error &&
        std::find(options.silenced.begin(), options.silenced.end(), *d.warning) !=
            options.silenced.end())
      continue;
    if (d.warning && options.as_errors) d.is_error = true;
    kept.push_back(std::move(d));
  }
  *diagnostics = std::move(kept);
}

bool has_errors(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.is_error; });
}

std::string diagnostics_summary(const std::vector<Diagnostic>& diagnostics,
                                const Language& language) {
  const auto errors = std::count_if(diagnostics.begin(), diagnostics.end(),
                                    [](const Diagnostic& d) { return d.is_error; });
  const auto warnings = static_cast<long>(diagnostics.size()) - errors;
  const Message error_count = errors == 0   ? tr("no error")
                              : errors == 1 ? tr("1 error")
                                            : tr("{1} errors", errors);
  const Message warning_count = warnings == 0   ? tr("no warning")
                                : warnings == 1 ? tr("1 warning")
                                                : tr("{1} warnings", warnings);
  return language.say(tr("{1}, {2}", error_count, warning_count));
}

SourceLines::SourceLines(std::string_view text) : text_(text), lines_(cut_lines(text)) {}

std::string_view SourceLines::line(int n) const {
  if (n < 1 || n > count()) return {};
  const TextLine& l = lines_[static_cast<std::size_t>(n - 1)];
  return text_.substr(l.start, l.end - l.start);
}

std::string format_diagnostic(const Diagnostic& d, std::string_view source,
                              const Language& language) {
  return format_diagnostic(d, SourceLines(source), language);
}

namespace {

// A message whose plain pieces (numbers, names and text of the sources, in
// Windows-1252) are turned by `turn`; the templates stay as they are.
template <class Turn>
Message with_plain_pieces_turned(const Message& m, const Turn& turn) {
  if (m.plain) return plain(turn(m.text));
  Message out{m.text, false, {}};
  out.args.reserve(m.args.size());
  for (const Message& a : m.args) out.args.push_back(with_plain_pieces_turned(a, turn));
  return out;
}

}  // namespace

std::string translated_message(const Diagnostic& d, const Language& language) {
  if (d.text.empty()) return utf8_from_cp1252(d.message);
  return language.say(with_plain_pieces_turned(
      d.text, [](const std::string& text) { return utf8_from_cp1252(text); }));
}

namespace {

// The widest stretch of a source line shown under a diagnostic, in
// characters; a longer line is shown around the field, cut at both ends.
constexpr std::size_t kShownLine = 120;
constexpr std::size_t kShownBeforeField = 40;
constexpr std::string_view kCut = "...";

// One byte of a source or message as the terminal shows it: Windows-1252
// as UTF-8, and a control character (binary junk, the five bytes that
// Windows-1252 leaves unassigned) as '?', so that nothing is sent to the
// terminal that it would obey instead of show.
void append_shown(std::string& out, char byte) {
  const auto b = static_cast<unsigned char>(byte);
  const char32_t c = cp1252_code_point(b);
  if (byte == '\t') {
    out += '\t';
  } else if (is_control(c)) {
    out += '?';
  } else {
    append_utf8(out, c);
  }
}

// A message, each quoted `piece` of it longer than kShownQuote characters
// (a field of junk, a line without commas) cut to its start and "...".
constexpr std::size_t kShownQuote = 60;
void append_message(std::string& text, std::string_view message) {
  std::size_t from = 0;
  while (from < message.size()) {
    const std::size_t open = message.find('`', from);
    const std::size_t close = open == std::string_view::npos ? open : message.find('`', open + 1);
    const std::size_t plain_end = close == std::string_view::npos ? message.size() : open + 1;
    for (std::size_t i = from; i < plain_end; ++i) append_shown(text, message[i]);
    if (close == std::string_view::npos) return;
    const std::string_view quote = message.substr(open + 1, close - open - 1);
    const bool cut = quote.size() > kShownQuote;
    for (const char c : cut ? quote.substr(0, kShownQuote - kCut.size()) : quote)
      append_shown(text, c);
    if (cut) text += kCut;
    text += '`';
    from = close + 1;
  }
}

// A message said in a language other than English, already UTF-8: its pieces
// of the sources shown as append_shown shows them, and each `quoted` piece
// longer than kShownQuote characters cut as append_message cuts it.
void append_translated(std::string& text, const Message& message, const Language& language) {
  const std::string said = language.say(with_plain_pieces_turned(message, [](const std::string& s) {
    std::string shown;
    for (const char c : s) append_shown(shown, c);
    return shown;
  }));
  const auto is_start = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  std::size_t from = 0;
  while (from < said.size()) {
    const std::size_t open = said.find('`', from);
    const std::size_t close = open == std::string::npos ? open : said.find('`', open + 1);
    if (close == std::string::npos) {
      text.append(said, from, std::string::npos);
      return;
    }
    text.append(said, from, open + 1 - from);
    std::size_t characters = 0;
    std::size_t cut_at = close;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (!is_start(said[i])) continue;
      if (characters == kShownQuote - kCut.size()) cut_at = i;
      ++characters;
    }
    if (characters > kShownQuote) {
      text.append(said, open + 1, cut_at - open - 1);
      text += kCut;
    } else {
      text.append(said, open + 1, close - open - 1);
    }
    text += '`';
    from = close + 1;
  }
}

// The source line of a diagnostic and the caret under its column (0: none).
void append_quoted_line(std::string& text, std::string_view line, int column) {
  const std::size_t at = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
  std::size_t from = 0;
  std::size_t to = line.size();
  if (line.size() > kShownLine) {
    from = std::min(at > kShownBeforeField ? at - kShownBeforeField : 0, line.size());
    to = std::min(line.size(), from + kShownLine);
  }
  std::string shown = from > 0 ? std::string(kCut) : std::string();
  for (std::size_t i = from; i < to; ++i) append_shown(shown, line[i]);
  if (to < line.size()) shown += kCut;
  text += shown + "\n";
  if (column <= 0) return;
  // The caret counts one place per character (tabs kept so that it lines up).
  std::string caret(from > 0 ? kCut.size() : 0, ' ');
  for (std::size_t i = from; i < at && i < to; ++i) caret += line[i] == '\t' ? '\t' : ' ';
  text += caret + "^\n";
}

}  // namespace

std::string format_diagnostic(const Diagnostic& d, const SourceLines& source,
                              const Language& language) {
  // Appended piece by piece: GCC 12 warns wrongly about `"x" + std::to_string(n)`.
  std::string text = d.file;
  if (d.line > 0) {
    text += ':';
    text += std::to_string(d.line);
    if (d.column > 0) {
      text += ':';
      text += std::to_string(d.column);
    }
  }
  if (d.is_error && !d.warning) {
    text += ": error ";
    text += std::to_string(d.code);
    text += ": ";
  } else {
    text += d.is_error ? ": error: " : ": warning: ";
  }
  if (language.is_english() || d.text.empty()) {
    append_message(text, d.message);
  } else {
    append_translated(text, d.text, language);
  }
  if (d.warning) {
    text += d.is_error ? " [-Werror=" : " [-W";
    text += warning_info(*d.warning).name;
    text += ']';
  }
  text += '\n';
  if (d.line <= 0 || d.line > source.count()) return text;
  append_quoted_line(text, source.line(d.line), d.column);
  return text;
}

}  // namespace sb
