// What the live preview pushes, and when.
//
// PreviewState keeps the last build and the last good scenario: a build
// whose sources do not compile keeps the scenario the page already shows and
// says why under a banner; the next good build replaces both. Every build
// gets a version one higher than the last, and the scenario its own version,
// so that a page can tell a newer update from an older one and a server can
// send the scenario only to a page that does not hold it yet.
//
// PreviewHub is the same state shared between the thread that compiles and
// the threads that stream it to pages. RecompileGate decides when a change
// of the sources is compiled: at once when nothing was compiled lately, or
// else once, after the shortest interval between two compiles, however many
// changes came in between (the text read then is the last one written).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "preview/preview_build.h"

namespace sb {

// The shortest time between two compiles of the sources: a burst of saves
// is compiled at most this often, the last text winning.
inline constexpr std::chrono::milliseconds kMinRecompileInterval{25};

class PreviewState {
 public:
  // `run` names this run of the server, so that a page that reconnects to a
  // server started again never takes its versions for older ones.
  explicit PreviewState(std::string run);

  // Takes a new build; returns its version.
  std::uint64_t publish(PreviewBuild build);

  // The row of a source where the editor's cursor stands (file: 0 the line
  // source, 1 the train source): the update says its metre, when the row
  // placed something along the line, for the page to mark. A new version.
  std::uint64_t set_cursor(int file, int line);

  std::uint64_t version() const { return version_; }
  std::uint64_t scenario_version() const { return scenario_version_; }
  const std::string& run() const { return run_; }
  // The last good scenario, or null before the first.
  const std::shared_ptr<const ViewData>& scenario() const { return scenario_; }

  // The update for a page that holds scenario version `held` (0 for none),
  // as one JSON object: run, version, scenarioVersion, ok, problem (for the
  // banner), summary, diagnostics, compileMs, and scenario (the viewer's
  // data) only when the page does not hold the last good one.
  std::string update_json(std::uint64_t held) const;

  // The identifier of the update: "RUN.VERSION.SCENARIO_VERSION", which a
  // page's event stream sends back when it reconnects (Last-Event-ID).
  std::string event_id() const;
  // The scenario version a page holds, from the identifier it sent: 0 when
  // it is of another run or not one of ours.
  std::uint64_t held_scenario(const std::string& event_id) const;

 private:
  std::string run_;
  std::uint64_t version_ = 0;
  std::uint64_t scenario_version_ = 0;
  std::shared_ptr<const ViewData> scenario_;
  std::shared_ptr<const std::string> scenario_json_;
  PreviewBuild last_;
  int cursor_file_ = -1;
  int cursor_line_ = 0;
};

// The state shared between threads: one compiles and publishes, many wait
// for a version newer than the one they sent.
class PreviewHub {
 public:
  explicit PreviewHub(std::string run) : state_(std::move(run)) {}

  void publish(PreviewBuild build);
  void set_cursor(int file, int line);
  // Waits until the version is above `seen`, the hub is stopped, or the
  // timeout ends; returns the version then.
  std::uint64_t wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout);
  // Ends every wait, for good.
  void stop();
  bool stopped() const;

  // Reads the state under the hub's lock.
  template <typename F>
  auto read(F&& f) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(state_);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  PreviewState state_;
  bool stopped_ = false;
};

class RecompileGate {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RecompileGate(std::chrono::milliseconds min_interval = kMinRecompileInterval)
      : min_interval_(min_interval) {}

  // A change of the sources was noticed.
  void changed() { pending_ = true; }
  bool pending() const { return pending_; }
  // Whether to compile now: a change waits and the last compile began at
  // least the shortest interval ago.
  bool due(Clock::time_point now) const;
  // A compile begins now: the changes noticed so far are in it.
  void compiling(Clock::time_point now);
  // How long to wait for the next change before due() may become true.
  std::chrono::milliseconds wait_time(Clock::time_point now, std::chrono::milliseconds idle) const;

 private:
  std::chrono::milliseconds min_interval_;
  bool pending_ = false;
  std::optional<Clock::time_point> last_;
};

}  // namespace sb
