/*
 * Registers the options that `check` and `compile` share, turns them into read sources, and
 * reports the diagnostics found in them. add_source_options binds CLI11 options to fields of a
 * SourceOptions the caller owns, so that object must outlive parsing. After parsing, load_sources
 * reads it in a fixed order (-W flags, then the identity, then the two files) and sets *status on
 * every return. report_diagnostics then takes the LoadedSources and the diagnostics and writes
 * them as text on env.err, or as JSON or SARIF on env.out. Each user-facing message goes through
 * env.language.say, so it comes out in the chosen language.
 */
#include "cli/source_options.h"

#include <CLI/CLI.hpp>
#include <map>

#include "compiler/warnings.h"
#include "diagnostics/diagnostic_json.h"
#include "diagnostics/sarif.h"
#include "platform/exit_status.h"
#include "platform/file_system.h"
#include "sources/file_names.h"

#ifndef SCENARIO_BUILDER_VERSION
// Used only as the tool version written into the SARIF log.
#define SCENARIO_BUILDER_VERSION "0.0.0"
#endif

namespace sb {

namespace {

// The warning options of -W flags and --werror; empty after a message to
// env.err when a flag names no warning.
std::optional<WarningOptions> warning_options(const SourceOptions& o, std::string_view command,
                                              Environment& env) {
  WarningOptions w;
  w.as_errors = o.werror;
  for (const std::string& flag : o.warning_flags) {
    // rfind at position 0 tests only for the prefix, so "no-NAME" gives silence true and the name
    // "NAME", while a flag such as "xno-NAME" keeps its whole text as the name.
    const bool silence = flag.rfind("no-", 0) == 0;
    const std::string name = silence ? flag.substr(3) : flag;
    const std::optional<Warning> warning = warning_by_name(name);
    if (!warning) {
      // Builds the space-separated list of every warning name, in table order, for the error
      // message.
      std::string names;
      for (const WarningInfo& info : warning_table()) {
        if (!names.empty()) names += ' ';
        names += info.name;
      }
      env.err << "scenario-builder " << command << ": "
              << env.language.say(tr("-W{1}: no warning is called \"{2}\"; the warnings are: {3}",
                                     flag, name, names))
              << "\n";
      // The first unknown flag ends the scan, so any later flags are not checked.
      return std::nullopt;
    }
    // A flag without "no-" is only checked to be a known name; it adds nothing to w.
    if (silence) w.silenced.push_back(*warning);
  }
  return w;
}

// The scenario identifier and the train number, from the options or else
// from the names of the sources; false after a message to env.err when
// either cannot be told.
bool identify(const SourceOptions& o, std::string_view command, Environment& env,
              LoadedSources* loaded) {
  // An explicit --scenario or --train wins; otherwise the value is derived from the file name,
  // which may fail and give nullopt.
  const std::optional<std::string> scenario =
      o.scenario ? o.scenario : scenario_from_line_source(o.line_source);
  const std::optional<std::string> number =
      o.train_number ? o.train_number : train_from_train_source(o.train_source);
  // An empty identifier, given or derived, is refused just like a missing one.
  if (!scenario || scenario->empty()) {
    env.err << "scenario-builder " << command << ": "
            << env.language.say(tr("cannot tell the scenario identifier from \"{1}\": name the "
                                   "line source ID_linea.txt or give --scenario ID",
                                   o.line_source))
            << "\n";
    return false;
  }
  if (!number || number->empty()) {
    env.err << "scenario-builder " << command << ": "
            << env.language.say(tr("cannot tell the train number from \"{1}\": name the train "
                                   "source ID_NUM-.txt or give --train NUM",
                                   o.train_source))
            << "\n";
    return false;
  }
  // loaded is written only once both values are known.
  loaded->scenario = *scenario;
  loaded->treno = *number;
  return true;
}

// The diagnostics as plain text on env.err, each with its source line and a
// caret, then the summary line.
void print_text_report(const std::vector<Diagnostic>& diagnostics, const LoadedSources& loaded,
                       Environment& env) {
  // Each file is split into lines once, not once per diagnostic.
  const SourceLines line_lines(loaded.line_text), train_lines(loaded.train_text);
  for (const Diagnostic& d : diagnostics) {
    // When both sources are the same path, every diagnostic is shown against the line text.
    const bool train = d.file == loaded.train_file && loaded.train_file != loaded.line_file;
    env.err << format_diagnostic(d, train ? train_lines : line_lines, env.language);
  }
  env.err << diagnostics_summary(diagnostics, env.language) << "\n";
}

}  // namespace

void add_source_options(CLI::App& command, SourceOptions& o) {
  static const std::map<std::string, ReportFormat> kFormats = {{"text", ReportFormat::kText},
                                                               {"json", ReportFormat::kJson},
                                                               {"sarif", ReportFormat::kSarif}};
  command.add_option("LINE", o.line_source, N_("The line source (ID_linea.txt)"))->required();
  command.add_option("TRAIN", o.train_source, N_("The train source (ID_NUM-.txt)"))->required();
  command.add_option("--scenario", o.scenario,
                     N_("Scenario identifier (default: from the line source's name)"));
  command.add_option("--train", o.train_number,
                     N_("Train number (default: from the train source's name)"));
  std::string names;
  // std::map iterates in key order, so the type name becomes "{json,sarif,text}", which choices_of
  // in the completion code reads back as the set of values.
  for (const auto& [name, format] : kFormats) names += (names.empty() ? "{" : ",") + name;
  command
      .add_option("--format", o.format,
                  N_("How to report: text (on standard error), json or sarif (on standard output)"))
      // The names alone, in the help and the completion, and no other value:
      // a transform goes before those added earlier, so that the name is
      // checked (and its letter case made right) before it is mapped.
      ->type_name(names + "}")
      ->transform(CLI::CheckedTransformer(kFormats, CLI::ignore_case).description(""))
      ->transform(CLI::IsMember(kFormats, CLI::ignore_case).description(""));
  // Its callback runs after that of --format, which it therefore overrides.
  command.add_flag_callback(
      "--json", [&o] { o.format = ReportFormat::kJson; }, N_("The same as --format json"));
  // allow_extra_args(false) makes each -W take exactly one value, so it cannot swallow the
  // positional LINE and TRAIN; repeated -W flags accumulate in the vector.
  command
      .add_option("-W", o.warning_flags,
                  N_("-Wno-NAME silences the warning NAME (see docs/error-codes.md)"))
      ->allow_extra_args(false);
  // warning_options copies this into as_errors.
  command.add_flag("--werror", o.werror, N_("Count warnings as errors"));
}

std::optional<LoadedSources> load_sources(const SourceOptions& o, std::string_view command,
                                          Environment& env, int* status) {
  // Constructed up front so identify can fill it through a pointer before the files are read.
  std::optional<LoadedSources> loaded(std::in_place);
  *status = exit_status::kUsage;
  std::optional<WarningOptions> warnings = warning_options(o, command, env);
  // The -W flags are checked first, and identify runs only when they pass, so a bad flag is
  // reported before any identity problem.
  if (!warnings || !identify(o, command, env, &*loaded)) return std::nullopt;
  loaded->warnings = std::move(*warnings);
  try {
    // If reading the line source throws, the train source is not read.
    loaded->line_text = env.files.read(o.line_source);
    loaded->train_text = env.files.read(o.train_source);
  } catch (const FileError& e) {
    env.err << "scenario-builder " << command << ": " << env.language.say(e.text()) << "\n";
    *status = exit_status::kFileFailure;
    return std::nullopt;
  }
  loaded->line_file = o.line_source;
  loaded->train_file = o.train_source;
  *status = exit_status::kOk;
  return loaded;
}

void report_diagnostics(const std::vector<Diagnostic>& diagnostics, const LoadedSources& loaded,
                        ReportFormat format, Environment& env, nlohmann::json fields) {
  switch (format) {
    case ReportFormat::kJson:
      // Created even when there are no diagnostics, so the key is always present as an array; any
      // "diagnostics" or "summary" member already in fields is replaced.
      fields["diagnostics"] = nlohmann::json::array();
      for (const Diagnostic& d : diagnostics)
        fields["diagnostics"].push_back(diagnostic_json(d, env.language));
      fields["summary"] = diagnostics_summary(diagnostics);
      // Indented two spaces per level, followed by a newline.
      env.out << fields.dump(2) << "\n";
      return;
    case ReportFormat::kSarif:
      // The SARIF log ignores loaded and fields.
      env.out << diagnostics_sarif(diagnostics, SCENARIO_BUILDER_VERSION, env.language);
      return;
    case ReportFormat::kText:
      print_text_report(diagnostics, loaded, env);
      return;
  }
}

}  // namespace sb
