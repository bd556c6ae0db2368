/*
 * Describes each kind of cell by its genere byte: its display name, article, placement rule, plot
 * lane and symbol, and converts between metre positions and cell indices according to the
 * placement. Lookups scan the kind table linearly and return a pointer into it, or null for an
 * unknown byte. Names are marked with N_ and turned into Message values through tr, so callers
 * render them in a Language; the English-only helpers render through english(). Unknown kinds fall
 * back to text that shows the number.
 */
#include "compiler/cell_kinds.h"

#include <algorithm>
#include <array>

namespace sb {

namespace {

// An empty article marks a plural name (speed indicator boards); kind_is_plural and
// kind_with_article both rely on this.
constexpr std::array<CellKindInfo, 12> kKinds = {{
    {kFree, N_("free cell"), "a", Placement::kCellStart, PlotLane::kNone, PlotSymbol::kNone},
    {kSignal, N_("signal"), "a", Placement::kPoint, PlotLane::kSignals, PlotSymbol::kMast},
    {kSlowdownEnd, N_("slowdown end"), "a", Placement::kPoint, PlotLane::kSlowdowns,
     PlotSymbol::kArrowBack},
    {kSlowdownStart, N_("slowdown start"), "a", Placement::kPoint, PlotLane::kSlowdowns,
     PlotSymbol::kArrowAhead},
    {kSlowdownWarning, N_("slowdown warning point"), "a", Placement::kWarningPoint,
     PlotLane::kSlowdowns, PlotSymbol::kTriangle},
    {kBeforeWarning, N_("cell before a slowdown warning point"), "a", Placement::kBeforeWarning,
     PlotLane::kNone, PlotSymbol::kNone},
    {kSpeedBoards, N_("speed indicator boards"), "", Placement::kPoint, PlotLane::kBoards,
     PlotSymbol::kSquare},
    {kStationEnd, N_("station end mark"), "a", Placement::kStationEnd, PlotLane::kStationEnds,
     PlotSymbol::kBar},
    {kMountainMark, N_("mountain mark"), "a", Placement::kCellStart, PlotLane::kNone,
     PlotSymbol::kNone},
    {kMark, N_("abbattimento mark"), "an", Placement::kCellStart, PlotLane::kMarks,
     PlotSymbol::kDot},
    {kMarkWithoutValue, N_("abbattimento mark without a value"), "an", Placement::kCellStart,
     PlotLane::kMarks, PlotSymbol::kRing},
    {kSign, N_("sign"), "a", Placement::kPoint, PlotLane::kSigns, PlotSymbol::kDiamond},
}};

static_assert(std::is_sorted(kKinds.begin(), kKinds.end(),
                             [](const CellKindInfo& a, const CellKindInfo& b) {
                               return a.genere < b.genere;
                             }),
              "the kind table is in ascending order of genere");

// lane_name indexes this array by the lane's numeric value, so the names must follow the enum's
// order; the first entry is empty.
constexpr std::array<std::string_view, kPlotLaneCount + 1> kLaneNames = {
    "",         N_("Signals"), N_("Speed boards"), N_("Signs"), N_("Station ends"), N_("Slowdowns"),
    N_("Marks")};

}  // namespace

// With p = 100, kCellStart gives arrotonda(2.0) and kStationEnd arrotonda(1.0); the warning
// placements first subtract kWarningDistance.
std::int64_t cell_of(Placement placement, Long p) {
  const double metres = static_cast<double>(p);
  switch (placement) {
    case Placement::kPoint:
      return indice_cella(p);
    case Placement::kCellStart:
      return arrotonda(metres / 50.0);
    case Placement::kStationEnd:
      return arrotonda(metres / 50.0 - 1);
    case Placement::kWarningPoint:
      return arrotonda((metres - kWarningDistance) / 50.0 + 1);
    case Placement::kBeforeWarning:
      return arrotonda((metres - kWarningDistance) / 50.0);
  }
  // Reached only for a value outside the listed placements.
  return 0;
}

double metre_of(Placement placement, std::int64_t c) {
  const double start = static_cast<double>(c) * kCellLength;
  switch (placement) {
    case Placement::kPoint:
    case Placement::kWarningPoint:
      // With c = 3, kPoint gives 2 × kCellLength and kStationEnd 4 × kCellLength; the max clamps
      // cell 0 to metre 0 rather than a negative position.
      return std::max(0.0, start - kCellLength);
    case Placement::kStationEnd:
      return start + kCellLength;
    case Placement::kCellStart:
    case Placement::kBeforeWarning:
      break;
  }
  return start;
}

std::span<const CellKindInfo> cell_kind_table() {
  return kKinds;
}

const CellKindInfo* cell_kind(Byte genere) {
  const auto it = std::find_if(kKinds.begin(), kKinds.end(),
                               [&](const CellKindInfo& k) { return k.genere == genere; });
  // The pointer is into the static table and stays valid for the whole run.
  return it == kKinds.end() ? nullptr : &*it;
}

std::string kind_with_article(Byte genere) {
  const CellKindInfo* k = cell_kind(genere);
  // An unknown byte still yields a phrase, such as "an element of kind 99".
  if (k == nullptr) return "an element of kind " + std::to_string(genere);
  std::string s(k->article);
  // With an empty article no leading space is added, giving "speed indicator boards".
  if (!s.empty()) s += ' ';
  s += k->name;
  return s;
}

// Whole phrases, rather than article plus name, let a translation place its own article and
// agreement.
Message kind_with_article_text(Byte genere) {
  // The kinds with their articles as whole phrases, for the catalogue: a
  // language puts its article, and its agreement, where it must.
  static constexpr std::array<std::pair<Byte, std::string_view>, 12> kPhrases = {{
      {kFree, N_("a free cell")},
      {kSignal, N_("a signal")},
      {kSlowdownEnd, N_("a slowdown end")},
      {kSlowdownStart, N_("a slowdown start")},
      {kSlowdownWarning, N_("a slowdown warning point")},
      {kBeforeWarning, N_("a cell before a slowdown warning point")},
      {kSpeedBoards, N_("speed indicator boards")},
      {kStationEnd, N_("a station end mark")},
      {kMountainMark, N_("a mountain mark")},
      {kMark, N_("an abbattimento mark")},
      {kMarkWithoutValue, N_("an abbattimento mark without a value")},
      {kSign, N_("a sign")},
  }};
  for (const auto& [kind, phrase] : kPhrases)
    if (kind == genere) return tr(phrase);
  return tr("an element of kind {1}", genere);
}

bool kind_is_plural(Byte genere) {
  const CellKindInfo* k = cell_kind(genere);
  // An unknown kind counts as singular.
  return k != nullptr && k->article.empty();
}

std::string kind_title(Byte genere) {
  return kind_title(genere, english());
}

std::string_view lane_name(PlotLane lane) {
  return kLaneNames[static_cast<std::size_t>(lane)];
}

Message kind_name_text(Byte genere) {
  const CellKindInfo* k = cell_kind(genere);
  return k == nullptr ? tr("kind {1}", genere) : tr(k->name);
}

// The name with its first letter a capital, when that letter is a plain
// ASCII one (as the names of every language the program speaks begin).
std::string kind_title(Byte genere, const Language& language) {
  std::string s = language.say(kind_name_text(genere));
  // Only a lowercase ASCII first byte is raised; any other first character is left as it is.
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

Message lane_name_text(PlotLane lane) {
  return tr(lane_name(lane));
}

}  // namespace sb
