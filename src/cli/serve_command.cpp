// scenario-builder serve DIR: the live preview of a scenario's folder. The
// two sources are watched; at every change they are read again, compiled in
// memory and pushed to every open page, which redraws in place. Nothing is
// ever written.
#include <CLI/CLI.hpp>
#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "platform/file_system.h"
#include "platform/file_watcher.h"
#include "platform/open_address.h"
#include "preview/live_preview.h"
#include "sources/file_names.h"
#ifdef SCENARIO_BUILDER_SERVE
#include "http/preview_server.h"
#endif

namespace sb {

namespace {

// Put before each message written to env.err.
constexpr const char* kPrefix = "scenario-builder serve: ";

// The scenario's identity from the names in the folder: its one line
// source, and its one train source (or the one --train names).
std::optional<FileNames> find_sources(const ServeOptions& o, Environment& env) {
  std::optional<std::string> scenario;
  std::vector<std::string> trains;
  // A second line source in the folder is refused, so the folder must hold exactly one.
  for (const std::string& name : env.files.list_files(o.directory)) {
    if (auto id = scenario_from_line_source(name)) {
      if (scenario) {
        env.err << kPrefix
                << env.language.say(tr("{1} holds more than one line source", o.directory)) << "\n";
        return std::nullopt;
      }
      scenario = *id;
    }
  }
  if (!scenario) {
    env.err << kPrefix
            << env.language.say(tr("{1} holds no line source (ID_linea.txt)", o.directory)) << "\n";
    return std::nullopt;
  }
  // --train is taken as given, without checking that its file is in the folder.
  if (o.train) return FileNames{*scenario, *o.train};
  for (const std::string& name : env.files.list_files(o.directory)) {
    const auto number = train_from_train_source(name);
    // A name counts only when it is exactly the train source FileNames builds for this scenario
    // and number, so train sources of other scenarios in the same folder are ignored.
    if (number && name == FileNames{*scenario, *number}.train_source()) trains.push_back(*number);
  }
  // Zero matches and several matches are both refused; with several, --train must choose one.
  if (trains.size() != 1) {
    env.err << kPrefix
            << env.language.say(
                   trains.empty()
                       ? tr("{1} holds no train source ({2}_NUM-.txt)", o.directory, *scenario)
                       : tr("{1} holds several train sources: say which with --train", o.directory))
            << "\n";
    return std::nullopt;
  }
  return FileNames{*scenario, trains.front()};
}

#ifdef SCENARIO_BUILDER_SERVE
// Adds '/' only when the folder does not already end in '/' or '\', so "scen" and "scen/" both
// give "scen/a.txt"; an empty folder leaves the name as it is.
std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return last == '/' || last == '\\' ? directory + name : directory + "/" + name;
}

// The sources as they stand: a file that cannot be read counts as missing.
PreviewSources read_sources(const ServeOptions& o, const FileNames& names, Environment& env) {
  PreviewSources s;
  s.scenario = names.scenario;
  s.treno = names.treno;
  s.line_file = names.line_source();
  s.train_file = names.train_source();
  // Any FileError gives nullopt, so a source that is removed or unreadable between saves reaches
  // the preview as missing instead of ending the watch.
  auto read = [&](const std::string& name) -> std::optional<std::string> {
    try {
      return env.files.read(joined(o.directory, name));
    } catch (const FileError&) {
      return std::nullopt;
    }
  };
  s.line_text = read(s.line_file);
  s.train_text = read(s.train_file);
  return s;
}
#endif

}  // namespace

// Decided when the program is built; add_serve_options uses it to hide the subcommand.
bool has_http_server() {
#ifdef SCENARIO_BUILDER_SERVE
  return true;
#else
  return false;
#endif
}

void add_serve_options(CLI::App& command, ServeOptions& o) {
  // An empty group hides serve from --help in a build that cannot serve; it can still be named,
  // and then refuses.
  if (!has_http_server()) command.group("");
  command.add_option("DIR", o.directory, N_("The scenario's folder, with its two sources"))
      ->capture_default_str();
  command.add_option("--train", o.train, N_("The train number, when the folder has several"));
  command
      .add_option("--host", o.host,
                  N_("The address to listen on (loopback unless said; others are warned of)"))
      ->capture_default_str();
  // Port 0 asks for a free port, as its help says; the range check turns anything outside 0 to
  // 65535 into a usage error.
  command.add_option("--port", o.port, N_("The port to listen on (0: a free one)"))
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  command.add_flag("--open", o.open, N_("Open the page in the default browser"));
}

#ifdef SCENARIO_BUILDER_SERVE
int serve_until(const ServeOptions& o, Environment& env, const std::atomic<bool>& stop,
                const std::function<void(const std::string&)>& ready) {
  // The folder is checked before anything is bound, so a bad folder gives the usage status with no
  // server started.
  const std::optional<FileNames> names = find_sources(o, env);
  if (!names) return exit_status::kUsage;
  // Only a warning: a host that is not loopback is still served.
  if (!is_loopback(o.host)) {
    env.err << kPrefix
            << env.language.say(tr("warning: listening on {1}, not loopback: anyone who can "
                                   "reach this address sees the scenario",
                                   o.host))
            << "\n";
  }
  PreviewHub hub(std::to_string(static_cast<long long>(epoch_ms())));
  PreviewServer server(hub, o.host, env.language);
  std::string error;
  // A port that cannot be bound is a usage error, reported in the server's own words.
  if (!server.bind(o.port, &error)) {
    env.err << kPrefix << error << "\n";
    return exit_status::kUsage;
  }
  // Only the two source files are watched, not every file in the folder.
  std::unique_ptr<FileWatcher> watcher =
      watch_files(o.directory, {names->line_source(), names->train_source()});
  // Both threads capture locals by reference, so this function must join them before it returns;
  // the wait loop below keeps it alive until stop is set or the hub stops.
  std::thread compiles([&] {
    watch_and_publish(
        *watcher, [&] { return read_sources(o, *names, env); }, hub, stop);
  });
  std::thread listens([&] { server.run(); });
  // std::endl flushes, so the address appears at once for whoever reads the output.
  env.out << env.language.say(tr("serving {1} and {2} at {3} (watching by {4})",
                                 names->line_source(), names->train_source(), server.address(),
                                 watcher->method()))
          << std::endl;
  // A browser that fails to open is only reported; serving goes on.
  if (o.open && !open_in_browser(server.address()))
    env.err << kPrefix
            << env.language.say(tr("could not open a browser: open {1}", server.address())) << "\n";
  // Called after the server is bound and its thread is started, with the address it serves at;
  // serve_command passes none.
  if (ready) ready(server.address());
  while (!stop.load() && !hub.stopped()) std::this_thread::sleep_for(kStopCheckInterval);
  // The server is stopped first so that the listening thread can return before it is joined.
  server.stop();
  listens.join();
  compiles.join();
  return exit_status::kOk;
}
#else
// Without the server, the folder is still checked first, so a bad folder gets its own message;
// either way the status is usage.
int serve_until(const ServeOptions& o, Environment& env, const std::atomic<bool>&,
                const std::function<void(const std::string&)>&) {
  if (!find_sources(o, env)) return exit_status::kUsage;
  env.err << kPrefix
          << env.language.say(
                 tr("this build has no HTTP server: it was built without cpp-httplib (see the "
                    "README)"))
          << "\n";
  return exit_status::kUsage;
}
#endif

int serve_command(const ServeOptions& o, Environment& env) {
  // A flag that is never set: the command serves until the hub stops.
  const std::atomic<bool> never{false};
  return serve_until(o, env, never, nullptr);
}

}  // namespace sb
