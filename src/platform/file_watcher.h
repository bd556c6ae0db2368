// Watching a few files of one directory for changes, for the live preview.
//
// The directory is watched rather than the files, so that an editor that
// saves by writing a new file and renaming it over the old one (as many do)
// is followed: the name is what is watched, whatever file stands under it.
// A file deleted and made again, or saved half-written and then whole, is
// seen as changes too; the caller reads the files again after each.
//
// On Linux the native watcher is inotify, on Windows ReadDirectoryChangesW;
// where neither can be set up, the files' sizes and times are polled.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sb {

class FileWatcher {
 public:
  virtual ~FileWatcher() = default;
  // Waits at most `timeout` for a change to one of the watched files; true
  // when one may have changed (a watcher may say so once too often, never
  // once too few).
  virtual bool wait(std::chrono::milliseconds timeout) = 0;
  // How this watcher learns of changes: "inotify", "ReadDirectoryChangesW"
  // or "polling".
  virtual const char* method() const = 0;
};

// How often the polling watcher looks at the files.
inline constexpr std::chrono::milliseconds kPollInterval{100};

// The native watcher of `names` in `directory`, or the polling one when the
// native one cannot be set up.
std::unique_ptr<FileWatcher> watch_files(const std::string& directory,
                                         const std::vector<std::string>& names);

// The polling watcher: compares each file's existence, size and time of last
// change every `interval`.
std::unique_ptr<FileWatcher> poll_files(const std::string& directory,
                                        const std::vector<std::string>& names,
                                        std::chrono::milliseconds interval = kPollInterval);

}  // namespace sb
