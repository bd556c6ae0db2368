/*
 * Reads scenario identifiers, train numbers and file kinds back from paths. Each function first
 * cuts the path to its last component, then tests suffixes: the two source parsers match
 * case-sensitively, while the kind tests and companion_files match in any letter case, and
 * compiled_file_kind tests a longer suffix before the shorter one it ends with.
 */
#include "sources/file_names.h"

#include <algorithm>

#include "sources/ascii.h"

namespace sb {

namespace {

constexpr std::string_view kLineSourceSuffix = "_linea.txt";
constexpr std::string_view kTrainSourceSuffix = "-.txt";
constexpr std::string_view kNotesSourceSuffix = "-note.txt";

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool ends_with_any_case(std::string_view s, std::string_view end) {
  if (s.size() < end.size()) return false;
  const std::string_view tail = s.substr(s.size() - end.size());
  return std::equal(tail.begin(), tail.end(), end.begin(),
                    [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

// The last component of a path, after the last "/" or "\".
std::string_view file_name_of(std::string_view path) {
  // Both separators count on every platform, so dir\A_linea.txt and dir/A_linea.txt both give
  // A_linea.txt.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> scenario_from_line_source(std::string_view path) {
  const std::string_view name = file_name_of(path);
  // A bare "_linea.txt" would give an empty ID and is refused.
  if (!ends_with(name, kLineSourceSuffix) || name.size() == kLineSourceSuffix.size())
    return std::nullopt;
  return std::string(name.substr(0, name.size() - kLineSourceSuffix.size()));
}

std::optional<std::string> train_from_train_source(std::string_view path) {
  const std::string_view name = file_name_of(path);
  if (!ends_with(name, kTrainSourceSuffix)) return std::nullopt;
  // NUM is what follows the last underscore of the stem: "BORGOLUCE_5127-.txt" gives the stem
  // "BORGOLUCE_5127" and NUM "5127"; a stem with no underscore, or one ending in an underscore,
  // gives nothing.
  const std::string_view stem = name.substr(0, name.size() - kTrainSourceSuffix.size());
  const auto underscore = stem.rfind('_');
  if (underscore == std::string_view::npos || underscore + 1 == stem.size()) return std::nullopt;
  return std::string(stem.substr(underscore + 1));
}

std::optional<CompiledFileKind> compiled_file_kind(std::string_view path) {
  const std::string_view name = file_name_of(path);
  // Every track plan also ends in ".dat", so its suffix must be tested first, or it would be taken
  // for a route file.
  if (ends_with_any_case(name, "_linea.dat")) return CompiledFileKind::kTrackPlan;
  if (ends_with_any_case(name, ".sim")) return CompiledFileKind::kItems;
  if (ends_with_any_case(name, ".dat")) return CompiledFileKind::kRoute;
  return std::nullopt;
}

std::optional<ScenarioFileKind> scenario_file_kind(std::string_view path) {
  const std::string_view name = file_name_of(path);
  // A suffix with something before it.
  const auto named = [name](std::string_view suffix) {
    // Requiring something before the suffix refuses names that are only a suffix.
    return name.size() > suffix.size() && ends_with_any_case(name, suffix);
  };
  if (named(kLineSourceSuffix)) return ScenarioFileKind::kLineSource;
  for (const std::string_view document : kCrewDocumentSuffixes)
    if (named(document)) return ScenarioFileKind::kCrewDocument;
  // ID_NUM before the suffix of a train or notes source.
  const auto of_a_train = [&](std::string_view suffix) {
    // Only a stem holding an underscore is a train's: "A_5-.txt" is a train source, while
    // "A5-.txt" is no scenario file at all.
    return named(suffix) &&
           name.substr(0, name.size() - suffix.size()).find('_') != std::string_view::npos;
  };
  if (of_a_train(kTrainSourceSuffix)) return ScenarioFileKind::kTrainSource;
  if (of_a_train(kNotesSourceSuffix)) return ScenarioFileKind::kNotesSource;
  if (const std::optional<CompiledFileKind> compiled = compiled_file_kind(name)) {
    switch (*compiled) {
      case CompiledFileKind::kTrackPlan:
        return ScenarioFileKind::kTrackPlan;
      case CompiledFileKind::kItems:
        return ScenarioFileKind::kItems;
      case CompiledFileKind::kRoute:
        return ScenarioFileKind::kRoute;
    }
  }
  return std::nullopt;
}

std::optional<CompanionFiles> companion_files(std::string_view route_path) {
  const std::string_view name = file_name_of(route_path);
  // The directory keeps its trailing separator, so appending a name to it yields a sibling path.
  const std::string_view directory = route_path.substr(0, route_path.size() - name.size());
  if (compiled_file_kind(name) != CompiledFileKind::kRoute) return std::nullopt;
  // The kind test has already proved a ".dat" ending in some letter case, so four characters can
  // be cut without a further check.
  const std::string_view stem = name.substr(0, name.size() - 4);  // without ".dat"
  const std::size_t underscore = stem.rfind('_');
  // The last underscore splits ID from NUM, so an ID may hold underscores: "maps/A_B_7.dat" gives
  // "maps/A_B_7.sim" and "maps/A_B_linea.dat"; an empty ID or an empty NUM gives nothing.
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == stem.size())
    return std::nullopt;
  CompanionFiles f;
  f.item_file = std::string(directory) + std::string(stem) + ".sim";
  f.track_plan_file =
      std::string(directory) + std::string(stem.substr(0, underscore)) + "_linea.dat";
  return f;
}

}  // namespace sb
