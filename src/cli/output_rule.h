// The one rule of every command that writes: it never replaces a file that
// it reads, nor a source, a compiled file or a crew document of a scenario,
// unless the user gives --force. The file is named and left as it is, and
// the command ends with exit status 2 (usage) before it writes anything.
//
// "The same file" is the file system's (FileSystem::same_file): another
// spelling of the path, a link, or on Windows the name in other letters.
// `compile` keeps the rule for what it reads (its two sources) alone:
// replacing the compiled files is what it is for.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readback/compiled_scenario.h"
#include "sources/file_names.h"
#include "support/environment.h"

namespace sb {

// A file that a command reads, with what it is to the command, for the
// message: "the route file", "the line source" (marked N_, said through the
// catalogue).
struct ReadFile {
  std::string path;
  const char* role;
};

// The files of a compiled scenario that a command reads from its route file.
std::vector<ReadFile> compiled_inputs(const std::string& route_file,
                                      const CompanionFiles& companions);

// True after a message when writing `output` would replace one of `inputs`,
// the files the command reads. The message offers --force when the command
// takes it.
bool replaces_an_input(const std::string& output, const std::vector<ReadFile>& inputs,
                       bool takes_force, Environment& env, std::string_view prefix);

// True after a message when, without `force`, writing one of `outputs` would
// replace one of `inputs`, or a file of a scenario that is there; or when an
// output names a folder (with or without `force`). "-", standard output,
// replaces nothing.
bool refuse_replacing(const std::vector<std::string>& outputs, const std::vector<ReadFile>& inputs,
                      bool force, Environment& env, std::string_view prefix);

// A compiled scenario read to be drawn into `output`: its records and track
// plan, its route file and the files beside it.
struct ScenarioToDraw {
  std::string route;
  CompanionFiles companions;
  CompiledScenario scenario;
};

// The scenario that `given` names (a folder or a route file), read for a
// picture or a page written to `output`; nullopt after a message when
// `output` would replace a file it reads or a scenario's file, unless
// `force`. Throws ScenarioReadFailure when it cannot be read.
std::optional<ScenarioToDraw> read_scenario_to_draw(const std::string& given,
                                                    const std::string& output, bool force,
                                                    Environment& env, std::string_view prefix);

}  // namespace sb
