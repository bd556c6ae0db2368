/*
 * Keeps one fixed entry per warning, pairing the enum value with its name, summary and example,
 * and answers lookups by value and by name. Entry i of the table describes enum value i, and the
 * compile-time check below stops the build if that ever fails to hold. warning_info relies on this
 * ordering to index straight into the array instead of searching. warning_table hands out the
 * whole array as a read-only view, and warning_by_name scans it for a given name. Nothing here
 * changes after compilation, so the functions may be called in any order.
 */
#include "compiler/warnings.h"

#include <algorithm>
#include <array>

#include "translation/message.h"

namespace sb {

namespace {

using W = Warning;

// The size is given explicitly. If an entry is left out, the trailing elements are
// value-initialised with the first enum value, and the ordering check below then fails for them.
// Summaries and examples are marked with N_ for the catalogue, while the example rows keep the
// source keywords.
constexpr std::array<WarningInfo, 25> kWarnings = {{
    {W::kUnknownKeyword, "unknown-keyword",
     N_("a row whose keyword the reader does not know is passed over"), N_("pendnza,  1100,   7")},
    {W::kKeywordCase, "keyword-case",
     N_("a [generale] keyword that is recognised only in lower case, written otherwise"),
     N_("Sfondo uno,    1")},
    {W::kWrongSection, "wrong-section",
     N_("a keyword of another section or of the other source, which this place does not read"),
     N_("pendenza,   0,    0   (inside [generale])")},
    {W::kRowBeforeGenerale, "row-before-generale",
     N_("a row before the [generale] header, which the reader ignores"),
     N_("lunghezza percorso, 9000")},
    {W::kUnknownSection, "unknown-section", N_("a section header that neither source uses"),
     N_("[stazione]")},
    {W::kKeywordInHeader, "keyword-in-header",
     N_("a section header that holds a keyword, and so is read as a row"), N_("[velocita]")},
    {W::kRowContinues, "row-continues",
     N_("a row with fewer fields than its keyword takes, which reads on into the next line"),
     N_("cartello_indicatore,  27750")},
    {W::kNotWindows1252, "not-windows-1252",
     N_("text in UTF-8 or another encoding: the simulator shows each byte as a Windows-1252 "
        "character"),
     N_("stazione, ..., CITT\xC3\x80")},
    {W::kBeyondLineEnd, "beyond-line-end",
     N_("an element placed after the end of the line, in the run-out"),
     N_("segnale,  163000, ...")},
    {W::kOverlappingCurves, "overlapping-curves",
     N_("a curve that begins before the previous one ends"),
     N_("curvad2,  1550,  1250  then  curvas3,  2500,  500")},
    {W::kBoardSpeed, "board-speed",
     N_("a speed board whose speeds do not include the speed limit in force at it"),
     N_("indicatori_vmax,  900,  90,  95,  100, ...  where the limit is 80")},
    {W::kTimeBackwards, "time-backwards",
     N_("a station whose time comes before the time of the station before it"),
     N_("stazione, ..., 8, 5, 0, B  after  stazione, ..., 8,10, 0, A")},
    {W::kUnorderedRows, "unordered-rows",
     N_("a gradient, speed, adhesion or station row before the row above it"),
     N_("velocita,  800,  95  after  velocita,  1200,  60")},
    {W::kValueTruncated, "value-truncated",
     N_("a number that does not fit its field and is stored cut to it; the message names the value "
        "stored"),
     N_("pendenza,  20000,  -200")},
    {W::kApproachOverwritten, "approach-overwritten",
     N_("approach codes of a signal or a station that overwrite those of another element"),
     N_("segnale,  3250, ...  next to  segnale,  3200, ...")},
    {W::kStationEndOverwrites, "station-end-overwrites",
     N_("a station's end mark that replaces another element in its cell"),
     N_("a signal 100 m before the end of a station's area")},
    {W::kTimetableFasterThanLimits, "timetable-faster-than-limits",
     N_("a stretch between two timed stations given less time than the speed limits need"),
     N_("2 minutes for 2 km at 30 and 120 km/h")},
    {W::kByteOrderMark, "byte-order-mark",
     N_("a source that begins with a UTF-8 byte-order mark, and so was saved as UTF-8"),
     N_("a source saved as \"UTF-8 with BOM\"")},
    {W::kLengthInKilometres, "length-in-kilometres",
     N_("a line length below 1000 m with rows beyond it: kilometres written for metres"),
     N_("lunghezza percorso,  32")},
    {W::kTextWithComma, "text-with-comma",
     N_("a text with a comma that is not in double quotes, and so ends at the comma"),
     N_("cartello_indicatore,  6600,  (Galleria, MONTEFOSCO)")},
    {W::kSlowdownSpeed, "slowdown-speed",
     N_("a slowdown faster than every speed limit along it, which slows nothing"),
     N_("rallentamento,  20000,  130,  500, ...  where the limit is 100")},
    {W::kShortSlowdown, "short-slowdown",
     N_("a slowdown shorter than a cell (50 m), which ends in the cell where it starts or the "
        "next"),
     N_("rallentamento,  20000,  60,  4, ...")},
    {W::kLongStationName, "long-station-name",
     N_("a station name longer than the train card's cells: over 22 characters it is cut in a "
        "card's header, over 27 in its table"),
     N_("stazione, ..., STAZIONE DI SANTA MARIA DEL MONTE")},
    {W::kLongTunnelName, "long-tunnel-name",
     N_("a tunnel name that makes the train card's row \"Imbocco galleria NAME\" longer than its "
        "27 "
        "characters"),
     N_("cartello_indicatore,  61000,  (Galleria DEI QUATTRO VENTI)")},
    {W::kStationWithoutTime, "station-without-time",
     N_("a station that is no junction or passing point (kind below 25) timed 0:00:00: the train "
        "card needs its time"),
     N_("stazione,  6700, 12, ...,  0, 0, 0, CAMPOSERENO")},
}};

// The lambda runs at compile time. Adding an enum member, or reordering entries, without updating
// the table in the same way fails the build here rather than mislabelling warnings at run time.
static_assert(
    [] {
      // Compares each entry's enum value, as its underlying number, with its position. For
      // example, kKeywordCase is 1 and must sit at index 1.
      for (std::size_t i = 0; i < kWarnings.size(); ++i)
        if (static_cast<std::size_t>(kWarnings[i].warning) != i) return false;
      return true;
    }(),
    "the warning table follows the order of the enum");

}  // namespace

std::span<const WarningInfo> warning_table() {
  // The span views the static constexpr array itself, so it stays valid for the whole run.
  return kWarnings;
}

const WarningInfo& warning_info(Warning w) {
  // Plain indexing with no search, correct only because the static_assert above ties every
  // position to its enum value.
  return kWarnings[static_cast<std::size_t>(w)];
}

std::optional<Warning> warning_by_name(std::string_view name) {
  // A linear scan over the table. The comparison is exact and case-sensitive, so "Unknown-Keyword"
  // matches nothing.
  const auto it = std::find_if(kWarnings.begin(), kWarnings.end(),
                               [&](const WarningInfo& w) { return w.name == name; });
  // A name that matches no entry gives an empty optional, leaving the caller to decide how to
  // report it.
  if (it == kWarnings.end()) return std::nullopt;
  // find_if stops at the first entry whose name matches.
  return it->warning;
}

}  // namespace sb
