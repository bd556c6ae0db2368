// scenario-builder decompile DIR|ROUTE_FILE -o SRC: the line and train
// sources of a compiled scenario, checked by compiling them again in memory
// and comparing the result with the compiled files byte for byte.
//
// Exit status 0 when the sources give the same bytes, 1 when they do not
// (the doubtful rows carry comments); 2 for a usage error, 4 for a file that
// cannot be read or written, or that its decoder refuses.
#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <tuple>

#include "cli/command_io.h"
#include "cli/commands.h"
#include "cli/output_rule.h"
#include "compiler/error_codes.h"
#include "decompile/round_trip.h"
#include "platform/file_system.h"
#include "readback/compiled_scenario.h"
#include "readback/route_reading.h"
#include "sources/file_names.h"
#include "views/dump.h"

namespace sb {

namespace {

constexpr const char* kPrefix = "scenario-builder decompile: ";

// Whether an identity names sources that `compile` reads back as the same
// identity.
bool nameable(const std::string& scenario, const std::string& treno) {
  const FileNames names{scenario, treno};
  const auto bad = [](const std::string& s) {
    return s.empty() || s.find_first_of("/\\:\r\n") != std::string::npos;
  };
  return !bad(scenario) && !bad(treno) &&
         scenario_from_line_source(names.line_source()) == scenario &&
         train_from_train_source(names.train_source()) == treno;
}

// The rows the decompiler could not give back exactly, with its reason:
// what the compiled files hold, where, that no row makes.
void say_doubts(const RoundTrip& t, const FileNames& names, Environment& env) {
  constexpr std::size_t kMostNamed = 20;
  std::size_t count = 0;
  for (const auto* s : {&t.sources.line, &t.sources.train}) {
    const std::string name = s == &t.sources.line ? names.line_source() : names.train_source();
    for (const DecompiledRow& r : s->rows) {
      if (r.doubt.empty()) continue;
      if (count++ == 0) env.err << env.language.say(tr("what no row gives back exactly:")) << "\n";
      if (count <= kMostNamed)
        env.err << "  " << name << ": " << env.language.say(r.doubt) << "\n    "
                << terminal_text(r.text) << "\n";
    }
  }
  if (count > kMostNamed)
    env.err << "  " << env.language.say(tr("and {1} more", count - kMostNamed)) << "\n";
}

// A code recorded by the compile of the decompiled sources, with the row
// that recorded it.
void say_code(const RoundTrip& t, const FileNames& names, const RecordedCode& c, Environment& env) {
  Message message = c.message;
  if (message.empty()) {
    message = c.detail.empty() ? error_message_text(c.code)
                               : tr("{1}: {2}", error_message_text(c.code), c.detail);
  }
  env.err << "  "
          << env.language.say(c.position
                                  ? tr("error {1} at {2} m: {3}", c.code, *c.position, message)
                                  : tr("error {1}: {2}", c.code, message))
          << "\n";
  if (!c.place) return;
  const bool line = c.place->source == Source::kLine;
  const DecompiledSource& s = line ? t.sources.line : t.sources.train;
  const auto index = static_cast<std::size_t>(c.place->line - 1);
  if (c.place->line >= 1 && index < s.rows.size())
    env.err << "    "
            << env.language.say(tr("in {1}: {2}", line ? names.line_source() : names.train_source(),
                                   terminal_text(s.rows[index].text)))
            << "\n";
}

// Why the sources did not give the compiled files back: the compile that
// failed, the differences, or the errors recorded on the way.
void say_outcome(const RoundTrip& t, Environment& env) {
  const Language& l = env.language;
  if (!t.outcome.complete()) {
    env.err << kPrefix
            << l.say(t.outcome.fatal_code != 0
                         ? tr("the sources do not compile (error {1})", t.outcome.fatal_code)
                         : tr("the sources do not compile"))
            << "\n";
  } else if (!t.bytes_same) {
    env.err << kPrefix << l.say(tr("the sources do not compile back to the same bytes:")) << "\n";
    for (const Difference& d : t.differences) env.err << "  " << d.text << "\n";
    env.err << l.say(tr("the records that differ (compiled files \u2192 these sources):")) << "\n";
    for (const Message& r : t.records) env.err << "  " << l.say(r) << "\n";
    if (t.differing_records > t.records.size())
      env.err << "  " << l.say(tr("and {1} more", t.differing_records - t.records.size())) << "\n";
  } else {
    env.err << kPrefix
            << l.say(tr("the sources compile to the same bytes only with errors recorded, which "
                        "`compile` writes only with --write-on-error:"))
            << "\n";
  }
}

// What a round trip that gives the same bytes says.
Message same_bytes_text(bool check, bool track_plan) {
  if (track_plan) {
    return check ? tr("checked: the sources compile to the same three files byte for byte")
                 : tr("the sources compile to the same three files byte for byte");
  }
  return check ? tr("checked: the sources compile to the same two files byte for byte (with "
                    "--no-track-plan: there is no track plan, so no curve)")
               : tr("the sources compile to the same two files byte for byte (with "
                    "--no-track-plan: there is no track plan, so no curve)");
}

void say_what_differs(const RoundTrip& t, const FileNames& names, Environment& env) {
  say_outcome(t, env);
  if (!t.codes.empty() || !t.pass_codes.empty())
    env.err << env.language.say(tr("the compile of these sources records:")) << "\n";
  for (const RecordedCode& c : t.codes) say_code(t, names, c, env);
  for (const PassCode& c : t.pass_codes)
    env.err << "  "
            << env.language.say(
                   tr("error {1} at {2} m: {3}", c.code, c.position, error_message_text(c.code)))
            << "\n";
  say_doubts(t, names, env);
  env.err << env.language.say(tr("the rows concerned carry a comment `-- doubtful`")) << "\n";
}

// The bytes of the compiled files, the track plan only when it is there.
struct CompiledFiles {
  std::string route;
  std::string items;
  std::optional<std::string> track_plan;

