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

bool has_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The recognisers of the [generale] rows, in any letter case.
bool generale_keyword(std::string_view f) {
  return (contains(f, w::kPercorso) && contains(f, w::kLunghezza)) ||
         (contains(f, w::kProgressiva) &&
          (contains(f, w::kUno) || contains(f, w::kDue) || contains(f, w::kTre))) ||
         (contains(f, w::kSfondo) &&
          (contains(f, w::kUno) || contains(f, w::kDue) || contains(f, w::kTre))) ||
         (contains(f, w::kSegnali) && contains(f, w::kRipetizione));
}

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
    if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      follow = 3;
    }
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
std::optional<std::string> unknown_section_text(const std::string& f, Source source) {
  const auto headers = section_headers(source);
  const std::string lower = ascii_lowered(f);
  const auto first = lower.find_first_not_of(' ');
  const std::string trimmed = lower.substr(first, lower.find_last_not_of(' ') - first + 1);
  if (std::find(headers.begin(), headers.end(), trimmed) != headers.end()) return std::nullopt;
  std::string text = "`";
  text += f;
  text += "` is not a section of the ";
  text += source == Source::kLine ? "line" : "train";
  text += " source, which has";
  for (const std::string_view h : headers) {
    text += ' ';
    text += h;
  }
  text += "; the headers only group rows, and mark no place";
  return text;
}

struct RowWarning {
  Warning kind;
  std::string text;
};

RowWarning unknown_keyword(const std::string& f, RowPlace place) {
  const auto near = nearest_keyword(f, place);
  return {Warning::kUnknownKeyword,
          "unknown keyword `" + f + "`: this row is passed over" +
              (near ? "; did you mean `" + std::string(*near) + "`?" : std::string())};
}

// A row of the [generale] section that the reader passes over.
RowWarning generale_row_warning(const std::string& f) {
  if (generale_keyword(f)) {
    return {Warning::kKeywordCase,
            "`" + f + "` is read only when written in lower case, as in `" +
                std::string(nearest_keyword(f, RowPlace::kGenerale).value_or("sfondo uno")) +
                "`: this row is passed over"};
  }
  if (line_element_keyword(f)) {
    return {Warning::kWrongSection,
            "`" + f + "` rows are read after the [generale] section, not in it: this row is " +
                "passed over; move it below the first section header such as [curve]"};
  }
  if (train_keyword(f)) {
    return {Warning::kWrongSection,
            "`" + f + "` is a keyword of the train source: this row is passed over"};
  }
  return unknown_keyword(f, RowPlace::kGenerale);
}

// A row among the line's elements or the train's rows that the reader
// passes over.
RowWarning element_row_warning(const std::string& f, RowPlace place) {
  if (place == RowPlace::kLineElements && generale_keyword(f)) {
    return {Warning::kWrongSection, "`" + f +
                                        "` is read only in the [generale] section, before the "
                                        "first other header: this row is passed over"};
  }
  if (place == RowPlace::kLineElements && train_keyword(f)) {
    return {Warning::kWrongSection,
            "`" + f + "` is a keyword of the train source: this row is passed over"};
  }
  if (place == RowPlace::kTrain && (line_element_keyword(f) || generale_keyword(f))) {
    return {Warning::kWrongSection,
            "`" + f + "` is a keyword of the line source: this row is passed over"};
  }
  return unknown_keyword(f, place);
}

}  // namespace

