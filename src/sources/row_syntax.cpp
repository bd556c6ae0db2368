/*
 * Describes every row keyword of the line and train sources in one constant table, with the field
 * names each row takes, and answers lookups into it. The table's order is the order of Row, so
 * row_syntax(Row) is a plain index. row_syntax(keyword) scans the table for an exact keyword and
 * falls back to the curve row for any keyword beginning with curva. nearest_keyword and
 * nearest_name suggest the closest spelling by a case-blind edit distance, and field_names joins a
 * row's field names through a Language.
 */
#include "sources/row_syntax.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "sources/ascii.h"
#include "translation/message.h"

namespace sb {

namespace {

using F = std::string_view;

// The fields' names, as the messages of the reader name them (marked for
// the catalogue: a language may say the words and keep the names).
constexpr F kLength[] = {N_("length (m)")};
// The three progressiva rows share this array, as both repetition rows share kRepetition; the
// table holds views into these arrays, so each must have static storage.
constexpr F kProgressive[] = {N_("range start (m)"), N_("range end (m)"), N_("third value")};
constexpr F kBackground[] = {N_("position (m)")};
constexpr F kRepetition[] = {N_("start (m)"), N_("end (m)")};
constexpr F kGradient[] = {N_("position (m)"), N_("gradient (per mille)")};
constexpr F kCurve[] = {N_("start (m)"), N_("length (m)")};
constexpr F kMountain[] = {N_("inizio (m)"), N_("fine (m)"), N_("tipo")};
constexpr F kBoards[] = {N_("posizione (m)"), N_("vas (km/h)"), N_("vbs (km/h)"),
                         N_("vcs (km/h)"),    N_("strisces"),   N_("vad (km/h)"),
                         N_("vbd (km/h)"),    N_("vcd (km/h)"), N_("strisced")};
constexpr F kSign[] = {N_("position (m)"), N_("sign text")};
constexpr F kOne[] = {N_("value")};
constexpr F kClock[] = {N_("hours"), N_("minutes"), N_("seconds")};
constexpr F kAdhesion[] = {N_("position (m)"), N_("adhesion")};
constexpr F kSpeed[] = {N_("position (m)"), N_("speed (km/h)")};
constexpr F kStation[] = {
    N_("position P (m)"), N_("kind"),       N_("length L (m)"), N_("opzione"), N_("marca4"),
    N_("marca3"),         N_("parametro1"), N_("parametro2"),   N_("marca1"),  N_("parametro3"),
    N_("parametro4"),     N_("parametro5"), N_("marca2"),       N_("hours"),   N_("minutes"),
    N_("seconds"),        N_("name")};
constexpr F kSlowdown[] = {N_("x (m)"), N_("v (km/h)"), N_("l (m)"),
                           N_("f_tt"),  N_("f_ta"),     N_("d_v")};
constexpr F kSignal[] = {N_("posizione (m)"), N_("sx"), N_("s1"), N_("s2"), N_("s3"),
                         N_("rapp"),          N_("dx"), N_("d1"), N_("d2"), N_("d3"),
                         N_("tempo")};
constexpr F kAbbattimento[] = {N_("position (m)"), N_("value")};

using P = RowPlace;

// Rows must appear in the order of the Row enum, because row_syntax(Row) indexes by the enum's
// value; the static_assert below checks only the count, not the order.
constexpr std::array<RowSyntax, 24> kRows = {{
    {"lunghezza percorso", P::kGenerale, kLength, false},
    {"progressiva chilometrica uno", P::kGenerale, kProgressive, false},
    {"progressiva chilometrica due", P::kGenerale, kProgressive, false},
    {"progressiva chilometrica tre", P::kGenerale, kProgressive, false},
    {"sfondo uno", P::kGenerale, kBackground, false},
    {"sfondo due", P::kGenerale, kBackground, false},
    {"sfondo tre", P::kGenerale, kBackground, false},
    {"ripetizione segnali 4 codici", P::kGenerale, kRepetition, false},
    {"pendenza", P::kLineElements, kGradient, false},
    {"curva", P::kLineElements, kCurve, false},
    {"montagna", P::kLineElements, kMountain, false},
    {"indicatori_vmax", P::kLineElements, kBoards, false},
    {"cartello_indicatore", P::kLineElements, kSign, true},
    {"percentuale massa frenata", P::kTrain, kOne, false},
    {"numero vetture", P::kTrain, kOne, false},
    {"sabbia", P::kTrain, kOne, false},
    {"orologio", P::kTrain, kClock, false},
    {"aderenza", P::kTrain, kAdhesion, false},
    {"velocita", P::kTrain, kSpeed, false},
    {"stazione", P::kTrain, kStation, true},
    {"rallentamento", P::kTrain, kSlowdown, false},
    {"segnale", P::kTrain, kSignal, false},
    {"abbattimento", P::kTrain, kAbbattimento, false},
    // The repetition keyword with 9 codes is the same row.
    {"ripetizione segnali 9 codici", P::kGenerale, kRepetition, false},
}};

constexpr std::string_view kLineHeaders[] = {
    "[generale]", "[curve]", "[pendenze]", "[montagne]", "[cartelli]", "[indicazioni]", "[fine]"};
constexpr std::string_view kTrainHeaders[] = {"[generale]", "[aderenze]",      "[vel_limite]",
                                              "[stazioni]", "[rallentamenti]", "[segnali]",
                                              "[codici]",   "[fine]"};

// The edit distance of two words, in any letter case.
std::size_t distance(std::string_view a, std::string_view b) {
  // Levenshtein distance kept in two rows: last is the finished row for the previous letter of a,
  // and row is the one being filled; last starts as the distances from the empty prefix.
  std::basic_string<std::size_t> row(b.size() + 1, 0), last(b.size() + 1, 0);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change =
          last[j - 1] + (ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]) ? 0 : 1);
      // Takes the cheapest of deleting, inserting or changing one letter; letters equal after
      // ascii_lower cost nothing, so "Segnale" and "segnale" are 0 apart.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, change});
    }
    // After the swap, last holds the finished row, so after the loop last[b.size()] is the answer;
    // an empty a leaves the initial row and gives b.size().
    std::swap(row, last);
  }
  return last[b.size()];
}

}  // namespace

