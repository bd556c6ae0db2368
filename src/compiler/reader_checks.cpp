// What the reader tells an author beyond the codes: the keywords it passed
// over, texts that are not Windows-1252, elements in the run-out, speed
// boards that disagree with the speed limits, a timetable faster than the
// limits allow. None of this changes what is read or stored.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "compiler/cell_kinds.h"
#include "compiler/reader_state.h"
#include "compiler/route_values.h"
#include "sources/ascii.h"
#include "sources/keywords.h"
#include "sources/row_syntax.h"

namespace sb {

namespace {

namespace w = keywords;

// Only ASCII letters count; warn_unrecognised stays silent for a field without one, such as a
// stray number.
bool has_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The recognisers of the [generale] rows, in any letter case.
bool generale_keyword(std::string_view f) {
  // These tests use the case-insensitive contains, while most tests of the [generale] loop are
  // case-sensitive, so a [generale] row that matches here but was passed over differs from its
  // keyword in letter case; generale_row_warning relies on that.
  return (contains(f, w::kPercorso) && contains(f, w::kLunghezza)) ||
         (contains(f, w::kProgressiva) &&
          (contains(f, w::kUno) || contains(f, w::kDue) || contains(f, w::kTre))) ||
         (contains(f, w::kSfondo) &&
          (contains(f, w::kUno) || contains(f, w::kDue) || contains(f, w::kTre))) ||
         (contains(f, w::kSegnali) && contains(f, w::kRipetizione));
}

// The curva test has no condition on scrivi_linea, unlike element(), which neither reads nor warns
// about curve rows when scrivi_linea is 0.
bool line_element_keyword(std::string_view f) {
  return contains(f, w::kPendenza) || contains(f, w::kCurva) || contains(f, w::kMontagna) ||
         contains(f, w::kIndicatoriV) || (contains(f, w::kIndicat) && contains(f, w::kCartello));
}

bool train_keyword(std::string_view f) {
  return (contains(f, w::kFrenata) && contains(f, w::kMassa)) || contains(f, w::kVetture) ||
         contains(f, w::kVelocit) || contains(f, w::kAderenza) || contains(f, w::kOrologio) ||
         contains(f, w::kSabbia) || contains(f, w::kSegnale) || contains(f, w::kRallentamento) ||
         contains(f, w::kAbbattimento) || contains(f, w::kStazione);
}

// The same rule that ends the [generale] loop: both brackets anywhere in the field and a first
// non-blank other than '-'; an all-blank field is no header, which unknown_section_text needs.
bool is_header(std::string_view f) {
  const auto first = f.find_first_not_of(' ');
  return contains_exact(f, "[") && contains_exact(f, "]") && first != std::string_view::npos &&
         f[first] != '-';
}

// A valid UTF-8 sequence of two or more bytes, or a byte that Windows-1252
// leaves unassigned: either way the simulator would not show what was meant.
bool not_windows_1252(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return true;
    std::size_t follow = 0;
    // Lead bytes C2 to DF, E0 to EF and F0 to F4 start UTF-8 sequences of two, three and four
    // bytes. Example: é saved as UTF-8 is C3 A9, one lead byte and one continuation, so it warns;
    // é in Windows-1252 is the single byte E9, which would need two continuations after it.
    if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      follow = 3;
    }
    // A lead byte too close to the end for all its continuation bytes is passed over.
    if (follow == 0 || i + follow >= s.size()) continue;
    bool sequence = true;
    for (std::size_t k = 1; k <= follow; ++k)
      sequence = sequence && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (sequence) return true;
  }
  return false;
}

// The warning for a header that is not one of the source's sections, or
// none when it is one.
std::optional<Message> unknown_section_text(const std::string& f, Source source) {
  const auto headers = section_headers(source);
  const std::string lower = ascii_lowered(f);
  const auto first = lower.find_first_not_of(' ');
  // Only headers reach here, and a header has a non-blank character, so first is never npos; e.g.
  // "  [Curve] " is compared as "[curve]".
  const std::string trimmed = lower.substr(first, lower.find_last_not_of(' ') - first + 1);
  if (std::find(headers.begin(), headers.end(), trimmed) != headers.end()) return std::nullopt;
  std::string list;
  for (const std::string_view h : headers) {
    if (!list.empty()) list += ' ';
    list += h;
  }
  if (source == Source::kLine)
    return tr(
        "`{1}` is not a section of the line source, which has {2}; the headers only group "
        "rows, and mark no place",
        f, list);
  return tr(
      "`{1}` is not a section of the train source, which has {2}; the headers only group "
      "rows, and mark no place",
      f, list);
}