void ReaderState::warn_unrecognised(RowPlace place) {
  const std::string& f = keyword.text;
  if (keyword.line <= last_warned_line || !has_letter(f)) return;
  const Source source = place == RowPlace::kTrain ? Source::kTrain : Source::kLine;
  // A field after a text on the text's line is the rest of a text cut at
  // an unquoted comma, unless it is near a keyword: then a keyword misspelt.
  if (last_text && last_text->line == keyword.line && keyword.column > last_text->column &&
      !nearest_keyword(f, place)) {
    // The rest of a text that an unquoted comma cut off: the warning marks
    // the text from its start to the end of this first piece after it.
    last_warned_line = keyword.line;
    Field whole = *last_text;
    whole.end_column = keyword.end_column;
    warn(Warning::kTextWithComma, whole,
         "the text `" + last_text->text + "` ends at its comma, and `" + f +
             "` after it was read as a keyword: write a text that holds a comma in double "
             "quotes, \"" +
             last_text->text + ", " + f + "\"");
    return;
  }
  if (is_header(f)) {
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
  if (p <= line_length()) return;
  warn(Warning::kBeyondLineEnd, at,
       std::string(what) + " at " + std::to_string(p) + (plural ? " m stand" : " m stands") +
           " after the end of the line (" + std::to_string(line_length()) + " m), in the run-out");
}

void ReaderState::check_text(const Field& at) {
  last_text = at;
  if (!not_windows_1252(at.text)) return;
  warn(Warning::kNotWindows1252, at,
       "the text `" + at.text +
           "` is not Windows-1252 (it looks like UTF-8): the simulator shows every byte as a "
           "character of its own; save the source in Windows-1252");
}

void ReaderState::filled(const std::optional<SourcePlace>& row, Long first, Long end,
                         Byte cella::*field, Byte value) {
  if (row && first < end) report.runs.push_back({*row, first, end - 1, field, value});
}

void ReaderState::placed(Byte genere, std::int64_t cell, Long position, const Field& at) {
  report.elements.push_back({genere, static_cast<Long>(cell), position, place_of(at)});
}

void ReaderState::check_boards() {
  for (const Boards& b : boards) {
    if (!m.cell_exists(b.cell)) continue;
    const Long limit = Long{m.percorso[static_cast<std::size_t>(b.cell)].velocita} * 5;
    if (limit == 0) continue;
    const bool shown = std::any_of(std::begin(b.speeds), std::end(b.speeds), [&](Long v) {
      return v != 0 && arrotonda(static_cast<double>(v) / 5.0) * 5 == limit;
    });
    if (shown) continue;
    std::string speeds;
    for (const Long v : b.speeds)
      if (v != 0) speeds += (speeds.empty() ? "" : ", ") + std::to_string(v);
    report.warnings.push_back({Warning::kBoardSpeed, b.place,
                               "these speed boards show " + speeds +
                                   " km/h, but the speed limit of the train source "
                                   "there is " +
                                   std::to_string(limit) + " km/h"});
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
    if (scheduled >= *fastest) continue;
    report.warnings.push_back(
        {Warning::kTimetableFasterThanLimits, b.place,
         "the timetable gives " + duration_text(scheduled) + " from " + a.name + " (" +
             kilometre_text(a.position) + ", " + clock_text(a.time) + ") to " + b.name + " (" +
             kilometre_text(b.position) + ", " + clock_text(b.time) +
             "), but the speed limits need at least " + duration_text(*fastest) +
             ", each cell run at its limit: give the train more time or raise the limits"});
  }
}

}  // namespace sb

namespace sb {

void ReaderState::check_fits(const Field& at, const std::string& what, std::int64_t value,
                             int bits) {
  const std::int64_t kept = bits == 16 ? std::int64_t{low16(value)} : std::int64_t{low8(value)};
  if (kept == value) return;
  const std::string range = bits == 16 ? "-32768 to 32767" : "0 to 255";
  std::string text =
      what == at.text ? "the value " + at.text : what + " = " + std::to_string(value);
  warn(Warning::kValueTruncated, at,
       text + " does not fit its " + std::to_string(bits) + "-bit field (" + range +
           ") and is stored as " + std::to_string(kept));
}

void ReaderState::explain_taken(Long code, std::int64_t c) {
  if (report.codes.empty() || report.codes.back().code != code) return;
  std::string& detail = report.codes.back().detail;
  if (!m.cell_exists(c)) {
    detail =
        "cell " + std::to_string(c) +
        (c < 0 ? " is before the start of the route" : " is beyond the last cell of the route");
    return;
  }
  const Byte genere = m.percorso[static_cast<std::size_t>(c)].genere;
  detail = "cell " + std::to_string(c) + " holds " + kind_with_article(genere);
  // The last row that put an element of that kind there.
  const PlacedElement* by = nullptr;
  for (const PlacedElement& e : report.elements)
    if (e.cell == c && e.genere == genere) by = &e;
  if (by == nullptr) return;
  detail += ", put there by the row at line " + std::to_string(by->place.line);
  if (by->place.source != current)
    detail += by->place.source == Source::kLine ? " of the line source" : " of the train source";
}

void ReaderState::check_length_unit() {
  if (length_warned || !length_field || line_length() < 0 || line_length() >= 1000) return;
  length_warned = true;
  const std::string metres = std::to_string(std::int64_t{line_length()} * 1000);
  report.warnings.push_back(
      {Warning::kLengthInKilometres,
       {Source::kLine, length_field->line, length_field->column, length_field->end_column},
       "a line of " + std::to_string(line_length()) +
           " m, and rows stand beyond it: the length is in metres; for " +
           std::to_string(line_length()) + " km write " + metres});
}

void ReaderState::check_slowdowns() {
  for (const Slowdown& s : slowdowns) {
    Long fastest = 0;
    for (std::int64_t c = std::max<std::int64_t>(s.start, 0); c <= s.end && m.cell_exists(c); ++c)
      fastest = std::max<Long>(fastest, Long{m.percorso[static_cast<std::size_t>(c)].velocita} * 5);
    if (fastest == 0 || s.speed <= fastest) continue;
    report.warnings.push_back(
        {Warning::kSlowdownSpeed, s.speed_place,
         "the slowdown at " + std::to_string(s.position) + " m is " + std::to_string(s.speed) +
             " km/h, faster than the speed limit along it (" + std::to_string(fastest) +
             " km/h at most), so it slows nothing: give a speed below the limit"});
  }
}

}  // namespace sb
