// scenario-builder diff A B: what changed between two compiled scenarios,
// each given by its folder or its route file, or compiled in memory from two
// pairs of sources (--sources LINE_A TRAIN_A LINE_B TRAIN_B).
//
// Exit status 0 when the two are the same, 1 when they differ; 2 for a usage
// error, 4 for a file that cannot be read, is refused, or sources that do
// not compile.
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "compiler/compile_step.h"
#include "compiler/compiled_files.h"
#include "compiler/memory_sources.h"
#include "readback/compiled_scenario.h"
#include "sources/file_names.h"
#include "views/diff.h"
#include "views/dump.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder diff: ";

// The trouble that stops a diff, already reported.
struct Trouble {
  int status;
};

std::string read_or_throw(const std::string& path, Environment& env) {
  std::optional<std::string> bytes = read_or_report(path, env, kPrefix);
  if (!bytes) throw Trouble{exit_status::kFileFailure};
  return std::move(*bytes);
}

// Two scenarios given by their folders or route files; two track plans of
// the same bytes are compared on disk and never held in memory, others are
// decoded only to say how they differ.
std::pair<CompiledScenario, CompiledScenario> load_compiled(const std::string& a,
                                                            const std::string& b,
                                                            Environment& env) {
  try {
    const std::string route_a = route_file_of(a, env, kPrefix);
    const std::string route_b = route_file_of(b, env, kPrefix);
    return read_compiled_pair(route_a, route_b, env, kPrefix);
  } catch (const ScenarioReadFailure& f) {
    throw Trouble{f.cause == ScenarioReadFailure::Cause::kNotFound ? exit_status::kUsage
                                                                   : exit_status::kFileFailure};
  }
}

CompiledScenario compile_sources(const std::string& line, const std::string& train,
                                 Environment& env) {
  const std::string line_text = read_or_throw(line, env);
  const std::string train_text = read_or_throw(train, env);
  RouteModel m;
  m.scenario = scenario_from_line_source(line).value_or(kBuiltinScenario);
  m.treno = train_from_train_source(train).value_or(kBuiltinTrain);
  InMemorySources sources(&line_text, &train_text);
  const CompileOutcome outcome = memorizza_percorso(m, sources, TrackPlanOutput::kWrite);
  if (!outcome.complete() || m.codice_errore != 0) {
    env.err << kPrefix << line << ", " << train
            << ": the sources do not compile cleanly (error code "
            << (outcome.fatal_code != 0 ? outcome.fatal_code : m.codice_errore)
            << "); run `scenario-builder check " << line << " " << train << "`\n";
    throw Trouble{exit_status::kFileFailure};
  }
  CompiledScenario s;
  s.percorso = std::move(m.percorso);
  s.oggetti = m.oggetti;
  if (m.tracciato.allocated()) s.track_plan = serialize_track_plan(m.tracciato);
  return s;
}

}  // namespace

void add_diff_options(CLI::App& command, DiffOptions& o) {
  command.add_option("A", o.a, N_("The first scenario: its folder or its route file"));
  command.add_option("B", o.b, N_("The second scenario: its folder or its route file"));
  command
      .add_option(
          "--sources", o.sources,
          N_("Compile two pairs of sources in memory instead: LINE_A TRAIN_A LINE_B TRAIN_B"))
      ->expected(4);
  command.add_flag("--json", o.json, N_("Print one JSON object instead of lines of text"));
}

int diff_command(const DiffOptions& o, Environment& env) {
  try {
    CompiledScenario a;
    CompiledScenario b;
    if (!o.sources.empty()) {
      if (o.sources.size() != 4) {
        env.err << kPrefix << "--sources takes four files: LINE_A TRAIN_A LINE_B TRAIN_B\n";
        return exit_status::kUsage;
      }
      a = compile_sources(o.sources[0], o.sources[1], env);
      b = compile_sources(o.sources[2], o.sources[3], env);
    } else {
      if (o.a.empty() || o.b.empty()) {
        env.err << kPrefix
                << "give two scenarios (folders or route files), or --sources LINE_A TRAIN_A "
                   "LINE_B TRAIN_B\n";
        return exit_status::kUsage;
      }
      std::tie(a, b) = load_compiled(o.a, o.b, env);
    }
    const std::vector<Difference> d = compare_scenarios(a, b);
    env.out << (o.json ? differences_json(d) : differences_text(d, env.language));
    env.out.flush();
    return d.empty() ? exit_status::kOk : 1;
  } catch (const Trouble& t) {
    return t.status;
  }
}

}  // namespace sb
