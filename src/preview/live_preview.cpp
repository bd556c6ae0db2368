/*
 * Drives the preview loop. The sources are marked changed at the start, so the first pass
 * compiles. The loop then alternates between compiling whenever the gate says a compile is due and
 * waiting on the watcher. A reported change records when it was noticed, then keeps waiting
 * briefly while more changes follow, so a burst of writes ends in one compile of the final text.
 */
#include "preview/live_preview.h"

#include <chrono>

namespace sb {

double epoch_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void watch_and_publish(FileWatcher& watcher, const std::function<PreviewSources()>& read,
                       PreviewHub& hub, const std::atomic<bool>& stop,
                       std::chrono::milliseconds min_interval) {
  using Clock = RecompileGate::Clock;
  RecompileGate gate(min_interval);
  PreviewBuilder builder;
  gate.changed();
  double noticed = epoch_ms();
  while (!stop.load() && !hub.stopped()) {
    const Clock::time_point now = Clock::now();
    if (gate.due(now)) {
      gate.compiling(now);
      PreviewBuild b = builder.build(read());
      b.noticed_at = noticed;
      b.built_at = epoch_ms();
      hub.publish(std::move(b));
      continue;
    }
    // The wait is bounded by the gate and by kStopCheckInterval, so `stop` is looked at again
    // within that time.
    if (watcher.wait(gate.wait_time(now, kStopCheckInterval))) {
      // The first change of a burst is when the save was noticed.
      if (!gate.pending()) noticed = epoch_ms();
      gate.changed();
      const Clock::time_point most = Clock::now() + kSaveSettleMost;
      // Each change within kSaveQuiet extends the settle, but never past kSaveSettleMost after the
      // first.
      while (Clock::now() < most && watcher.wait(kSaveQuiet)) {
      }
    }
  }
}

}  // namespace sb
