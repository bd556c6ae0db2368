// The names of a scenario's files read back as their kinds, in any letter
// case, from any folder; names of no scenario file are none.
#include "sources/file_names.h"

#include <gtest/gtest.h>

#include <optional>

namespace sb {
namespace {

TEST(ScenarioFileKind, EveryFileOfAScenarioIsToldByItsName) {
  const FileNames n{"VAL_DI_SOLE", "2207"};
  const struct {
    std::string path;
    std::optional<ScenarioFileKind> kind;
  } cases[] = {
      {n.line_source(), ScenarioFileKind::kLineSource},
      {"dir/" + n.train_source(), ScenarioFileKind::kTrainSource},
      {"dir/" + n.notes_source(), ScenarioFileKind::kNotesSource},
      {"X_2207-NOTE.txt", ScenarioFileKind::kNotesSource},
      {"x-note.txt", std::nullopt},
      {"C:\\sim\\" + n.track_plan_file(), ScenarioFileKind::kTrackPlan},
      {n.item_file(), ScenarioFileKind::kItems},
      {n.route_file(), ScenarioFileKind::kRoute},
      {n.notes(), ScenarioFileKind::kCrewDocument},
      {n.slowdown_form(), ScenarioFileKind::kCrewDocument},
      {n.train_card(), ScenarioFileKind::kCrewDocument},
      {"OUT/X_LINEA.TXT", ScenarioFileKind::kLineSource},  // as Windows takes it
      {"x_2207.DAT", ScenarioFileKind::kRoute},
      {"X_2207_Note.TXT", ScenarioFileKind::kCrewDocument},
      {"line.svg", std::nullopt},
      {"scenario.html", std::nullopt},
      {"notes.txt", std::nullopt},
      {"_linea.txt", std::nullopt},
      {"x-.txt", std::nullopt},
      {"out/", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(scenario_file_kind(c.path), c.kind) << c.path;
}

}  // namespace
}  // namespace sb
