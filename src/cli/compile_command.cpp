// `scenario-builder compile`: an author's line and train sources compiled by
// the same compiler as the one-shot run, with every mistake reported where it
// stands. The author's files are only read, never changed or deleted, and the
// three compiled files are written as one set, only when there is no error
// (or when asked to): a failed compile never replaces a good one.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "cli/compiled_output.h"
#include "cli/output_rule.h"
#include "cli/source_options.h"
#include "compiler/error_codes.h"
#include "diagnostics/analysis.h"
#include "platform/file_system.h"
#include "sources/file_names.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder compile: ";

// True after a message when one of the compiled files would replace one of
// the sources. The compiled files of the set are replaced, as compiling is
// for; a source never is, not even with --force, which compile does not take.
bool output_replaces_a_source(const CompileOptions& o, const FileNames& names, Environment& env) {
  for (const std::string& name : {names.track_plan_file(), names.item_file(), names.route_file()}) {
    if (replaces_an_input(
            path_in(o.directory, name),
            {{o.line_source, "the line source"}, {o.train_source, "the train source"}}, false, env,
            kPrefix))
      return true;
  }
  return false;
}

// What became of the compiled files: the paths written, or the problem that
// kept them from being written; and the exit status of the compile.
struct Output {
  std::vector<std::string> written;
  std::string problem;
  int status = exit_status::kOk;
};

// Writes the compiled set when the compile allows it.
Output write_output_files(const CompileOptions& o, const Analysis& a, const FileNames& names,
                          Environment& env) {
  Output r;
  const bool errors = has_errors(a.diagnostics);
  r.status = errors ? exit_status::kScenarioErrors : exit_status::kOk;
  switch (a.outcome.kind) {
    case CompileOutcome::Kind::kComplete:
      if (errors && !o.write_on_error) {
        r.problem =
            "no compiled file was written, and any older ones were left as they are; correct the "
            "errors, or give --write-on-error for the files the rules make of these sources";
        break;
      }
      try {
        env.files.create_directories(o.directory);
        const auto path_of = [&](const std::string& name) { return path_in(o.directory, name); };
        for (const std::string& name : write_compiled_set(*a.model, names, path_of, env.files))
          r.written.push_back(path_of(name));
      } catch (const FileError& e) {
        r.problem = e.what();
        r.status = exit_status::kFileFailure;
      }
      break;
    case CompileOutcome::Kind::kNoCells:
      r.problem =
          "the line has no cells (no valid line length was read): no compiled file was written";
      r.status = exit_status::kScenarioErrors;
      break;
    case CompileOutcome::Kind::kFatal:
      r.problem = "error " + std::to_string(a.outcome.fatal_code) + ": " +
                  error_message(a.outcome.fatal_code) + ": no compiled file was written";
      r.status = exit_status::kFatal;
      break;
  }
  return r;
}

// The outcome in the JSON report, beside the diagnostics: the code and its
// position, the fatal code, the files written and the problem.
nlohmann::json outcome_json(const Analysis& a, const Output& output) {
  const RouteModel& m = *a.model;
  nlohmann::json j;
  j["code"] = m.codice_errore;
  j["position"] = code_has_position(m.codice_errore) ? m.progressiva_errore : 0;
  j["fatal"] = a.outcome.kind == CompileOutcome::Kind::kFatal ? nlohmann::json(a.outcome.fatal_code)
                                                              : nlohmann::json(nullptr);
  j["files"] = output.written;
  if (!output.problem.empty()) j["problem"] = output.problem;
  return j;
}

}  // namespace

void add_compile_options(CLI::App& command, CompileOptions& o) {
  add_source_options(command, o);
  command.add_option("-o,--output", o.directory, "Directory to write into")->capture_default_str();
  command.add_flag("--no-track-plan", o.no_track_plan,
                   "Do not build or write the track plan (ID_linea.dat)");
  command.add_flag("--write-on-error", o.write_on_error,
                   "Write the compiled files even when the sources have errors, as the rules "
                   "make them");
}

int compile_command(const CompileOptions& o, Environment& env) {
  int status = exit_status::kOk;
  const std::optional<LoadedSources> loaded = load_sources(o, "compile", env, &status);
  if (!loaded) return status;
  const FileNames names{loaded->scenario, loaded->treno};
  if (output_replaces_a_source(o, names, env)) return exit_status::kUsage;

  const Analysis a =
      analyse(loaded->sources(), o.no_track_plan ? TrackPlanOutput::kOmit : TrackPlanOutput::kWrite,
              loaded->warnings);
  const Output output = write_output_files(o, a, names, env);
  // The JSON report carries the problem; the others say it after the
  // diagnostics.
  report_diagnostics(a.diagnostics, *loaded, o.format, env, outcome_json(a, output));
  if (o.format != ReportFormat::kJson && !output.problem.empty())
    env.err << kPrefix << output.problem << "\n";
  if (o.format == ReportFormat::kText) {
    for (const std::string& path : output.written) env.out << "wrote " << path << "\n";
  }
  return output.status;
}

}  // namespace sb
