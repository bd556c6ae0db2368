// scenario-builder plot DIR|ROUTE.dat -o FILE.svg [--from KM] [--to KM]:
// draws a compiled scenario, or a stretch of it, from its route file and the
// item file and track plan beside it.
#include <CLI/CLI.hpp>
#include <cmath>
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
#include "views/plot/page.h"
#include "views/plot/plot.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder plot: ";

// Whether a file name ends in ".png", in any case.
bool ends_with_png(const std::string& name) {
  if (name.size() < 4) return false;
  std::string suffix = name.substr(name.size() - 4);
  for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return suffix == ".png";
}

// The scenario that `given` names, its route and item file decoded into
// `d`; the exit status after a message when it cannot be read, or when the
// picture would replace a file it reads or a scenario's file.
std::optional<int> read_scenario(const PlotOptions& o, Environment& env, PlotData* d,
                                 std::optional<std::string>* track_plan,
                                 std::string* track_plan_file) {
  try {
    std::optional<ScenarioToDraw> r =
        read_scenario_to_draw(o.scenario, o.output, o.force, env, kPrefix);
    if (!r) return exit_status::kUsage;
    d->percorso = std::move(r->scenario.percorso);
    d->oggetti = r->scenario.oggetti;
    *track_plan = std::move(r->scenario.track_plan);
    *track_plan_file = r->companions.track_plan_file;
  } catch (const ScenarioReadFailure& f) {
    return exit_status_of(f);
  }
  return std::nullopt;
}

// The track plan is optional: a scenario compiled without it still has a
// profile worth seeing, with a note in place of the plan.
void take_track_plan(const std::optional<std::string>& bytes, const std::string& path,
                     Environment& env, PlotData* d) {
  if (!bytes) {
    d->plan_note =
        env.language.say(tr("No track plan: {1} was not found beside the route file.", path));
    env.err << kPrefix << "no track plan " << path << ": the picture has no plan of the line\n";
    return;
  }
  LinePlan plan;
  FormatError fault;
  // Well-formed, as read_compiled_scenario checked.
  if (decode_track_plan(*bytes, &plan.x, &plan.y, &fault)) d->plan = std::move(plan);
}

}  // namespace

// A kilometre as an author typed it: "12.5", "170".
std::string km_value(double km) {
  std::string s = plot::fixed_decimals(km, 3);
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// What is wrong with the stretch asked for, or "" when it is a stretch of
// the line. Without the line's length only the order of the two ends and
// their being numbers are checked.
std::string stretch_fault(const PlotOptions& o, std::optional<double> line_km) {
  for (const auto& [name, km] : {std::pair{"--from", o.from_km}, std::pair{"--to", o.to_km}}) {
    if (km && !std::isfinite(*km)) return std::string(name) + " needs a number of kilometres";
    if (km && *km < 0) {
      return std::string(name) + " " + km_value(*km) + ": the line starts at kilometre 0";
    }
  }
  if (o.from_km && o.to_km && !(*o.from_km < *o.to_km)) {
    return "--from " + km_value(*o.from_km) + " must come before --to " + km_value(*o.to_km);
  }
  if (!line_km) return "";
  const std::string end = "the line ends at kilometre " + km_value(*line_km);
  if (o.from_km && !(*o.from_km < *line_km)) {
    return "--from " + km_value(*o.from_km) + " is not before the end of the line: " + end;
  }
  if (o.to_km && *o.to_km > *line_km) {
    return "--to " + km_value(*o.to_km) + " is beyond the end of the line: " + end;
  }
  if (o.to_km && !(*o.to_km > 0)) return "--to 0 leaves nothing to draw";
  return "";
}

void add_plot_options(CLI::App& command, PlotOptions& o) {
  command.add_option("SCENARIO", o.scenario, N_("The scenario: its folder or its route file"))
      ->required();
  command.add_option("-o,--output", o.output, N_("The SVG file to write; - for standard output"))
      ->required();
  command.add_option("--from", o.from_km, N_("Draw the line from this kilometre on"));
  command.add_option("--to", o.to_km, N_("Draw the line up to this kilometre"));
  command.add_flag(
      "--force", o.force,
      N_("Replace the output even when it is a file the plot reads or a scenario's file"));
}

int plot_command(const PlotOptions& o, Environment& env) {
  // The plot writes SVG only; a picture file is made from it by a converter.
  if (ends_with_png(o.output)) {
    env.err << kPrefix << o.output
            << ": the plot is written as SVG only, never as PNG; write an .svg file and convert "
               "it, for example with `rsvg-convert -o "
            << o.output << " " << o.output.substr(0, o.output.size() - 4) << ".svg`\n";
    return exit_status::kUsage;
  }
  if (const std::string fault = stretch_fault(o, std::nullopt); !fault.empty()) {
    env.err << kPrefix << fault << "\n";
    return exit_status::kUsage;
  }
  PlotData d;
  std::optional<std::string> track_plan;
  std::string track_plan_file;
  if (const std::optional<int> status = read_scenario(o, env, &d, &track_plan, &track_plan_file))
    return *status;
  const double line_end = plot_line_end(d);
  if (const std::string fault = stretch_fault(o, line_end / 1000); !fault.empty()) {
    env.err << kPrefix << o.scenario << ": " << fault << "\n";
    return exit_status::kUsage;
  }
  if (o.from_km) d.from = *o.from_km * 1000;
  if (o.to_km) d.to = *o.to_km * 1000;
  take_track_plan(track_plan, track_plan_file, env, &d);
  if (!write_output(o.output, draw_scenario(d, env.language), env, kPrefix))
    return exit_status::kFileFailure;
  return exit_status::kOk;
}

}  // namespace sb
