// The native file watcher on Windows: ReadDirectoryChangesW on the
// directory, read with overlapped I/O so that a wait can time out. The
// notifications name the files; a watched name among them, or a buffer that
// overflowed, counts as a change.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_watcher.h"

namespace sb {

namespace {

// Sizes the UTF-16 text with a first call, then fills it with a second. An empty string becomes
// ".", so an empty directory means the current one.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return L".";
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Ordinal comparison that ignores case (the TRUE argument), not one that depends on the locale.
bool same_name(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

class DirectoryWatcher : public FileWatcher {
 public:
  DirectoryWatcher(HANDLE directory, HANDLE event, std::vector<std::wstring> names)
      : directory_(directory), event_(event), names_(std::move(names)) {
    // wait blocks on this event, which the overlapped ReadDirectoryChangesW signals when
    // notifications arrive.
    overlapped_.hEvent = event_;
  }
  // The outstanding read is cancelled and awaited before the handles close, because until it ends
  // the system may still write into buffer_ and overlapped_, which die with this object.
  ~DirectoryWatcher() override {
    CancelIoEx(directory_, &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(directory_, &overlapped_, &ignored, TRUE);
    CloseHandle(directory_);
    CloseHandle(event_);
  }
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

  // Starts one asynchronous read of the directory alone (FALSE: no subdirectories). A read must be
  // outstanding before wait, and wait starts the next one after each completion.
  bool start() {
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;
    return ReadDirectoryChangesW(directory_, buffer_, sizeof buffer_, FALSE, filter, nullptr,
                                 &overlapped_, nullptr) != 0;
  }

  bool wait(std::chrono::milliseconds timeout) override {
    // On a timeout the read stays outstanding, and the next wait picks it up.
    if (WaitForSingleObject(event_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
      return false;
    DWORD bytes = 0;
    // FALSE: the signalled event already says the read has finished, so there is nothing to wait
    // for.
    const bool read = GetOverlappedResult(directory_, &overlapped_, &bytes, FALSE) != 0;
    // No bytes: the buffer overflowed, and any file may have changed.
    const bool ours = !read || bytes == 0 || names_a_watched_file(bytes);
    // Re-arms the read whatever the outcome, so later changes are caught. Its result is not
    // checked.
    start();
    return ours;
  }

  const char* method() const override { return "ReadDirectoryChangesW"; }

 private:
  bool names_a_watched_file(DWORD bytes) const {
    DWORD at = 0;
    // Entries are chained by NextEntryOffset, and an offset of 0 marks the last one.
    while (at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes) {
      const auto* n = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
      // FileNameLength counts bytes and the name is not NUL-terminated. For example, 10 bytes is 5
      // WCHARs.
      const std::wstring name(n->FileName, n->FileNameLength / sizeof(WCHAR));
      for (const std::wstring& w : names_) {
        if (same_name(name, w)) return true;
      }
      if (n->NextEntryOffset == 0) break;
      at += n->NextEntryOffset;
    }
    return false;
  }

  HANDLE directory_;
  HANDLE event_;
  std::vector<std::wstring> names_;
  OVERLAPPED overlapped_{};
  // Aligned for DWORD because the notification entries hold DWORD fields.
  alignas(DWORD) unsigned char buffer_[16384];
};

}  // namespace

std::unique_ptr<FileWatcher> native_file_watcher(const std::string& directory,
                                                 const std::vector<std::string>& names) {
  const HANDLE d =
      CreateFileW(wide(directory).c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (d == INVALID_HANDLE_VALUE) return nullptr;
  const HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (e == nullptr) {
    CloseHandle(d);
    return nullptr;
  }
  std::vector<std::wstring> wide_names;
  for (const std::string& n : names) wide_names.push_back(wide(n));
  auto w = std::make_unique<DirectoryWatcher>(d, e, std::move(wide_names));
  // Returning null here makes watch_files fall back to polling.
  if (!w->start()) return nullptr;
  return w;
}

}  // namespace sb
