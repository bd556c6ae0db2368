/*
 * Offers a fixed table of row patterns written in snippet syntax, and turns any such snippet into
 * plain text with each tab stop at its default. snippet_defaults copies the text, undoing
 * backslash escapes, and hands each `$` to read_tab_stop, which reads the tab stop's number and
 * then a `:default`, a `|choice|` or nothing, using read_text for the text inside. A single
 * malformed tab stop makes the whole result nullopt, so a caller never gets a half-expanded
 * snippet.
 */
#include "editor/row_patterns.h"

#include <array>
#include <cctype>

#include "translation/message.h"

namespace sb {

namespace {

// Rows as the built-in sources space them, so that a pattern inserted
// beside built-in rows lines up with them.
constexpr std::array<RowPattern, 13> kPatterns = {{
    {"halt", Source::kTrain, N_("halt"),
     N_("stazione kind 4, 300 m: an end mark and approach codes; SAN MARCO AL PONTE at 2+000"),
     "stazione,    ${1:2000},  4,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   "
     "${2:7},${3:37},${4:30}, ${5:SAN MARCO AL PONTE}"},
    {"station", Source::kTrain, N_("station"),
     N_("stazione kind 12, 400 m: an end mark and approach codes; PRATOLUNGO at 10+700"),
     "stazione,    ${1:5000}, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,    0,   "
     "${2:7},${3:36}, ${4:0}, ${5:PRATOLUNGO}"},
    {"first-station", Source::kTrain, N_("first station"),
     N_("stazione at 0, kind 7, 700 m: the start of the run; BORGOLUCE at 0+000"),
     "stazione,       0,  7,  700,  0, 1, 0,  1,1,0,  4,1,1,    1,   "
     "${1:7},${2:35}, ${3:0}, ${4:BORGOLUCE}"},
    {"last-station", Source::kTrain, N_("last station"),
     N_("stazione kind 6, 600 m at the end of the line: an end mark, no approach codes; "
        "CASTELROSSINO at 162+000"),
     "stazione,   ${1:10000},  6,  600,  0, 0, 0,  1,1,0,  2,1,1,    0,   "
     "${2:7},${3:42}, ${4:0}, ${5:CASTELROSSINO}"},
    {"passing-point", Source::kTrain, N_("timeless passing point"),
     N_("stazione kind 28 without a time: nothing in the cells; BIVIO VALCUPA at 116+200"),
     "stazione,    ${1:4000}, 28,  300,  0, 0, 0,  0,0,0,  0,0,0,    0,   0, 0, 0, "
     "${2:BIVIO VALCUPA}"},
    {"signal-ahead", Source::kTrain, N_("signals ahead of a station"),
     N_("segnale sx 1, segnale sx 2 1300 m on and 450 m before the station's area, and the "
        "station; TORRE ALBANA at 36+800"),
     "segnale,     ${1:4000},   1, 3, 1,  0, 0,    0,  0,0,0, 0\n"
     "segnale,     ${2:5300},   2, 2, 3,  0, 0,    0,  0,0,0, 0\n"
     "stazione,    ${3:6000}, 12,  500,  0, 0, 0,  1,0,0,  0,0,0,    0,   "
     "${4:7},${5:37}, ${6:0}, ${7:TORRE ALBANA}"},
    {"lower-limit", Source::kLine, N_("speed boards for a lower limit"),
     N_("indicatori_vmax with 2, 1 and 0 stripes, 600 m apart; 39+900 to 41+100"),
     "indicatori_vmax,  ${1:3000},  ${4:80},  ${5:90},  ${6:90},  2,  ,  ,  ,  0\n"
     "indicatori_vmax,  ${2:3600},  ${4:80},  ${5:90},  ${6:90},  1,  ,  ,  ,  0\n"
     "indicatori_vmax,  ${3:4200},  ${4:80},  ${5:90},  ${6:90},  0,  ,  ,  ,  0"},
    {"lower-limit", Source::kTrain, N_("lower speed limit"),
     N_("velocita at the boards without stripes; 90 km/h at 41+100"),
     "velocita,  ${1:4200},    ${2:90}"},
    {"higher-limit", Source::kLine, N_("speed boards for a higher limit"),
     N_("indicatori_vmax without stripes where the limit rises; 2+000"),
     "indicatori_vmax,  ${1:7000},  ${2:110},  ${3:120},  ${4:125},  0,  ,  ,  ,  0"},
    {"higher-limit", Source::kTrain, N_("higher speed limit"),
     N_("velocita at the boards; 120 km/h at 2+000"), "velocita,  ${1:7000},   ${2:120}"},
    {"tunnel", Source::kLine, N_("tunnel with its sign"),
     N_("montagna span and its (Galleria NAME) sign 200 m before it; CROCETTA at 41+950"),
     "montagna,   ${2:4200},  ${3:5950},  ${4|12,11,2,1|}\n"
     "cartello_indicatore,  ${1:4000},   (Galleria ${5:CROCETTA})"},
    {"mountain-stretch", Source::kLine, N_("mountain stretch"),
     N_("montagna span without a sign; 2+450 to 3+700"),
     "montagna,   ${1:2450},  ${2:3700},  ${3|12,11,2,1|}"},
    {"slowdown", Source::kTrain, N_("slowdown with its warning point"),
     N_("rallentamento: warning point 1200 m before the start, the four cells before it marked"),
     "rallentamento,   ${1:5000},  ${2:60},  ${3:500},  0,  1,  0"},
}};

// What a backslash makes literal: in any text, and in a choice.
bool escapable(char c, bool in_choice) {
  // Outside a choice only `$`, `}` and `\` are escapable; a backslash before any other character
  // is kept as it stands, both here and in snippet_defaults.
  return c == '$' || c == '}' || c == '\\' || (in_choice && (c == ',' || c == '|'));
}

// Reads a tab stop's text from `i` up to `end` (not included), undoing the
// escapes, into `out` (when given); returns where it stopped, or npos when a
// `$` stands in it or `end` never comes.
std::size_t read_text(std::string_view s, std::size_t i, char end, bool in_choice,
                      std::string* out) {
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size() && escapable(s[i + 1], in_choice)) {
      if (out) *out += s[++i];
    } else if (c == end || (in_choice && c == ',')) {
      // In a choice an unescaped comma ends an option just as `end` does, and the comma's index is
      // returned so the caller can go on to the next option.
      return i;
    } else if (c == '$') {
      // An unescaped `$` here would be a nested tab stop, which is refused rather than expanded.
      return std::string_view::npos;
    } else if (out) {
      *out += c;
    }
  }
  // Running off the end without meeting `end` means the tab stop was never closed.
  return std::string_view::npos;
}

