// `scenario-builder compile`: an author's line and train sources compiled by
// the same compiler as the one-shot run, with every mistake reported where it
// stands. The author's files are only read, never changed or deleted, and the
// three compiled files are written as one set, only when there is no error
// (or when asked to): a failed compile never replaces a good one.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "cli/compiled_output.h"
#include "cli/output_rule.h"
#include "cli/source_options.h"
#include "compiler/error_codes.h"
#include "diagnostics/analysis.h"
#include "documents/document_options.h"
#include "documents/route_notes_text.h"
#include "documents/scenario_card.h"
#include "documents/scenario_form.h"
#include "platform/file_system.h"
#include "sources/file_names.h"
#include "support/text_encoding.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder compile: ";

// ---- The document options ----

bool documents_asked(const CompileOptions& o) {
  return o.documents || o.classification || o.blocked_mass || o.category || o.notes ||
         !o.running_speeds.empty() || !o.stops.empty() || !o.station_km.empty() ||
         !o.card_breaks.empty() || !o.tunnels.empty();
}

// A document option's value that is not what the option takes: the whole
// message.
struct OptionError {
  Message message;
};

[[noreturn]] void refuse(Message message) {
  throw OptionError{std::move(message)};
}

// A whole number of 1 to `digits` digits.
std::optional<int> whole_number(std::string_view s, std::size_t digits) {
  if (s.empty() || s.size() > digits) return std::nullopt;
  int n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "7.58": minutes from midnight.
std::optional<int> minutes_of(std::string_view s) {
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos || s.size() - dot != 3) return std::nullopt;
  const std::optional<int> hours = whole_number(s.substr(0, dot), 2);
  const std::optional<int> minutes = whole_number(s.substr(dot + 1), 2);
  if (!hours || !minutes || *minutes > 59) return std::nullopt;
  return *hours * 60 + *minutes;
}

// A name of the sources as an option gives it: without the blanks around
// it, in Windows-1252 as the sources hold it.
std::string name_of(std::string_view option, std::string_view value) {
  std::string name = trimmed_name(value);
  if (name.empty())
    refuse(tr("{1}: \"{2}\" names nothing: give a name as the sources spell it", option, value));
  if (!is_utf8(name)) return name;
  std::vector<std::size_t> unmapped;
  std::string stored = cp1252_from_utf8(name, &unmapped);
  if (!unmapped.empty())
    refuse(tr("{1}: \"{2}\" holds a character that Windows-1252 lacks, which no source can hold",
              option, value));
  return stored;
}

// NAME=VALUE, split at its last "=".
std::pair<std::string_view, std::string_view> split_pair(std::string_view option,
                                                         std::string_view value,
                                                         const Message& form) {
  const std::size_t eq = value.rfind('=');
  if (eq == std::string_view::npos) refuse(tr("{1}: \"{2}\" is not {3}", option, value, form));
  return {value.substr(0, eq), value.substr(eq + 1)};
}

StopTime stop_of(std::string_view value) {
  constexpr std::string_view kOption = "--stop";
  const auto [station, times] =
      split_pair(kOption, value, tr("STATION=ARRIVAL[/DEPARTURE], such as PIANVERDE=7.58/8.06"));
  StopTime stop{name_of(kOption, station), 0, std::nullopt};
  const std::size_t slash = times.find('/');
  std::optional<int> arrival = minutes_of(times.substr(0, slash));
  std::optional<int> departure;
  if (slash != std::string_view::npos) {
    departure = minutes_of(times.substr(slash + 1));
    if (!departure) arrival.reset();
  }
  if (!arrival)
    refuse(
        tr("{1}: \"{2}\" does not give its times as H.MM (hours, a full stop and two digits "
           "of minutes): STATION=ARRIVAL[/DEPARTURE], such as PIANVERDE=7.58/8.06",
           kOption, value));
  stop.arrival = *arrival;
  stop.departure = departure;
  return stop;
}

StationChainage chainage_of(std::string_view value) {
  constexpr std::string_view kOption = "--station-km";
  const Message form = tr("STATION=KM+MMM, such as PIANVERDE=26+700");
  const auto [station, km] = split_pair(kOption, value, form);
  const std::size_t plus = km.find('+');
  const std::optional<int> kilometres = whole_number(km.substr(0, plus), 4);
  const std::optional<int> metres = plus == std::string_view::npos || km.size() - plus != 4
                                        ? std::nullopt
                                        : whole_number(km.substr(plus + 1), 3);
  if (!kilometres || !metres)
    refuse(tr("{1}: \"{2}\" does not give a chainage as KM+MMM: {3}", kOption, value, form));
  return {name_of(kOption, station), *kilometres * 1000 + *metres};
}

