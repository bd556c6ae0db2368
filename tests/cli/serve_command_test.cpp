// `serve` through what editors and people do to the sources and the server:
// real files in a folder of their own, the real watcher, the real server,
// real requests.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "platform/file_system.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"
#include "support/http_probe.h"

namespace sb {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using testing::get_request;
using testing::HttpProbe;
namespace fs = std::filesystem;

// The server of one folder, run on its own thread until the test ends it.
class Serving {
 public:
  // Starts serve_until on its own thread, then polls every 10 ms, at most 500 times (about 5 s),
  // until the server reports an address with a port or the thread has ended. The port actually in
  // use is read back from that address, so callers passing 0 learn the port from port().
  Serving(const fs::path& dir, int port = 0, const Language& language = english())
      : language_(language) {
    options_.directory = dir.string();
    options_.port = port;
    thread_ = std::thread([this] {
      // The address callback runs on the server thread while the constructor polls port_() on the
      // test thread, so address_ is only touched under mutex_.
      status_ = serve_until(options_, env_, stop_, [this](const std::string& address) {
        std::lock_guard<std::mutex> lock(mutex_);
        address_ = address;
      });
      std::lock_guard<std::mutex> lock(mutex_);
      // Set once serve_until has returned, so a server that refuses to start ends the
      // constructor's wait at once instead of after 5 s.
      ended_ = true;
    });
    for (int i = 0; i < 500 && port_() == 0 && !ended(); ++i) std::this_thread::sleep_for(10ms);
  }
  // Stopping here joins the thread, so a std::thread is never destroyed while still joinable,
  // which would call std::terminate.
  ~Serving() { stop(); }
  // The flag tells serve_until to stop, and the join waits for it to return. A second call finds
  // the thread no longer joinable and does nothing.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int port() { return port_(); }
  bool ended() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
  }
  // Meant to be read after stop(). The join orders the thread's write before this read, so no lock
  // is taken. It stays -1 while serve_until runs.
  int status() const { return status_; }

 private:
  int port_() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t colon = address_.rfind(':');
    return colon == std::string::npos ? 0 : std::stoi(address_.substr(colon + 1));
  }

  ServeOptions options_;
  DiskFileSystem files_;
  std::ostringstream out_;
  std::ostringstream err_;
  Language language_;
  // Members are built in declaration order, so files_, out_, err_ and language_ already exist when
  // env_ binds them.
  Environment env_{files_, out_, err_, language_};
  // Written by the test thread in stop() and read by the server thread inside serve_until, hence
  // atomic.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string address_;
  bool ended_ = false;
  int status_ = -1;
  std::thread thread_;
};

