#include "diagnostics/analysis.h"

#include "compiler/memory_sources.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

struct Run {
  std::unique_ptr<RouteModel> model = std::make_unique<RouteModel>();
  CompileOutcome outcome;
  CompileReport report;
};

// An identity taken from a file name, as the compiled files store it: in
// Windows-1252, as every text of a scenario. A name in UTF-8 (as file names
// are on Linux and macOS) is converted; one that is not UTF-8 is taken to be
// Windows-1252 already (a name on Windows), and so is one with a character
// that Windows-1252 lacks, which is warned of.
std::string stored_identity(const std::string& name, bool* unstorable) {
  if (!is_utf8(name)) return name;
  std::vector<std::size_t> unmapped;
  std::string converted = cp1252_from_utf8(name, &unmapped);
  if (unmapped.empty()) return converted;
  if (unstorable != nullptr) *unstorable = true;
  return name;
}

// The warning of an identity that Windows-1252 cannot hold.
Diagnostic unstorable_identity(const std::string& name, const std::string& file) {
  Diagnostic d;
  d.is_error = false;
  d.warning = Warning::kNotWindows1252;
  d.file = file;
  // The message is Windows-1252, as the reader's are; the name is UTF-8.
  d.say(
      tr("the name `{1}`, taken from the file's name, holds a character that Windows-1252 "
         "lacks, so its UTF-8 bytes are stored: the simulator shows each byte as a character "
         "of its own; name the files in letters of Windows-1252",
         cp1252_from_utf8(name)));
  return d;
}

Run compile(const ScenarioSources& s, TrackPlanOutput track_plan, ReadMode mode) {
  Run r;
  r.model->scenario = stored_identity(s.scenario, nullptr);
  r.model->treno = stored_identity(s.treno, nullptr);
  InMemorySources sources(s.line_text, s.train_text);
  r.outcome = memorizza_percorso(*r.model, sources, track_plan, &r.report, mode);
  return r;
}

}  // namespace

Analysis analyse(const ScenarioSources& s, TrackPlanOutput track_plan,
                 const WarningOptions& warnings, AnalysisDepth depth) {
  Analysis a;
  Run rules;
  if (depth == AnalysisDepth::kRules) {
    rules = compile(s, track_plan, ReadMode::kRules);
  }
  // By the rules the reading stops at its first code, and what follows is
  // never read: read again past every refused row.
  const bool stopped = depth == AnalysisDepth::kCheck || !rules.report.reading.codes.empty() ||
                       rules.outcome.kind != CompileOutcome::Kind::kComplete;
  if (stopped) {
    // The checking reading needs no track plan to judge the curves.
    Run checked = compile(s, track_plan, ReadMode::kCheck);
    a.diagnostics = collect_diagnostics(*checked.model, checked.report, checked.outcome,
                                        s.line_file, s.train_file);
    if (depth == AnalysisDepth::kCheck) rules = std::move(checked);
  } else {
    a.diagnostics =
        collect_diagnostics(*rules.model, rules.report, rules.outcome, s.line_file, s.train_file);
  }
  bool unstorable = false;
  stored_identity(s.scenario, &unstorable);
  if (unstorable) a.diagnostics.push_back(unstorable_identity(s.scenario, s.line_file));
  unstorable = false;
  stored_identity(s.treno, &unstorable);
  if (unstorable) a.diagnostics.push_back(unstorable_identity(s.treno, s.train_file));
  apply_warning_options(&a.diagnostics, warnings);
  a.model = std::move(rules.model);
  a.outcome = rules.outcome;
  a.report = std::move(rules.report);
  return a;
}

}  // namespace sb