void add_running_speed(std::map<int, int>& table, std::string_view value) {
  constexpr std::string_view kOption = "--running-speed";
  const Message form = tr("LIMIT=SPEED in km/h, such as 120=115");
  const auto [limit, speed] = split_pair(kOption, value, form);
  const std::optional<int> l = whole_number(limit, 4), v = whole_number(speed, 4);
  if (!l || !v) refuse(tr("{1}: \"{2}\" is not {3}", kOption, value, form));
  table[*l] = *v;
}

void set_card_values(const CompileOptions& o, DocumentOptions& d) {
  if (o.classification) {
    d.classification = name_of("--classification", *o.classification);
    if (d.classification.size() > kClassificationWidth)
      refuse(tr("{1}: \"{2}\" is longer than the card's box, which holds {3} characters",
                "--classification", *o.classification, kClassificationWidth));
  }
  if (o.blocked_mass) {
    const std::optional<int> tonnes = whole_number(*o.blocked_mass, 5);
    if (!tonnes)
      refuse(tr("{1}: \"{2}\" is not a whole number of tonnes, such as 330", "--blocked-mass",
                *o.blocked_mass));
    d.blocked_mass = *tonnes;
  }
  if (o.category) {
    const std::string& c = *o.category;
    if (c.size() != 1 || !((c[0] >= 'A' && c[0] <= 'Z') || (c[0] >= 'a' && c[0] <= 'z')))
      refuse(tr("{1}: \"{2}\" is not one letter, such as B", "--category", c));
    d.category = c[0];
  }
}

// The document options checked and converted; throws OptionError.
DocumentOptions document_options(const CompileOptions& o) {
  DocumentOptions d;
  set_card_values(o, d);
  for (const std::string& v : o.running_speeds) add_running_speed(d.running_speeds, v);
  for (const std::string& v : o.stops) d.stops.push_back(stop_of(v));
  for (const std::string& v : o.station_km) d.chainages.push_back(chainage_of(v));
  for (const std::string& v : o.card_breaks) d.card_breaks.push_back(name_of("--card-break", v));
  for (const std::string& v : o.tunnels) d.tunnels.push_back(name_of("--tunnel", v));
  return d;
}

// What the crew documents are made from: the options, and the notes file
// read with the notes document's bytes, when there are notes.
struct DocumentRequest {
  DocumentOptions options;
  std::optional<std::string> notes_file;
  std::string notes;
};

// The names of the files that compile writes, in the order of the set: the
// compiled files, then the documents asked for.
std::vector<std::string> output_names(const FileNames& names,
                                      const std::optional<DocumentRequest>& documents) {
  std::vector<std::string> out{names.track_plan_file(), names.item_file(), names.route_file()};
  if (documents) {
    out.push_back(names.train_card());
    out.push_back(names.slowdown_form());
    if (documents->notes_file) out.push_back(names.notes());
  }
  return out;
}

// True after a message when one of the files to write would replace one of
// the files read. The compiled files and the documents are replaced, as
// compiling is for; a source never is, not even with --force, which compile
// does not take.
bool output_replaces_a_source(const CompileOptions& o, const FileNames& names,
                              const std::optional<DocumentRequest>& documents, Environment& env) {
  std::vector<ReadFile> inputs{{o.line_source, N_("the line source")},
                               {o.train_source, N_("the train source")}};
  if (documents && documents->notes_file)
    inputs.push_back({*documents->notes_file, N_("the notes")});
  for (const std::string& name : output_names(names, documents)) {
    if (replaces_an_input(path_in(o.directory, name), inputs, false, env, kPrefix)) return true;
  }
  return false;
}

// The notes file: --notes, or else the notes source beside the train source
// when it is there.
std::optional<std::string> notes_file(const CompileOptions& o, const FileNames& names,
                                      Environment& env) {
  if (o.notes) return o.notes;
  const std::string beside =
      path_in(std::filesystem::path(o.train_source).parent_path().string(), names.notes_source());
  if (env.files.exists(beside)) return beside;
  return std::nullopt;
}

