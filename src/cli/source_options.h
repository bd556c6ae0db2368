// What `check` and `compile` share: the options that name the two sources of
// an author, their identity, the warnings and the report; the sources read
// with their identity told from their names; and the diagnostics given in the
// format asked for.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "diagnostics/analysis.h"

namespace sb {

// Adds LINE, TRAIN, --scenario, --train, --format, --json, -W and --werror.
void add_source_options(CLI::App& command, SourceOptions& o);

// The two sources, read, with their identity and the warning options.
struct LoadedSources {
  std::string scenario;
  std::string treno;
  std::string line_file;
  std::string train_file;
  std::string line_text;
  std::string train_text;
  WarningOptions warnings;

  // The sources as the analysis reads them, pointing into this object.
  ScenarioSources sources() const {
    return {scenario, treno, line_file, train_file, &line_text, &train_text};
  }
};

// The -W flags, the identity (from the options, or else from the sources'
// names) and the two sources read, in this order. On failure the message,
// after "scenario-builder COMMAND: ", has gone to env.err and *status holds
// the exit status.
std::optional<LoadedSources> load_sources(const SourceOptions& o, std::string_view command,
                                          Environment& env, int* status);

// Gives the diagnostics in `format`: as text on env.err, each with its source
// line and a caret, then the summary line; as one JSON object on env.out,
// with "diagnostics" and "summary" beside the members of `fields`; or as a
// SARIF log on env.out.
void report_diagnostics(const std::vector<Diagnostic>& diagnostics, const LoadedSources& loaded,
                        ReportFormat format, Environment& env,
                        nlohmann::json fields = nlohmann::json::object());

}  // namespace sb