struct RowWarning {
  Warning kind;
  Message text;
};

RowWarning unknown_keyword(const std::string& f, RowPlace place) {
  const auto near = nearest_keyword(f, place);
  if (near) {
    return {Warning::kUnknownKeyword,
            tr("unknown keyword `{1}`: this row is passed over; did you mean `{2}`?", f, *near)};
  }
  return {Warning::kUnknownKeyword, tr("unknown keyword `{1}`: this row is passed over", f)};
}

// A row of the [generale] section that the reader passes over.
RowWarning generale_row_warning(const std::string& f) {
  // The causes go from the most specific to the least: wrong letter case, then an element row in
  // [generale], then a train keyword, and only then an unknown keyword.
  if (generale_keyword(f)) {
    return {Warning::kKeywordCase,
            tr("`{1}` is read only when written in lower case, as in `{2}`: this row is passed "
               "over",
               f, nearest_keyword(f, RowPlace::kGenerale).value_or("sfondo uno"))};
  }
  if (line_element_keyword(f)) {
    return {Warning::kWrongSection,
            tr("`{1}` rows are read after the [generale] section, not in it: this row is passed "
               "over; move it below the first section header such as [curve]",
               f)};
  }
  if (train_keyword(f)) {
    return {Warning::kWrongSection,
            tr("`{1}` is a keyword of the train source: this row is passed over", f)};
  }
  return unknown_keyword(f, RowPlace::kGenerale);
}

// A row among the line's elements or the train's rows that the reader
// passes over.
RowWarning element_row_warning(const std::string& f, RowPlace place) {
  // Each test is tied to the place the row was passed over in, so a keyword is called misplaced
  // only relative to the section or source being read.
  if (place == RowPlace::kLineElements && generale_keyword(f)) {
    return {Warning::kWrongSection,
            tr("`{1}` is read only in the [generale] section, before the first other header: "
               "this row is passed over",
               f)};
  }
  if (place == RowPlace::kLineElements && train_keyword(f)) {
    return {Warning::kWrongSection,
            tr("`{1}` is a keyword of the train source: this row is passed over", f)};
  }
  if (place == RowPlace::kTrain && (line_element_keyword(f) || generale_keyword(f))) {
    return {Warning::kWrongSection,
            tr("`{1}` is a keyword of the line source: this row is passed over", f)};
  }
  return unknown_keyword(f, place);
}

}  // namespace

void ReaderState::warn_unrecognised(RowPlace place) {
  const std::string& f = keyword.text;
  // A line already warned about, or one before it, gets no second warning, so each source line
  // yields at most one.
  if (keyword.line <= last_warned_line || !has_letter(f)) return;
  const Source source = place == RowPlace::kTrain ? Source::kTrain : Source::kLine;
  // A field after a text on the text's line is the rest of a text cut at
  // an unquoted comma, unless it is near a keyword: then a keyword misspelt.
  if (last_text && last_text->line == keyword.line && keyword.column > last_text->column &&
      !nearest_keyword(f, place)) {
    // The rest of a text that an unquoted comma cut off: the warning marks
    // the text from its start to the end of this first piece after it.
    last_warned_line = keyword.line;
    // The mark runs from the text's start to this piece's end: a text at column 20 and a piece
    // ending before column 41 give one mark over columns 20 to 40.
    Field whole = *last_text;
    whole.end_column = keyword.end_column;
    warn(Warning::kTextWithComma, whole,
         tr("the text `{1}` ends at its comma, and `{2}` after it was read as a keyword: write a "
            "text that holds a comma in double quotes, \"{1}, {2}\"",
            last_text->text, f));
    return;
  }
  if (is_header(f)) {
    // A known section header gets no warning, and no header falls through to the keyword warnings.
    if (auto text = unknown_section_text(f, source)) {
      last_warned_line = keyword.line;
      warn(Warning::kUnknownSection, keyword, std::move(*text));
    }
    return;
  }
  RowWarning w =
      place == RowPlace::kGenerale ? generale_row_warning(f) : element_row_warning(f, place);
  last_warned_line = keyword.line;
  warn(w.kind, keyword, std::move(w.text));
}

