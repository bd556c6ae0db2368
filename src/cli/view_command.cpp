// scenario-builder view DIR|ROUTE.dat -o FILE.html: the viewer of a compiled
// scenario, one self-contained HTML page.
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "cli/output_rule.h"
#include "compiler/compiled_files.h"
#include "readback/compiled_scenario.h"
#include "sources/file_names.h"
#include "views/dump.h"
#include "views/view.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder view: ";

// The last component of a path, for the page's heading.
std::string file_name(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void add_view_options(CLI::App& command, ViewOptions& o) {
  command.add_option("SCENARIO", o.scenario, N_("The scenario: its folder or its route file"))
      ->required();
  command.add_option("-o,--output", o.output, N_("The HTML file to write; - for standard output"))
      ->required();
  command.add_flag("--force", o.force,
                   N_("Replace the output even when it is a file the viewer reads or a scenario's "
                      "file"));
}

int view_command(const ViewOptions& o, Environment& env) {
  ViewData d;
  try {
    std::optional<ScenarioToDraw> r =
        read_scenario_to_draw(o.scenario, o.output, o.force, env, kPrefix);
    if (!r) return exit_status::kUsage;
    const CompiledScenario& s = r->scenario;
    const CompanionFiles& companions = r->companions;
    d.percorso = s.percorso;
    d.oggetti = s.oggetti;
    d.source = file_name(r->route);
    if (s.track_plan) {
      std::vector<TrackValue> x;
      std::vector<TrackValue> y;
      FormatError e;
      // Well-formed, as read_compiled_scenario checked.
      if (decode_track_plan(*s.track_plan, &x, &y, &e)) {
        d.plan_x = std::move(x);
        d.plan_y = std::move(y);
      }
    } else {
      // The profile and the timetable are worth seeing without the plan.
      // Shown on the page, in the page's language.
      d.plan_note = env.language.say(tr("No track plan: {1} was not found beside the route file.",
                                        file_name(companions.track_plan_file)));
      env.err << kPrefix
              << env.language.say(tr("no track plan {1}: the page has no plan of the line",
                                     companions.track_plan_file))
              << "\n";
    }
  } catch (const ScenarioReadFailure& f) {
    return exit_status_of(f);
  }

  if (!write_output(o.output, view_page(d, env.language), env, kPrefix))
    return exit_status::kFileFailure;
  return exit_status::kOk;
}

}  // namespace sb
