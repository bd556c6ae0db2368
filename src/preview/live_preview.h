// The loop of the live preview: waits for a change of the sources, reads
// them as they are, compiles them and publishes the build, until stopped.
#pragma once

#include <atomic>
#include <functional>

#include "platform/file_watcher.h"
#include "preview/preview_build.h"
#include "preview/preview_state.h"

namespace sb {

// How long the loop waits for a change before it looks at `stop` again.
inline constexpr std::chrono::milliseconds kStopCheckInterval{200};

// A save is taken as ended when the sources have been quiet this long: an
// editor that writes in place empties the file and then writes it, and the
// empty file is not worth a compile. Waited for at most kSaveSettleMost, so
// that a file written on and on is still compiled.
inline constexpr std::chrono::milliseconds kSaveQuiet{4};
inline constexpr std::chrono::milliseconds kSaveSettleMost{100};

// Compiles once at the start, then after each change the watcher reports,
// through the gate: a burst of changes is one compile of the last text.
// `read` gives the sources as they stand now.
void watch_and_publish(FileWatcher& watcher, const std::function<PreviewSources()>& read,
                       PreviewHub& hub, const std::atomic<bool>& stop,
                       std::chrono::milliseconds min_interval = kMinRecompileInterval);

// Milliseconds of the system clock since 1970, as a page's Date.now().
double epoch_ms();

}  // namespace sb