void ReaderState::warn_beyond_line_end(Long p, const Field& at, const char* what, bool plural) {
  // A position equal to the line length is still on the line; plural picks the verb for names such
  // as "the speed boards".
  if (p <= line_length()) return;
  warn(Warning::kBeyondLineEnd, at,
       plural ? tr("{1} at {2} m stand after the end of the line ({3} m), in the run-out", tr(what),
                   p, line_length())
              : tr("{1} at {2} m stands after the end of the line ({3} m), in the run-out",
                   tr(what), p, line_length()));
}

void ReaderState::check_text(const Field& at) {
  // last_text is set for every text, warned or not, because warn_unrecognised uses it to spot a
  // text cut at a comma.
  last_text = at;
  if (!not_windows_1252(at.text)) return;
  warn(Warning::kNotWindows1252, at,
       tr("the text `{1}` is not Windows-1252 (it looks like UTF-8): the simulator shows every "
          "byte as a character of its own; save the source in Windows-1252",
          at.text));
}

void ReaderState::filled(const std::optional<SourcePlace>& row, Long first, Long end,
                         Byte cella::*field, Byte value) {
  // end is exclusive and stored inclusive: first 3 and end 7 record cells 3 to 6; an empty run or
  // a missing row records nothing.
  if (row && first < end) report.runs.push_back({*row, first, end - 1, field, value});
}

void ReaderState::placed(Byte genere, std::int64_t cell, Long position, const Field& at) {
  report.elements.push_back({genere, static_cast<Long>(cell), position, place_of(at)});
}

void ReaderState::check_boards() {
  for (const Boards& b : boards) {
    if (!m.cell_exists(b.cell)) continue;
    // velocita times 5 gives the limit in km/h, as the warning reads it: a stored 20 compares as
    // 100; a limit of 0 is not checked.
    const Long limit = Long{m.percorso[static_cast<std::size_t>(b.cell)].velocita} * 5;
    if (limit == 0) continue;
    // The boards pass when any non-zero speed, brought to a multiple of 5 through arrotonda,
    // equals the limit; zeros are skipped here and in the listed speeds.
    const bool shown = std::any_of(std::begin(b.speeds), std::end(b.speeds), [&](Long v) {
      return v != 0 && arrotonda(static_cast<double>(v) / 5.0) * 5 == limit;
    });
    if (shown) continue;
    std::string speeds;
    for (const Long v : b.speeds)
      if (v != 0) speeds += (speeds.empty() ? "" : ", ") + std::to_string(v);
    report.warnings.push_back(reader_warning(
        Warning::kBoardSpeed, b.place,
        tr("these speed boards show {1} km/h, but the speed limit of the train source there is "
           "{2} km/h",
           speeds, limit)));
  }
}

void ReaderState::check_timetable() {
  for (std::size_t i = 1; i < timed_stations.size(); ++i) {
    const TimedStation& a = timed_stations[i - 1];
    const TimedStation& b = timed_stations[i];
    // A timetable that runs backwards or a station out of order has its own
    // warning.
    if (b.time < a.time || b.position <= a.position) continue;
    const std::optional<double> fastest = fastest_run_seconds(
        m.percorso, static_cast<double>(a.position), static_cast<double>(b.position));
    if (!fastest) continue;
    const double scheduled = static_cast<double>(b.time) - static_cast<double>(a.time);
    // Example: a timetable giving 120 s where the fastest run at the limits takes 150 s is warned;
    // 150 s or more passes.
    if (scheduled >= *fastest) continue;
    report.warnings.push_back(reader_warning(
        Warning::kTimetableFasterThanLimits, b.place,
        tr("the timetable gives {1} from {2} ({3}, {4}) to {5} ({6}, {7}), but the speed limits "
           "need at least {8}, each cell run at its limit: give the train more time or raise the "
           "limits",
           duration_message(scheduled), a.name, kilometre_text(a.position), clock_text(a.time),
           b.name, kilometre_text(b.position), clock_text(b.time), duration_message(*fastest))));
  }
}

}  // namespace sb