// A tab stop that begins at `i` (its `$`): its default goes into `out`.
// Returns where the text after it begins, or npos when it is not well formed.
std::size_t read_tab_stop(std::string_view s, std::size_t i, std::string& out) {
  // Both the "$1" and the "${1...}" forms are read; `k` starts at the first digit.
  const bool braced = i + 1 < s.size() && s[i + 1] == '{';
  std::size_t k = i + (braced ? 2 : 1);
  const std::size_t digits = k;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
  // At least one digit is needed: "$x" or "${:7}" is not a tab stop.
  if (k == digits) return std::string_view::npos;
  // An unbraced tab stop such as "$2" has no default, so nothing is added to `out` and the text
  // resumes right after its digits.
  if (!braced) return k;
  if (k < s.size() && s[k] == '}') return k + 1;
  if (k < s.size() && s[k] == ':') {
    // For "${1:2000}" the text "2000" is copied into `out` and the returned position is just past
    // the closing brace.
    const std::size_t close = read_text(s, k + 1, '}', false, &out);
    return close == std::string_view::npos ? close : close + 1;
  }
  // After the digits of a braced tab stop only `}`, `:` or `|` may follow.
  if (k >= s.size() || s[k] != '|') return std::string_view::npos;
  // A choice: the first option is the default, the others are read past.
  std::string* first = &out;
  for (k = k + 1; k < s.size(); ++k) {
    // Each pass reads one option: for "${4|12,11,2,1|}" the first pass writes "12" and stops at a
    // comma, later passes write nothing, and the pass that reads "1" stops at the closing `|`.
    k = read_text(s, k, '|', true, first);
    if (k == std::string_view::npos) return k;
    first = nullptr;
    if (s[k] == '|') break;
  }
  // A choice must close with "|}"; the loop can also end at the end of the string, which this
  // check turns into npos.
  if (k + 1 >= s.size() || s[k] != '|' || s[k + 1] != '}') return std::string_view::npos;
  return k + 2;
}

}  // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const RowPattern> row_patterns() {
  return kPatterns;
}

std::optional<std::string> snippet_defaults(std::string_view snippet) {
  std::string out;
  // "velocita,  ${1:4200},    ${2:90}" becomes "velocita,  4200,    90".
  for (std::size_t i = 0; i < snippet.size();) {
    const char c = snippet[i];
    if (c == '\\' && i + 1 < snippet.size() && escapable(snippet[i + 1], false)) {
      out += snippet[i + 1];
      i += 2;
    } else if (c == '$') {
      // read_tab_stop appends the default itself, so a number used in several places writes its
      // default at each of them, as "${4:80}" does three times in the lower-limit boards.
      i = read_tab_stop(snippet, i, out);
      if (i == std::string_view::npos) return std::nullopt;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace sb
