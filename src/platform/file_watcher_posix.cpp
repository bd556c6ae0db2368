// The native file watcher on Linux: inotify on the directory, so that a file
// renamed over a watched name is seen. Elsewhere there is none, and the
// files are polled.
#include <memory>
#include <string>
#include <vector>

#include "platform/file_watcher.h"

#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#endif

namespace sb {

#ifdef __linux__
namespace {

class InotifyWatcher : public FileWatcher {
 public:
  InotifyWatcher(int fd, std::vector<std::string> names) : fd_(fd), names_(std::move(names)) {}
  ~InotifyWatcher() override { ::close(fd_); }
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  bool wait(std::chrono::milliseconds timeout) override {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
      if (ready <= 0) return false;
      if (read_events()) return true;
    }
  }

  const char* method() const override { return "inotify"; }

 private:
  // Reads what is waiting; true when an event names a watched file, or when
  // the directory itself went (then every file may have changed).
  bool read_events() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    bool ours = false;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      const ssize_t size = static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (at + size > n) break;
      if (e->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) ours = true;
      if (e->len > 0) {
        const std::string name(e->name);  // NUL-padded within e->len
        if (std::find(names_.begin(), names_.end(), name) != names_.end()) ours = true;
      }
      at += size;
    }
    return ours;
  }

  int fd_;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<FileWatcher> native_file_watcher(const std::string& directory,
                                                 const std::vector<std::string>& names) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;
  const std::uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                             IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
  if (::inotify_add_watch(fd, directory.empty() ? "." : directory.c_str(), mask) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<InotifyWatcher>(fd, names);
}
#else
std::unique_ptr<FileWatcher> native_file_watcher(const std::string&,
                                                 const std::vector<std::string>&) {
  return nullptr;
}
#endif

}  // namespace sb
