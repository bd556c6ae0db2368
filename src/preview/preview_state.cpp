/*
 * Keeps the live preview's versioned state, shares it between threads, and paces recompiles.
 * PreviewState::publish and set_cursor each raise the version. update_json turns the state into
 * one JSON object and splices in the diagnostics and scenario texts it already holds. event_id and
 * held_scenario carry the page's scenario version across a reconnect. PreviewHub changes the state
 * under its mutex and then wakes every thread blocked in wait_newer, and RecompileGate turns
 * changed, compiling and the clock into the decision due() and a wait from wait_time().
 */
#include "preview/preview_state.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

namespace sb {

using json = nlohmann::json;

PreviewState::PreviewState(std::string run) : run_(std::move(run)) {}

std::uint64_t PreviewState::publish(PreviewBuild build) {
  // The version is raised first, so that a good build's scenario_version_ equals the version it
  // returns. A build without a scenario keeps the previous scenario and its version: a good build
  // 1 followed by a failing build 2 leaves version 2 and scenarioVersion 1.
  ++version_;
  if (build.scenario) {
    scenario_ = build.scenario;
    // A text the build already carries is reused; otherwise it is made once here, so update_json
    // never serialises the scenario again.
    scenario_json_ = build.scenario_json
                         ? build.scenario_json
                         : std::make_shared<const std::string>(view_json(*scenario_));
    scenario_version_ = version_;
  }
  last_ = std::move(build);
  return version_;
}

std::uint64_t PreviewState::set_cursor(int file, int line) {
  cursor_file_ = file;
  cursor_line_ = line;
  return ++version_;
}

std::string PreviewState::update_json(std::uint64_t held) const {
  json j;
  j["run"] = run_;
  j["version"] = version_;
  j["scenarioVersion"] = scenario_version_;
  // Before the first publish, version_ is 0, so ok is false even though problem is empty.
  j["ok"] = last_.problem.empty() && version_ > 0;
  j["problem"] = last_.problem;
  j["problemTranslations"] = last_.problem_translations;
  j["summary"] = last_.summary;
  j["compileMs"] = last_.compile_ms;
  j["noticedAt"] = last_.noticed_at;
  j["builtAt"] = last_.built_at;
  j["diagnostics"] = nullptr;  // replaced below by the text already made
  j["scenario"] = nullptr;
  j["cursor"] = nullptr;
  // cursor_file_ starts at -1, so there is no cursor until set_cursor is called with 0 or 1. A row
  // that placed nothing leaves cursor null.
  if (cursor_file_ == 0 || cursor_file_ == 1) {
    const std::map<int, Long>& rows = last_.row_metres[static_cast<std::size_t>(cursor_file_)];
    const auto row = rows.find(cursor_line_);
    if (row != rows.end()) j["cursor"] = {{"line", cursor_line_}, {"position", row->second}};
  }
  std::string text = j.dump();
  // The diagnostics and the scenario are JSON texts already: put in as they
  // are rather than parsed again.
  auto put = [&text](const std::string& key, const std::string& value) {
    // The dump has `"key":null`, and the last four characters, the null, are replaced by the
    // value. If the slot is not found, the key stays null.
    const std::string slot = "\"" + key + "\":null";
    const std::size_t at = text.find(slot);
    if (at != std::string::npos) text.replace(at + slot.size() - 4, 4, value);
  };
  put("diagnostics", last_.diagnostics_json.empty() ? "[]" : last_.diagnostics_json);
  // The scenario goes only to a page that does not hold scenario_version_. A page that held 3
  // while scenarioVersion is still 3 gets null.
  if (scenario_json_ && held != scenario_version_) put("scenario", *scenario_json_);
  return text;
}

std::string PreviewState::event_id() const {
  // With run "r", version 7 and scenario version 3, this gives "r.7.3".
  return run_ + "." + std::to_string(version_) + "." + std::to_string(scenario_version_);
}

std::uint64_t PreviewState::held_scenario(const std::string& event_id) const {
  const std::string prefix = run_ + ".";
  // The scenario version is taken after the last dot, so a run name that has dots still parses.
  // With run "r", "r.7.3" gives 3, while "q.7.3", "r.7.x" and "r." all give 0.
  if (event_id.rfind(prefix, 0) != 0) return 0;
  const std::size_t dot = event_id.rfind('.');
  if (dot == std::string::npos || dot < prefix.size()) return 0;
  std::uint64_t held = 0;
  const char* first = event_id.data() + dot + 1;
  const char* last = event_id.data() + event_id.size();
  const auto r = std::from_chars(first, last, held);
  return r.ec == std::errc() && r.ptr == last ? held : 0;
}

void PreviewHub::publish(PreviewBuild build) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.publish(std::move(build));
  }
  changed_.notify_all();
}

std::uint64_t PreviewHub::wait_newer(std::uint64_t seen, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate guards against spurious wakeups. On a timeout, the returned version can still
  // equal `seen`.
  changed_.wait_for(lock, timeout, [&] { return stopped_ || state_.version() > seen; });
  return state_.version();
}

void PreviewHub::set_cursor(int file, int line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.set_cursor(file, line);
  }
  changed_.notify_all();
}

void PreviewHub::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool PreviewHub::stopped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

bool RecompileGate::due(Clock::time_point now) const {
  // With a 25 ms interval and the last compile at t=100, a pending change is not due at 110 but is
  // due at 125. The first change of all is due at once.
  return pending_ && (!last_ || now - *last_ >= min_interval_);
}

void RecompileGate::compiling(Clock::time_point now) {
  pending_ = false;
  last_ = now;
}

std::chrono::milliseconds RecompileGate::wait_time(Clock::time_point now,
                                                   std::chrono::milliseconds idle) const {
  // With no pending change, or no compile yet (then due() is already true), the loop just waits
  // `idle`.
  if (!pending_ || !last_) return idle;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*last_ + min_interval_ - now);
  // With the last compile at 100, interval 25 and idle 1000, the wait is 15 at now=110. At now=130
  // it would be -5, clamped to 0.
  return std::clamp(left, std::chrono::milliseconds(0), idle);
}

}  // namespace sb
