/*
 * Tests a file watcher on one file, "watched.txt", in a fresh temporary directory, run once with
 * the native watcher and once with a poller checking every 10 ms. Each check first drains whatever
 * the watcher had already reported, then acts on the directory, then waits for a report. Editors'
 * ways of saving must each be seen, while a quiet file or a write to another file must not be.
 */
#include "platform/file_watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace sb {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class FileWatcherTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The random seed and the test's name make the directory differ between tests, so one test's
    // files never meet another's.
    dir_ = fs::temp_directory_path() /
           ("sb-watch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("watched.txt", "one");
    const bool native = GetParam();
    watcher_ = native ? watch_files(dir_.string(), {"watched.txt"})
                      : poll_files(dir_.string(), {"watched.txt"}, 10ms);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Whether the watcher reports a change after `act`, within two seconds.
  bool sees(const std::function<void()>& act) {
    // Each wait returns true while changes are still reported, so this loops until 30 ms pass
    // quietly; the 2 s wait after `act` then counts only what `act` did.
    while (watcher_->wait(30ms)) {
    }  // what came before
    act();
    return watcher_->wait(2s);
  }

  fs::path dir_;
  std::unique_ptr<FileWatcher> watcher_;
};

TEST_P(FileWatcherTest, SeesWhatEditorsDoToTheFile) {
#ifdef __linux__
  if (GetParam()) {
    EXPECT_STREQ(watcher_->method(), "inotify");
  }
#endif
  EXPECT_TRUE(sees([&] { write("watched.txt", "two, longer"); })) << "written in place";
  EXPECT_TRUE(sees([&] {
    write("watched.txt.swp", "three");
    // Renaming over the name puts a different file under it, so a watcher must follow the name,
    // not the file first seen.
    fs::rename(dir_ / "watched.txt.swp", dir_ / "watched.txt");
  })) << "renamed over";
  EXPECT_TRUE(sees([&] { fs::remove(dir_ / "watched.txt"); })) << "deleted";
  EXPECT_TRUE(sees([&] { write("watched.txt", "four"); })) << "made again";
  EXPECT_TRUE(sees([&] { write("watched.txt", "five"); })) << "written after being made again";
}

TEST_P(FileWatcherTest, AQuietFileOrAnotherFileIsNoChange) {
  while (watcher_->wait(30ms)) {
  }
  EXPECT_FALSE(watcher_->wait(50ms));
  write("other.txt", "not watched");
  // 100 ms is ten polling intervals, long enough for the poller to notice a change if it wrongly
  // counted other files.
  EXPECT_FALSE(watcher_->wait(100ms));
}

// The name function turns the bool parameter into "native" or "polling" in the test names.
INSTANTIATE_TEST_SUITE_P(NativeAndPolling, FileWatcherTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "native" : "polling"; });

}  // namespace
}  // namespace sb
