/*
 * Keeps a writing command from replacing a file it reads or an existing scenario file unless
 * --force is given. refuse_replacing checks each output in turn: standard output passes, and a
 * folder is refused even with force. Without force, the output is compared by file identity
 * against each read file, and then an existing name that scenario_file_kind recognises is refused.
 * Each refusal writes one message after the prefix and returns at once, so only the first problem
 * is reported. read_scenario_to_draw reads the scenario first, so read failures throw before any
 * check.
 */
#include "cli/output_rule.h"

#include <optional>
#include <ostream>

#include "platform/file_system.h"
#include "sources/file_names.h"

namespace sb {

namespace {

// "the route file", "the line source": a scenario's file of this kind.
Message described(ScenarioFileKind kind) {
  // Every listed kind returns; the last return covers any other value the enum could hold.
  switch (kind) {
    case ScenarioFileKind::kLineSource:
      return tr("the line source");
    case ScenarioFileKind::kTrainSource:
      return tr("the train source");
    case ScenarioFileKind::kNotesSource:
      return tr("the notes source");
    case ScenarioFileKind::kTrackPlan:
      return tr("the track plan");
    case ScenarioFileKind::kItems:
      return tr("the item file");
    case ScenarioFileKind::kRoute:
      return tr("the route file");
    case ScenarioFileKind::kCrewDocument:
      return tr("a crew document");
  }
  return tr("a file");
}

// What a command says when `output` would replace `input`, which it reads.
Message replaces_input_text(const std::string& output, const ReadFile& input, bool takes_force) {
  const Message role = tr(input.role);
  // The shorter message is used when the names match as written; if the match came from another
  // spelling or a link, the path as read is added so both names are shown.
  if (input.path == output) {
    return takes_force ? tr("{1} is {2} this command reads; it is left as it is: give --force to "
                            "replace it, or write elsewhere with -o",
                            output, role)
                       : tr("{1} is {2} this command reads; it is left as it is: write elsewhere "
                            "with -o",
                            output, role);
  }
  return takes_force ? tr("{1} is {2} this command reads ({3}); it is left as it is: give --force "
                          "to replace it, or write elsewhere with -o",
                          output, role, input.path)
                     : tr("{1} is {2} this command reads ({3}); it is left as it is: write "
                          "elsewhere with -o",
                          output, role, input.path);
}

}  // namespace

std::vector<ReadFile> compiled_inputs(const std::string& route_file,
                                      const CompanionFiles& companions) {
  // The roles are N_ markers, translated only when replaces_input_text passes them to tr; this
  // order decides which match is reported first.
  return {{route_file, N_("the route file")},
          {companions.item_file, N_("the item file")},
          {companions.track_plan_file, N_("the track plan")}};
}

bool replaces_an_input(const std::string& output, const std::vector<ReadFile>& inputs,
                       bool takes_force, Environment& env, std::string_view prefix) {
  for (const ReadFile& input : inputs) {
    // same_file, not string equality, so another spelling of the path or a link still counts as
    // the same file.
    if (!env.files.same_file(output, input.path)) continue;
    env.err << prefix << env.language.say(replaces_input_text(output, input, takes_force)) << "\n";
    return true;
  }
  return false;
}

bool refuse_replacing(const std::vector<std::string>& outputs, const std::vector<ReadFile>& inputs,
                      bool force, Environment& env, std::string_view prefix) {
  for (const std::string& output : outputs) {
    if (output == "-") continue;
    // Checked before force, so --force never lets a folder be written over.
    if (env.files.is_directory(output)) {
      env.err << prefix
              << env.language.say(tr("{1} is a folder: -o names the file to write", output))
              << "\n";
      return true;
    }
    if (force) continue;
    // Passes true because this function takes force, so the message offers --force.
    if (replaces_an_input(output, inputs, true, env, prefix)) return true;
    const std::optional<ScenarioFileKind> kind = scenario_file_kind(output);
    // A scenario's file name that is not on disk yet may be written; only an existing one is
    // protected.
    if (kind && env.files.exists(output)) {
      env.err << prefix
              << env.language.say(tr("{1} is already there, {2} of a scenario; it is left as it "
                                     "is: give --force to replace it, or write elsewhere with -o",
                                     output, described(*kind)))
              << "\n";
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
  // Dereferenced without a check; the route was just accepted by read_compiled_scenario.
  CompanionFiles companions = *companion_files(route);
  if (refuse_replacing({output}, compiled_inputs(route, companions), force, env, prefix)) {
    return std::nullopt;
  }
  return ScenarioToDraw{std::move(route), std::move(companions), std::move(s)};
}

}  // namespace sb
