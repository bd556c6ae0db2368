// `scenario-builder sources`: the built-in line and train sources, and the
// text of its route notes (the notes source), written for authors to start
// from.
#include <CLI/CLI.hpp>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "cli/output_rule.h"
#include "documents/route_notes.h"
#include "platform/file_system.h"
#include "sources/file_names.h"
#include "sources/line_source.h"
#include "sources/train_source.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder sources: ";

}  // namespace

void add_sources_options(CLI::App& command, SourcesOptions& o) {
  command.add_option("-o,--output", o.directory, N_("Directory to write into"))
      ->capture_default_str();
  command.add_flag("--force", o.force, N_("Overwrite sources that are already there"));
}

int sources_command(const SourcesOptions& o, Environment& env) {
  const FileNames names{kBuiltinScenario, kBuiltinTrain};
  // An author may have edited sources of these names.
  if (refuse_replacing(
          {path_in(o.directory, names.line_source()), path_in(o.directory, names.train_source()),
           path_in(o.directory, names.notes_source())},
          {}, o.force, env, kPrefix))
    return exit_status::kUsage;
  try {
    env.files.create_directories(o.directory);
    // The notes source holds the bytes of the one-shot run's notes, from
    // which `compile --documents` makes them again.
    for (const auto& [name, righe] : {std::pair{names.line_source(), dati_linea()},
                                      std::pair{names.train_source(), dati_treno()},
                                      std::pair{names.notes_source(), dati_note()}}) {
      const std::string path = path_in(o.directory, name);
      scrivi_righe(righe, path, env.files);
      env.out << env.language.say(tr("wrote {1}", path)) << "\n";
    }
  } catch (const FileError& e) {
    env.err << kPrefix << env.language.say(e.text()) << "\n";
    return exit_status::kFileFailure;
  }
  return exit_status::kOk;
}

}  // namespace sb
