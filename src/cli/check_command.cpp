// `scenario-builder check`: every error and warning of an author's line and
// train sources in one run, each at its own row. Writes nothing.
#include "cli/commands.h"
#include "cli/source_options.h"
#include "diagnostics/analysis.h"

namespace sb {

void add_check_options(CLI::App& command, CheckOptions& o) {
  add_source_options(command, o);
}

int check_command(const CheckOptions& o, Environment& env) {
  int status = exit_status::kOk;
  const std::optional<LoadedSources> loaded = load_sources(o, "check", env, &status);
  if (!loaded) return status;
  const Analysis a =
      analyse(loaded->sources(), TrackPlanOutput::kWrite, loaded->warnings, AnalysisDepth::kCheck);
  report_diagnostics(a.diagnostics, *loaded, o.format, env);
  return has_errors(a.diagnostics) ? exit_status::kScenarioErrors : exit_status::kOk;
}

}  // namespace sb