// Reads the notes into the request; false after a message when they cannot
// be read or hold what the documents cannot.
bool read_notes(DocumentRequest& d, Environment& env) {
  if (!d.notes_file) return true;
  const std::optional<std::string> text = read_or_report(*d.notes_file, env, kPrefix);
  if (!text) return false;
  auto notes = route_notes_text(*text);
  if (auto* bytes = std::get_if<std::string>(&notes)) {
    d.notes = std::move(*bytes);
    return true;
  }
  const NotesProblem& p = std::get<NotesProblem>(notes);
  std::string place = *d.notes_file;
  if (p.line > 0) {
    place += ':';
    place += std::to_string(p.line);
    place += ':';
    place += std::to_string(p.column);
  }
  env.err << kPrefix << env.language.say(tr("{1}: {2}; no file was written", place, p.text))
          << "\n";
  return false;
}

// What became of the compiled files: the paths written, or the problem that
// kept them from being written; and the exit status of the compile.
struct Output {
  std::vector<std::string> written;
  Message problem;  // UTF-8; English in the JSON report, the run's language on the terminal
  int status = exit_status::kOk;
};

// The documents' files, or the problem of a name an option gives that the
// scenario does not have.
std::vector<ExtraFile> document_files(const Analysis& a, const FileNames& names,
                                      const DocumentRequest& d, Message* problem) {
  const ReaderReport& reading = a.report.reading;
  *problem = option_name_problem(*a.model, reading, d.options);
  if (!problem->empty()) return {};
  std::vector<ExtraFile> files{{names.train_card(), train_card_text(*a.model, reading, d.options)},
                               {names.slowdown_form(), slowdown_form_text(*a.model, reading)}};
  if (d.notes_file) files.push_back({names.notes(), d.notes});
  return files;
}

// Writes the compiled set, and the documents with it, when the compile
// allows it.
void write_complete(const CompileOptions& o, const Analysis& a, const FileNames& names,
                    const std::optional<DocumentRequest>& documents, Environment& env, Output& r) {
  std::vector<ExtraFile> extra;
  if (documents) {
    Message problem;
    extra = document_files(a, names, *documents, &problem);
    if (!problem.empty()) {
      // A suggestion ends the message with its question.
      r.problem = english().say(problem).back() == '?' ? tr("{1} No file was written", problem)
                                                       : tr("{1}; no file was written", problem);
      r.status = exit_status::kUsage;
      return;
    }
  }
  try {
    env.files.create_directories(o.directory);
    const auto path_of = [&](const std::string& name) { return path_in(o.directory, name); };
    for (const std::string& name : write_compiled_set(*a.model, names, path_of, env.files, extra))
      r.written.push_back(path_of(name));
  } catch (const FileError& e) {
    r.problem = e.text();
    r.status = exit_status::kFileFailure;
  }
}

// Writes the compiled set when the compile allows it.
Output write_output_files(const CompileOptions& o, const Analysis& a, const FileNames& names,
                          const std::optional<DocumentRequest>& documents, Environment& env) {
  Output r;
  const bool errors = has_errors(a.diagnostics);
  r.status = errors ? exit_status::kScenarioErrors : exit_status::kOk;
  switch (a.outcome.kind) {
    case CompileOutcome::Kind::kComplete:
      if (errors && !o.write_on_error) {
        r.problem = tr(
            "no compiled file was written, and any older ones were left as they are; correct "
            "the errors, or give --write-on-error for the files the rules make of these sources");
        break;
      }
      write_complete(o, a, names, documents, env, r);
      break;
    case CompileOutcome::Kind::kNoCells:
      r.problem =
          tr("the line has no cells (no valid line length was read): no compiled file was written");
      r.status = exit_status::kScenarioErrors;
      break;
    case CompileOutcome::Kind::kFatal:
      r.problem = tr("error {1}: {2}: no compiled file was written", a.outcome.fatal_code,
                     error_message_text(a.outcome.fatal_code));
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
  if (!output.problem.empty()) j["problem"] = english().say(output.problem);
  return j;
}

// The outcome's JSON, with the problem in the run's language beside its
// English when the run speaks another.
nlohmann::json outcome_json(const Analysis& a, const Output& output, const Language& language) {
  nlohmann::json j = outcome_json(a, output);
  if (!output.problem.empty() && !language.is_english())
    j["problem_translated"] = language.say(output.problem);
  return j;
}

// A document option given once per value: each occurrence takes exactly one
// value, so that a station name never swallows the sources that follow it.
void add_repeatable(CLI::App& command, const char* name, std::vector<std::string>& values,
                    const char* help, const char* type) {
  command.add_option(name, values, help)->type_name(type)->allow_extra_args(false);
}

}  // namespace