  CompiledBytes bytes() const {
    CompiledBytes b{route, items, std::nullopt};
    if (track_plan) b.track_plan = *track_plan;
    return b;
  }
};

// Reads the route file, its item file and the track plan beside them when it
// is there; nothing after a message when one cannot be read.
std::optional<CompiledFiles> read_compiled_files(const std::string& route_file,
                                                 const CompanionFiles& companions,
                                                 Environment& env) {
  CompiledFiles files;
  std::optional<std::string> route = read_or_report(route_file, env, kPrefix);
  if (!route) return std::nullopt;
  std::optional<std::string> items = read_or_report(companions.item_file, env, kPrefix);
  if (!items) return std::nullopt;
  files.route = std::move(*route);
  files.items = std::move(*items);
  if (env.files.exists(companions.track_plan_file)) {
    files.track_plan = read_or_report(companions.track_plan_file, env, kPrefix);
    if (!files.track_plan) return std::nullopt;
  }
  // An empty file is refused in the words every tool uses.
  for (const auto& [path, kind, bytes] :
       {std::tuple{route_file, CompiledFileKind::kRoute, &files.route},
        std::tuple{companions.item_file, CompiledFileKind::kItems, &files.items},
        std::tuple{companions.track_plan_file, CompiledFileKind::kTrackPlan,
                   files.track_plan ? &*files.track_plan : nullptr}}) {
    FormatError empty;
    if (bytes != nullptr && !refuse_if_empty(*bytes, &empty)) {
      report_refusal(path, kind, empty, env, kPrefix);
      return std::nullopt;
    }
  }
  return files;
}

// Writes the decompiled sources into the directory asked for, as one set;
// an author's sources are never replaced unless asked. Returns the exit
// status, after a message on failure.
int write_sources(const DecompileOptions& o, const RoundTrip& t, const FileNames& names,
                  const std::vector<ReadFile>& inputs, Environment& env) {
  const std::string line_path = path_in(o.directory, names.line_source());
  const std::string train_path = path_in(o.directory, names.train_source());
  if (refuse_replacing({line_path, train_path}, inputs, o.force, env, kPrefix))
    return exit_status::kUsage;
  try {
    env.files.create_directories(o.directory);
    const std::string line = t.sources.line.text();
    const std::string train = t.sources.train.text();
    const auto whole = [](const std::string& text) -> FileSystem::Pieces {
      return [&text](const auto& piece) { piece(0, text); };
    };
    env.files.write_set(
        {{line_path, line.size(), whole(line)}, {train_path, train.size(), whole(train)}});
  } catch (const FileError& e) {
    env.err << kPrefix << env.language.say(e.text()) << "\n";
    return exit_status::kFileFailure;
  }
  for (const std::string& path : {line_path, train_path})
    env.out << env.language.say(tr("wrote {1}", path)) << "\n";
  return exit_status::kOk;
}

}  // namespace

void add_decompile_options(CLI::App& command, DecompileOptions& o) {
  command
      .add_option("INPUT", o.input,
                  N_("The compiled scenario: its folder or its route file (ID_NUM.dat)"))
      ->required();
  command.add_option("-o,--output", o.directory, N_("Directory to write into"))
      ->capture_default_str();
  command.add_flag("--force", o.force, N_("Overwrite sources that are already there"));
  command.add_flag("--check", o.check,
                   N_("Only compile the sources in memory and compare; write nothing"));
}

int decompile_command(const DecompileOptions& o, Environment& env) {
  std::string route_file;
  try {
    route_file = route_file_of(o.input, env, kPrefix);
  } catch (const ScenarioReadFailure&) {
    return exit_status::kUsage;  // reported
  }
  // A folder's one route file may be named against the rule (foo.dat), and
  // then there is no item file to go with it.
  const std::optional<CompanionFiles> companions = companion_files(route_file);
  if (!companions) {
    env.err << kPrefix
            << env.language.say(tr("{1}: not the name of a route file (ID_NUM.dat)", route_file))
            << "\n";
    return exit_status::kUsage;
  }
  const std::optional<CompiledFiles> files = read_compiled_files(route_file, *companions, env);
  if (!files) return exit_status::kFileFailure;

  RoundTrip t;
  RefusedFile refused;
  if (!round_trip(files->bytes(), &t, &refused)) {
    const std::string& path = refused.kind == CompiledFileKind::kRoute ? route_file
                              : refused.kind == CompiledFileKind::kItems
                                  ? companions->item_file
                                  : companions->track_plan_file;
    report_refusal(path, refused.kind, refused.error, env, kPrefix);
    return exit_status::kFileFailure;
  }
  if (!nameable(t.sources.scenario, t.sources.treno)) {
    env.err << kPrefix
            << env.language.say(tr("the item file names the scenario \"{1}\" and the train "
                                   "\"{2}\", which no pair of source names gives back; nothing "
                                   "was written",
                                   terminal_text(t.sources.scenario),
                                   terminal_text(t.sources.treno)))
            << "\n";
    return exit_status::kScenarioErrors;
  }
  const FileNames names{t.sources.scenario, t.sources.treno};
  if (!o.check) {
    const std::vector<ReadFile> inputs = compiled_inputs(route_file, *companions);
    if (const int status = write_sources(o, t, names, inputs, env); status != exit_status::kOk)
      return status;
  }
  if (!t.same()) {
    say_what_differs(t, names, env);
    return exit_status::kScenarioErrors;
  }
  env.out << env.language.say(same_bytes_text(o.check, files->track_plan.has_value())) << "\n";
  return exit_status::kOk;
}

}  // namespace sb