// Each test gets its own folder on disk holding a line source and a train source, so the real
// watcher and server start on a pair of files.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so two tests never share a folder.
    dir_ = fs::temp_directory_path() /
           ("sb-serve-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left by an earlier run that ended before TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    line_ = document_text(dati_linea());
    train_ = document_text(dati_treno());
    save(kLine, line_);
    save(kTrain, train_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Truncates and writes the whole text in one stream. Binary mode keeps the bytes exactly as
  // given, with no newline translation.
  void save(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
  }
  // The train source with its third station named `name`.
  std::string train_with(const std::string& name) const {
    // Replaces the first occurrence of the 11 characters of CAMPOSERENO. If the text lacked that
    // name, find would give npos and replace would throw std::out_of_range.
    std::string t = train_;
    t.replace(t.find("CAMPOSERENO"), 11, name);
    return t;
  }
  // The state the server gives now.
  static json state(int port) {
    // A fresh connection for every request.
    HttpProbe p(port);
    p.send(get_request("/scenario.json", "127.0.0.1:" + std::to_string(port)));
    const std::string answer = p.receive();
    // The body starts after the blank line that ends the headers. With no blank line the state is
    // null, and bad JSON parses to a discarded value instead of throwing, so wait_for simply polls
    // again.
    const std::size_t body = answer.find("\r\n\r\n");
    if (body == std::string::npos) return json();
    return json::parse(answer.substr(body + 4), nullptr, false);
  }
  // Each station is an array whose first element is its name. A state without a scenario object,
  // such as before any compile, names no station.
  static bool names_station(const json& s, const std::string& name) {
    if (!s.contains("scenario") || !s["scenario"].is_object()) return false;
    for (const json& station : s["scenario"]["stations"])
      if (station[0] == name) return true;
    return false;
  }
  // Waits until the server's state satisfies `ok`; the last state seen.
  template <typename F>
  static json wait_for(int port, F ok) {
    // Polls up to 500 times, 10 ms apart, plus the time each request takes.
    json s;
    for (int i = 0; i < 500; ++i) {
      s = state(port);
      if (ok(s)) return s;
      std::this_thread::sleep_for(10ms);
    }
    // Reports the failure but still returns the last state, so the caller's own checks run on what
    // was actually seen.
    ADD_FAILURE() << "never came: " << s.dump().substr(0, 300);
    return s;
  }

  static constexpr const char* kLine = "BORGOLUCE_linea.txt";
  static constexpr const char* kTrain = "BORGOLUCE_5127-.txt";
  fs::path dir_;
  std::string line_;
  std::string train_;
};

TEST_F(ServeTest, FollowsSavesHalfWrittenDeletedMadeAgainAndRenamedOver) {
  Serving serving(dir_);
  const int port = serving.port();
  ASSERT_NE(port, 0);
  // Waits for a first good state, so every later change is seen against a known baseline.
  wait_for(port, [](const json& s) { return s.value("ok", false); });

  // Half-written: the banner says why, the last good scenario stays.
  save(kTrain, train_with("HALF").substr(0, train_.size() / 3));
  // The text was cut to a third of its length. A failed state that still names CAMPOSERENO shows
  // the last good scenario was kept.
  json s = wait_for(port, [](const json& s) { return !s.value("ok", true); });
  EXPECT_TRUE(names_station(s, "CAMPOSERENO"));
  save(kTrain, train_with("WHOLE"));
  wait_for(port, [](const json& s) { return s.value("ok", false) && names_station(s, "WHOLE"); });

  // Deleted, then made again.
  fs::remove(dir_ / kTrain);
  // The problem names the file that disappeared. The scenario from before the deletion stays
  // shown.
  s = wait_for(port, [](const json& s) {
    return s.value("problem", "") == "BORGOLUCE_5127-.txt is missing";
  });
  EXPECT_TRUE(names_station(s, "WHOLE"));
  save(kTrain, train_with("AGAIN"));
  wait_for(port, [](const json& s) { return s.value("ok", false) && names_station(s, "AGAIN"); });

  // Written beside and renamed over, as many editors save.
  save("BORGOLUCE_5127-.txt.swp", train_with("RENAMED"));
  // std::filesystem::rename replaces the existing file, so the watcher has to notice a file
  // swapped in under the name, not only one written in place.
  fs::rename(dir_ / "BORGOLUCE_5127-.txt.swp", dir_ / kTrain);
  wait_for(port, [](const json& s) { return s.value("ok", false) && names_station(s, "RENAMED"); });
}

TEST_F(ServeTest, ABurstOfSavesEndsOnTheLastTextAndAPageNeverGoesBack) {
  Serving serving(dir_);
  const int port = serving.port();
  ASSERT_NE(port, 0);
  wait_for(port, [](const json& s) { return s.value("ok", false); });

  // A page follows the stream through the burst.
  std::vector<json> updates;
  // Read by the page thread, written by the test thread.
  std::atomic<bool> reading{true};
  std::thread page([&] {
    HttpProbe p(port, 300ms);
    p.send(get_request("/events", "127.0.0.1:" + std::to_string(port)));
    std::string buffer;
    while (reading) {
      // Every complete "data: " event in the buffer is parsed and erased through its blank line,
      // together with any id line before it. A partial event waits for the next read. From "id:
      // 3\ndata: {...}\n\n" only {...} is parsed.
      buffer += p.receive("\n\n");
      for (std::size_t at; (at = buffer.find("data: ")) != std::string::npos;) {
        const std::size_t end = buffer.find("\n\n", at);
        if (end == std::string::npos) break;
        updates.push_back(json::parse(buffer.substr(at + 6, end - at - 6), nullptr, false));
        buffer.erase(0, end + 2);
      }
    }
  });
  // A thousand saves back to back, with no pause between them.
  constexpr int kSaves = 1000;
  for (int i = 1; i <= kSaves; ++i) save(kTrain, train_with("S" + std::to_string(i)));
  const json last = wait_for(port, [](const json& s) {
    return s.value("ok", false) && names_station(s, "S" + std::to_string(kSaves));
  });
  // Leaves the stream time to deliver the final update before reading stops. updates is only read
  // after the join, so it needs no lock.
  std::this_thread::sleep_for(300ms);
  reading = false;
  page.join();

  // Coalesced: far fewer compiles than saves, and the page saw the versions
  // rise and the saves it was shown never go back.
  EXPECT_LT(last["version"].get<int>(), kSaves / 2);
  ASSERT_FALSE(updates.empty());
  // Versions must rise strictly. The S-number shown may repeat but must never fall.
  int version = 0, save_shown = 0;
  for (const json& u : updates) {
    EXPECT_GT(u["version"].get<int>(), version);
    version = u["version"];
    // An update with no scenario is still checked for its version, but it names no station.
    if (!u["scenario"].is_object()) continue;
    for (const json& station : u["scenario"]["stations"]) {
      const std::string name = station[0];
      // Counts only names of the form S followed by a digit, S1 through S1000. Every other station
      // name is ignored.
      if (name.size() > 1 && name[0] == 'S' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::stoi(name.substr(1));
        EXPECT_GE(n, save_shown);
        save_shown = n;
      }
    }
  }
  // The last save must have reached the page, not only the polled state.
  EXPECT_EQ(save_shown, kSaves);
}

TEST_F(ServeTest, AServerStartedAgainOnItsPortGivesAReconnectingPageTheWholeScenario) {
  std::string last_id;
  int port = 0;
  {
    Serving first(dir_);
    port = first.port();
    ASSERT_NE(port, 0);
    wait_for(port, [](const json& s) { return s.value("ok", false); });
    HttpProbe p(port);
    p.send(get_request("/events", "127.0.0.1:" + std::to_string(port)));
    // Reads up to the first data line, so the id line that comes before it is already in hand.
    const std::string events = p.receive("\ndata: ");
    const std::size_t id = events.find("id: ");
    ASSERT_NE(id, std::string::npos);
    last_id = events.substr(id + 4, events.find('\n', id) - id - 4);
    // A stop asked for by the flag must end serve_until with status 0.
    first.stop();
    EXPECT_EQ(first.status(), 0);
    // The stream ends with the server.
    p.receive();
  }
  // Saved while no server runs, so the second server has to read the change itself.
  save(kTrain, train_with("AFTER"));
  Serving second(dir_, port);
  ASSERT_EQ(second.port(), port);
  HttpProbe p(port);
  // Sends the id the first server gave. The second server must still answer with a whole scenario,
  // read up to the end of its first event.
  p.send(get_request("/events", "127.0.0.1:" + std::to_string(port),
                     "Last-Event-ID: " + last_id + "\r\n"));
  const std::string events = p.receive("}\n\n");
  EXPECT_NE(events.find("\"scenario\":{"), std::string::npos) << events.substr(0, 300);
  EXPECT_NE(events.find("AFTER"), std::string::npos);
}

// The page speaks the language serve was started in, unless the browser
// asks for another that the program speaks.
TEST_F(ServeTest, ThePageSpeaksTheRunsLanguageUnlessTheBrowserAsksForAnother) {
  Serving serving(dir_, 0, *Language::named("it"));
  const std::string host = "127.0.0.1:" + std::to_string(serving.port());
  const auto page = [&](const std::string& headers) {
    HttpProbe p(serving.port());
    p.send(get_request("/", host, headers));
    return p.receive();
  };
  // With no Accept-Language the page is Italian. With fr, a language the program does not speak,
  // it stays Italian. With en-GB it is English, matched on the language part of the tag.
  EXPECT_NE(page("").find("<html lang=\"it\" data-live=\"1\">"), std::string::npos);
  EXPECT_NE(page("Accept-Language: fr\r\n").find("<html lang=\"it\""), std::string::npos);
  EXPECT_NE(page("Accept-Language: en-GB\r\n").find("<html lang=\"en\""), std::string::npos);
}

TEST_F(ServeTest, AFolderWithoutItsSourcesOrATakenPortIsRefusedWithTheReason) {
  DiskFileSystem files;
  std::ostringstream out, err;
  Environment env{files, out, err};
  // stop is already true, and no address callback is given. Only the refusal and its status of 2
  // are checked.
  const std::atomic<bool> stop{true};
  ServeOptions o;
  o.directory = (dir_ / "nothing-here").string();
  EXPECT_EQ(serve_until(o, env, stop, nullptr), 2);
  EXPECT_NE(err.str().find("holds no line source"), std::string::npos) << err.str();

  // The first server holds a port, so a second start on that port must be refused.
  Serving first(dir_);
  ASSERT_NE(first.port(), 0);
  // Clears the first refusal, so the second check cannot pass on its text.
  err.str("");
  o.directory = dir_.string();
  o.port = first.port();
  EXPECT_EQ(serve_until(o, env, stop, nullptr), 2);
  EXPECT_NE(err.str().find("the port is taken"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace sb