namespace sb {

void ReaderState::check_fits(const Field& at, const Message& what, std::int64_t value, int bits) {
  // Any bits other than 16 are treated as 8; the ranges shown are those of a signed 16-bit and an
  // unsigned 8-bit field.
  const std::int64_t kept = bits == 16 ? std::int64_t{low16(value)} : std::int64_t{low8(value)};
  if (kept == value) return;
  const int lowest = bits == 16 ? -32768 : 0;
  const int highest = bits == 16 ? 32767 : 255;
  // When the caller names the value by the field's own text, only that text is shown; otherwise
  // the name and the computed value, as for strisces * 10 + strisced in read_boards.
  warn(Warning::kValueTruncated, at,
       what == plain(at.text)
           ? tr("the value {1} does not fit its {2}-bit field ({3} to {4}) and is stored as {5}",
                at.text, bits, lowest, highest, kept)
           : tr("{1} = {2} does not fit its {3}-bit field ({4} to {5}) and is stored as {6}", what,
                value, bits, lowest, highest, kept));
}

void ReaderState::explain_taken(Long code, std::int64_t c) {
  // Only the code recorded last gets the detail, and only when it is this code, so callers must
  // call this right after recording the failure, as read_boards and read_sign do.
  if (report.codes.empty() || report.codes.back().code != code) return;
  Message& detail = report.codes.back().detail;
  if (!m.cell_exists(c)) {
    detail = c < 0 ? tr("cell {1} is before the start of the route", c)
                   : tr("cell {1} is beyond the last cell of the route", c);
    return;
  }
  const Byte genere = m.percorso[static_cast<std::size_t>(c)].genere;
  const Message kind = kind_with_article_text(genere);
  // The last row that put an element of that kind there.
  const PlacedElement* by = nullptr;
  // The loop keeps overwriting by, so the latest row that placed this kind in the cell is named.
  for (const PlacedElement& e : report.elements)
    if (e.cell == c && e.genere == genere) by = &e;
  if (by == nullptr) {
    detail = tr("cell {1} holds {2}", c, kind);
  } else if (by->place.source == current) {
    detail = tr("cell {1} holds {2}, put there by the row at line {3}", c, kind, by->place.line);
  } else if (by->place.source == Source::kLine) {
    detail = tr("cell {1} holds {2}, put there by the row at line {3} of the line source", c, kind,
                by->place.line);
  } else {
    detail = tr("cell {1} holds {2}, put there by the row at line {3} of the train source", c, kind,
                by->place.line);
  }
}

void ReaderState::check_length_unit() {
  // Warned at most once, only for a length that was read and lies from 0 to 999 m; a length of 12
  // suggests writing 12000.
  if (length_warned || !length_field || line_length() < 0 || line_length() >= 1000) return;
  length_warned = true;
  const std::string metres = std::to_string(std::int64_t{line_length()} * 1000);
  report.warnings.push_back(reader_warning(
      Warning::kLengthInKilometres,
      {Source::kLine, length_field->line, length_field->column, length_field->end_column},
      tr("a line of {1} m, and rows stand beyond it: the length is in metres; for {1} km write "
         "{2}",
         line_length(), metres)));
}

void ReaderState::check_slowdowns() {
  for (const Slowdown& s : slowdowns) {
    Long fastest = 0;
    // Cells run from the slowdown's start, raised to 0 if negative, to its end, stopping at the
    // first cell the route lacks.
    for (std::int64_t c = std::max<std::int64_t>(s.start, 0); c <= s.end && m.cell_exists(c); ++c)
      fastest = std::max<Long>(fastest, Long{m.percorso[static_cast<std::size_t>(c)].velocita} * 5);
    // Only a slowdown faster than the highest limit along it is warned; with every limit along it
    // 0 there is nothing to compare.
    if (fastest == 0 || s.speed <= fastest) continue;
    report.warnings.push_back(reader_warning(
        Warning::kSlowdownSpeed, s.speed_place,
        tr("the slowdown at {1} m is {2} km/h, faster than the speed limit along it ({3} km/h at "
           "most), so it slows nothing: give a speed below the limit",
           s.position, s.speed, fastest)));
  }
}

}  // namespace sb
