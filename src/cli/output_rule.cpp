#include "cli/output_rule.h"

#include <optional>
#include <ostream>

#include "platform/file_system.h"
#include "sources/file_names.h"

namespace sb {

namespace {

// "the route file", "the line source": a scenario's file of this kind.
const char* described(ScenarioFileKind kind) {
  switch (kind) {
    case ScenarioFileKind::kLineSource:
      return "the line source";
    case ScenarioFileKind::kTrainSource:
      return "the train source";
    case ScenarioFileKind::kNotesSource:
      return "the notes source";
    case ScenarioFileKind::kTrackPlan:
      return "the track plan";
    case ScenarioFileKind::kItems:
      return "the item file";
    case ScenarioFileKind::kRoute:
      return "the route file";
    case ScenarioFileKind::kCrewDocument:
      return "a crew document";
  }
  return "a file";
}

constexpr const char* kLeftAsItIs =
    "; it is left as it is: give --force to replace it, or write elsewhere with -o\n";
constexpr const char* kLeftAsItIsWithoutForce = "; it is left as it is: write elsewhere with -o\n";

}  // namespace

std::vector<ReadFile> compiled_inputs(const std::string& route_file,
                                      const CompanionFiles& companions) {
  return {{route_file, "the route file"},
          {companions.item_file, "the item file"},
          {companions.track_plan_file, "the track plan"}};
}

bool replaces_an_input(const std::string& output, const std::vector<ReadFile>& inputs,
                       bool takes_force, Environment& env, std::string_view prefix) {
  for (const ReadFile& input : inputs) {
    if (!env.files.same_file(output, input.path)) continue;
    env.err << prefix << output << " is " << input.role << " this command reads";
    if (input.path != output) env.err << " (" << input.path << ")";
    env.err << (takes_force ? kLeftAsItIs : kLeftAsItIsWithoutForce);
    return true;
  }
  return false;
}

bool refuse_replacing(const std::vector<std::string>& outputs, const std::vector<ReadFile>& inputs,
                      bool force, Environment& env, std::string_view prefix) {
  for (const std::string& output : outputs) {
    if (output == "-") continue;
    if (env.files.is_directory(output)) {
      env.err << prefix << output << " is a folder: -o names the file to write\n";
      return true;
    }
    if (force) continue;
    if (replaces_an_input(output, inputs, true, env, prefix)) return true;
    const std::optional<ScenarioFileKind> kind = scenario_file_kind(output);
    if (kind && env.files.exists(output)) {
      env.err << prefix << output << " is already there, " << described(*kind) << " of a scenario"
              << kLeftAsItIs;
      return true;
    }
  }
  return false;
}

std::optional<ScenarioToDraw> read_scenario_to_draw(const std::string& given,
                                                    const std::string& output, bool force,
                                                    Environment& env, std::string_view prefix) {
  std::string route = route_file_of(given, env, prefix);
  CompiledScenario s = read_compiled_scenario(route, env, prefix);
  CompanionFiles companions = *companion_files(route);
  if (refuse_replacing({output}, compiled_inputs(route, companions), force, env, prefix)) {
    return std::nullopt;
  }
  return ScenarioToDraw{std::move(route), std::move(companions), std::move(s)};
}

}  // namespace sb