std::span<const RowSyntax> row_syntax_table() {
  return kRows;
}

static_assert(kRows.size() == static_cast<std::size_t>(Row::kRipetizioneSegnali9) + 1,
              "every row of the table has its name");

const RowSyntax& row_syntax(Row row) {
  return kRows[static_cast<std::size_t>(row)];
}

const RowSyntax* row_syntax(std::string_view keyword) {
  for (const RowSyntax& r : kRows) {
    if (r.keyword == keyword) return &r;
  }
  // A curve keyword carries its side and class: "curvad2".
  if (keyword.substr(0, 5) == "curva") return &kRows[9];
  return nullptr;
}

std::span<const std::string_view> section_headers(Source s) {
  if (s == Source::kLine) return kLineHeaders;
  return kTrainHeaders;
}

std::optional<std::string_view> nearest_name(std::string_view word,
                                             std::span<const std::string_view> names) {
  std::optional<std::string_view> best;
  // Starting at 3 admits only distances 0 to 2, and the strict < below keeps the first of equally
  // near names.
  std::size_t best_distance = 3;
  for (const std::string_view name : names) {
    const std::size_t d = distance(word, name);
    // The distance must also be under half the word: "segnle" is 1 from "segnale" and 2 < 6, so it
    // matches, while a two-letter word matches only exactly.
    if (d < best_distance && 2 * d < word.size()) {
      best = name;
      best_distance = d;
    }
  }
  return best;
}

std::optional<std::string_view> nearest_keyword(std::string_view word, RowPlace place) {
  // Holds views into the constant table, so the keyword returned stays valid after this vector is
  // gone.
  std::vector<std::string_view> keywords;
  for (const RowSyntax& r : kRows)
    if (r.place == place) keywords.push_back(r.keyword);
  return nearest_name(word, keywords);
}

std::string field_names(const RowSyntax& r, const Language& language) {
  std::string names;
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (k > 0) names += ", ";
    names += language.translate(r.fields[k]);
  }
  return names;
}

}  // namespace sb