void add_compile_options(CLI::App& command, CompileOptions& o) {
  add_source_options(command, o);
  command.add_option("-o,--output", o.directory, N_("Directory to write into"))
      ->capture_default_str();
  command.add_flag("--no-track-plan", o.no_track_plan,
                   N_("Do not build or write the track plan (ID_linea.dat)"));
  command.add_flag("--write-on-error", o.write_on_error,
                   N_("Write the compiled files even when the sources have errors, as the rules "
                      "make them"));
  command.add_flag("--documents", o.documents,
                   N_("Also write the crew documents: the train card, the slowdown form and, with "
                      "notes, the route notes (each option below implies it)"));
  command.add_option("--classification", o.classification,
                     N_("The card's CLASSIFICAZIONE (default DIR)"));
  command
      .add_option("--blocked-mass", o.blocked_mass,
                  N_("The card's MASSA BLOCCATA in tonnes (default 330)"))
      ->type_name(N_("TONNES"));
  command
      .add_option("--category", o.category, N_("The letter after V<max> on the card (default B)"))
      ->type_name(N_("LETTER"));
  add_repeatable(command, "--running-speed", o.running_speeds,
                 N_("The running speed printed beside a speed limit (repeatable)"),
                 N_("LIMIT=SPEED"));
  add_repeatable(command, "--stop", o.stops,
                 N_("A station where the train stops, with its times H.MM (repeatable)"),
                 N_("STATION=ARRIVAL[/DEPARTURE]"));
  add_repeatable(command, "--station-km", o.station_km,
                 N_("The chainage the card prints for a station (repeatable)"),
                 N_("STATION=KM+MMM"));
  add_repeatable(command, "--card-break", o.card_breaks,
                 N_("A card ends at this station and the next begins with it (repeatable)"),
                 N_("STATION"));
  add_repeatable(command, "--tunnel", o.tunnels,
                 N_("Only the portals of the tunnels named go on the card (repeatable)"),
                 N_("NAME"));
  command
      .add_option("--notes", o.notes,
                  N_("The route notes' text (default: ID_NUM-note.txt beside the train source)"))
      ->type_name(N_("FILE"));
}

namespace {

// The documents asked for, their options checked and their notes read; the
// exit status after a message when they cannot be.
std::optional<DocumentRequest> document_request(const CompileOptions& o, const FileNames& names,
                                                Environment& env, int* status) {
  DocumentRequest d;
  try {
    d.options = document_options(o);
  } catch (const OptionError& e) {
    env.err << kPrefix << env.language.say(e.message) << "\n";
    *status = exit_status::kUsage;
    return std::nullopt;
  }
  d.notes_file = notes_file(o, names, env);
  return d;
}

}  // namespace

int compile_command(const CompileOptions& o, Environment& env) {
  int status = exit_status::kOk;
  const std::optional<LoadedSources> loaded = load_sources(o, "compile", env, &status);
  if (!loaded) return status;
  const FileNames names{loaded->scenario, loaded->treno};
  std::optional<DocumentRequest> documents;
  if (documents_asked(o)) {
    documents = document_request(o, names, env, &status);
    if (!documents) return status;
  }
  if (output_replaces_a_source(o, names, documents, env)) return exit_status::kUsage;
  if (documents && !read_notes(*documents, env)) return exit_status::kFileFailure;

  const Analysis a =
      analyse(loaded->sources(), o.no_track_plan ? TrackPlanOutput::kOmit : TrackPlanOutput::kWrite,
              loaded->warnings);
  const Output output = write_output_files(o, a, names, documents, env);
  // The JSON report carries the problem; the others say it after the
  // diagnostics.
  report_diagnostics(a.diagnostics, *loaded, o.format, env, outcome_json(a, output, env.language));
  if (o.format != ReportFormat::kJson && !output.problem.empty())
    env.err << kPrefix << env.language.say(output.problem) << "\n";
  if (o.format == ReportFormat::kText) {
    for (const std::string& path : output.written)
      env.out << env.language.say(tr("wrote {1}", path)) << "\n";
  }
  return output.status;
}

}  // namespace sb
