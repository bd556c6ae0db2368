/*
 * Chooses a watcher for some names in one directory: the system's native watcher when it can be
 * set up, otherwise a polling watcher. The polling watcher stamps each file when it is made. Each
 * wait takes fresh stamps and compares them with the stored ones, then keeps the new stamps, so a
 * change is reported once and the next wait starts from it. Stamps are read with error codes
 * rather than exceptions, so a file that vanishes between calls does not throw.
 */
#include "platform/file_watcher.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace sb {

// The native watcher of this system (file_watcher_posix.cpp,
// file_watcher_win32.cpp); nullptr when it cannot be set up.
std::unique_ptr<FileWatcher> native_file_watcher(const std::string& directory,
                                                 const std::vector<std::string>& names);

namespace {

// What polling compares: whether the file stands, its size and its time.
struct FileStamp {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  bool operator==(const FileStamp&) const = default;
};

// A missing path, a directory or an unreadable path all stop here with exists false and the
// default size and time, so they stamp alike and compare equal.
FileStamp stamp_of(const std::filesystem::path& path) {
  std::error_code e;
  FileStamp s;
  s.exists = std::filesystem::is_regular_file(path, e);
  if (!s.exists) return s;
  s.size = std::filesystem::file_size(path, e);
  s.time = std::filesystem::last_write_time(path, e);
  return s;
}

class PollingWatcher : public FileWatcher {
 public:
  PollingWatcher(const std::string& directory, const std::vector<std::string>& names,
                 std::chrono::milliseconds interval)
      : interval_(interval) {
    for (const std::string& name : names) {
      std::filesystem::path p = std::filesystem::u8path(directory) / std::filesystem::u8path(name);
      // The first stamp is taken now, so the first wait reports only changes made after
      // construction.
      files_.emplace_back(p, stamp_of(p));
    }
  }

  bool wait(std::chrono::milliseconds timeout) override {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      bool changed = false;
      // Every stamp is updated even after a change is found, so one save that touches two files
      // gives one true rather than two.
      for (auto& [path, last] : files_) {
        const FileStamp now = stamp_of(path);
        if (!(now == last)) changed = true;
        last = now;
      }
      if (changed) return true;
      const auto left = until - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return false;
      // Sleeps the smaller of the time left and the interval. With a timeout of 250 and an
      // interval of 100, it checks at about 0, 100, 200 and 250 ms, then returns false. A zero
      // timeout checks once.
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, interval_));
    }
  }

  const char* method() const override { return "polling"; }

 private:
  std::chrono::milliseconds interval_;
  std::vector<std::pair<std::filesystem::path, FileStamp>> files_;
};

}  // namespace

std::unique_ptr<FileWatcher> poll_files(const std::string& directory,
                                        const std::vector<std::string>& names,
                                        std::chrono::milliseconds interval) {
  return std::make_unique<PollingWatcher>(directory, names, interval);
}

std::unique_ptr<FileWatcher> watch_files(const std::string& directory,
                                         const std::vector<std::string>& names) {
  if (std::unique_ptr<FileWatcher> w = native_file_watcher(directory, names)) return w;
  return poll_files(directory, names);
}

}  // namespace sb
