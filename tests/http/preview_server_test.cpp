/*
 * Runs a preview server on a free loopback port in a background thread, with the built-in scenario
 * published to its hub, and talks to it over raw HTTP connections. The fixture's SetUp binds and
 * starts the server before each test and TearDown stops and joins it, so each test gets a fresh
 * server and stream count. The tests cover which Host headers, paths and methods get which status,
 * the page's script nonce, the page language chosen from Accept-Language and the server's own
 * language, resuming the event stream by Last-Event-ID, and the cap on open streams.
 */
#include "http/preview_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "preview/preview_build.h"
#include "sources/line_source.h"
#include "sources/righe.h"
#include "sources/train_source.h"
#include "support/http_probe.h"

namespace sb {
namespace {

using testing::get_request;
using testing::HttpProbe;
using testing::status_of;

// The built-in line and train documents, under the scenario name BORGOLUCE and train 5127, with
// file names that follow that pair.
PreviewBuild builtin_build() {
  PreviewSources s{"BORGOLUCE",
                   "5127",
                   "BORGOLUCE_linea.txt",
                   "BORGOLUCE_5127-.txt",
                   document_text(dati_linea()),
                   document_text(dati_treno())};
  return build_preview(s);
}

// A server on a free port of loopback, with the built-in scenario published.
class PreviewServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Published before the server binds, so the very first request already finds a scenario.
    hub_.publish(builtin_build());
    std::string error;
    // Port 0 lets the system choose a free port; port() then reads back the one actually bound.
    ASSERT_TRUE(server_.bind(0, &error)) << error;
    port_ = server_.port();
    host_ = "127.0.0.1:" + std::to_string(port_);
    // run() blocks, so it gets its own thread; TearDown must call stop() before join(), or join()
    // would wait forever.
    running_ = std::thread([this] { server_.run(); });
  }
  void TearDown() override {
    server_.stop();
    running_.join();
  }
  // Each call opens a new connection, sends the whole request and returns everything read back.
  std::string ask(const std::string& request) {
    HttpProbe p(port_);
    p.send(request);
    return p.receive();
  }

  // Declared before server_, which is built from it, because members are constructed in
  // declaration order.
  PreviewHub hub_{"run"};
  PreviewServer server_{hub_, "127.0.0.1"};
  std::thread running_;
  int port_ = 0;
  std::string host_;
};

TEST_F(PreviewServerTest, AnswersOnlyItsPageDataAndStreamAtItsOwnAddress) {
  const std::string port = std::to_string(port_);
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {get_request("/", host_), 200},
      {get_request("/", "localhost:" + port), 200},
      {get_request("/", "[::1]:" + port), 200},
      {get_request("/scenario.json", host_), 200},
      // DNS rebinding: a name that resolves here, or another port, or none.
      {get_request("/", "attacker.example:" + port), 421},
      {get_request("/", "127.0.0.1:" + std::to_string(port_ + 1)), 421},
      {get_request("/", "127.0.0.1"), 421},
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 421},
      // No path is ever taken from the URL: no file, no listing.
      {get_request("/../../etc/passwd", host_), 404},
      {get_request("/%2e%2e/%2e%2e/etc/passwd", host_), 404},
      {get_request("/..%2f..%2fetc%2fpasswd", host_), 404},
      {get_request("/BORGOLUCE_linea.txt", host_), 404},
      {get_request("/src/", host_), 404},
      {get_request("//etc/passwd", host_), 404},
      {"POST / HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi",
       405},
  };
  for (const auto& c : cases) {
    const std::string answer = ask(c.request);
    EXPECT_EQ(status_of(answer), c.status) << c.request << "\n" << answer.substr(0, 300);
    // No answer, accepted or refused, carries any cross-origin header.
    EXPECT_EQ(answer.find("Access-Control-"), std::string::npos) << c.request;
  }
  // 400 header lines of about 72 bytes each, roughly 29,000 bytes in all, which the server refuses
  // with 431.
  std::string padded;
  for (int i = 0; i < 400; ++i)
    padded += "X-Pad-" + std::to_string(i) + ": " + std::string(60, 'p') + "\r\n";
  EXPECT_EQ(status_of(ask(get_request("/", host_, padded))), 431);
  // One header line longer than any the server reads: refused, never served.
  const std::string huge =
      ask(get_request("/", host_, "X-Huge: " + std::string(200000, 'h') + "\r\n"));
  // Only "not served" is required here; the exact refusal status is left open.
  EXPECT_NE(status_of(huge), 200) << huge.substr(0, 200);
}

TEST_F(PreviewServerTest, ThePageRunsOnlyItsOwnScriptsAndConnectsOnlyToItsServer) {
  const std::string answer = ask(get_request("/", host_));
  std::smatch m;
  // Scripts are allowed only by a nonce of 32 hex digits, and connections only back to the page's
  // own origin.
  ASSERT_TRUE(
      std::regex_search(answer, m,
                        std::regex("Content-Security-Policy: default-src 'none'; "
                                   "script-src 'nonce-([0-9a-f]{32})'; [^\r]*connect-src 'self'")))
      << answer.substr(0, 600);
  const std::string nonce = m[1];
  EXPECT_EQ(answer.find("script-src 'unsafe-inline'"), std::string::npos);
  EXPECT_NE(answer.find("<script nonce=\"" + nonce + "\">"), std::string::npos);
  EXPECT_NE(answer.find("data-live=\"1\""), std::string::npos);
  // A fresh nonce for each answer.
  EXPECT_EQ(ask(get_request("/", host_)).find(nonce), std::string::npos);
}

// The page speaks the browser's language when the program speaks it, else
// the server's; the data is the same bytes whatever the browser asks.
TEST_F(PreviewServerTest, ThePageSpeaksTheBrowsersLanguageWhenSpokenElseTheServers) {
  // Checks that the Content-Language header and the html lang attribute agree, then returns that
  // language.
  const auto language_of = [&](const std::string& headers) {
    const std::string answer = ask(get_request("/", host_, headers));
    EXPECT_EQ(status_of(answer), 200) << headers;
    std::smatch lang, header;
    EXPECT_TRUE(std::regex_search(answer, header, std::regex("Content-Language: ([^\r]*)\r")));
    EXPECT_TRUE(std::regex_search(answer, lang, std::regex("<html lang=\"([^\"]*)\" data-live")));
    EXPECT_EQ(header[1].str(), lang[1].str()) << headers;
    return lang[1].str();
  };
  // 200 copies of "fr," put "it" past the ranges the server reads, so the server's own language
  // wins.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "fr,";
  const struct {
    std::string header;
    const char* server_english;  // the page's language with an English server
    const char* server_italian;  // and with an Italian one
  } cases[] = {
      {"", "en", "it"},
      {"it-IT,it;q=0.9,en;q=0.8", "it", "it"},
      {"en-GB,en;q=0.9,it;q=0.8", "en", "en"},
      {"fr-FR,de;q=0.9", "en", "it"},
      {"*", "en", "it"},
      {"pseudo", "en", "it"},
      {"it;q=0, en;q=0.5", "en", "en"},
      {"it;q=nonsense", "en", "it"},
      {many + "it", "en", "it"},  // beyond the ranges read
  };
  // set_language switches the running server between requests. For example, "it;q=0, en;q=0.5"
  // rules Italian out and gives English on either server, while "it;q=nonsense" falls back to the
  // server's language.
  for (const bool italian_server : {false, true}) {
    server_.set_language(italian_server ? *Language::named("it") : english());
    for (const auto& c : cases) {
      const std::string headers =
          c.header.empty() ? std::string() : "Accept-Language: " + c.header + "\r\n";
      EXPECT_EQ(language_of(headers), italian_server ? c.server_italian : c.server_english)
          << c.header.substr(0, 40);
    }
  }
  // The body starts at the blank line after the headers, so comparing bodies ignores any header
  // that differs.
  const auto body = [](const std::string& answer) {
    return answer.substr(answer.find("\r\n\r\n"));
  };
  EXPECT_EQ(body(ask(get_request("/scenario.json", host_, "Accept-Language: it\r\n"))),
            body(ask(get_request("/scenario.json", host_))));
}

TEST_F(PreviewServerTest, TheStreamSendsTheScenarioOnlyToAPageThatDoesNotHoldIt) {
  HttpProbe first(port_);
  first.send(get_request("/events", host_));
  // Reads until the end of the first event. Its id "run.1.1" starts with the hub's name given in
  // the fixture.
  const std::string events = first.receive("}\n\n");
  EXPECT_EQ(status_of(events), 200);
  EXPECT_NE(events.find("text/event-stream"), std::string::npos);
  EXPECT_NE(events.find("id: run.1.1\nevent: update\ndata: {"), std::string::npos);
  EXPECT_NE(events.find("\"scenario\":{"), std::string::npos);

  HttpProbe again(port_);
  // Sending back the id just received means the page already holds that scenario, so the update
  // carries null in its place.
  again.send(get_request("/events", host_, "Last-Event-ID: run.1.1\r\n"));
  const std::string b = again.receive("}\n\n");
  EXPECT_NE(b.find("\"scenario\":null"), std::string::npos) << b.substr(0, 400);
}

TEST_F(PreviewServerTest, HundredsOfPagesGetAStreamOrARefusalAndThePageStillAnswers) {
  std::vector<std::unique_ptr<HttpProbe>> pages;
  // Opens 300 streams at once without reading them, more than the server allows.
  for (int i = 0; i < 300; ++i) {
    pages.push_back(std::make_unique<HttpProbe>(port_));
    ASSERT_TRUE(pages.back()->send(get_request("/events", host_)));
  }
  std::size_t streams = 0, refused = 0;
  for (auto& p : pages) {
    const int status = status_of(p->receive("\r\n\r\n"));
    if (status == 200) ++streams;
    if (status == 503) ++refused;
  }
  // Exactly kMaxEventStreams streams are accepted, every other request gets 503, and
  // /scenario.json is still served beside them.
  EXPECT_EQ(streams, kMaxEventStreams);
  EXPECT_EQ(refused, pages.size() - kMaxEventStreams);
  EXPECT_EQ(status_of(ask(get_request("/scenario.json", host_))), 200);

  // The pages go away mid-stream: their streams are freed at the next
  // heartbeat, and new pages are served again.
  pages.clear();
  // Dropping the probes closes their connections. The loop retries every 200 ms, up to 8 seconds,
  // until a new stream is accepted again.
  bool served = false;
  for (int i = 0; i < 40 && !served; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    HttpProbe p(port_);
    p.send(get_request("/events", host_));
    served = status_of(p.receive("\r\n\r\n")) == 200;
  }
  EXPECT_TRUE(served);
}

TEST(HostAllowed, NamesTheServersOwnAddressOnly) {
  EXPECT_TRUE(host_allowed("127.0.0.1:8080", "127.0.0.1", 8080));
  EXPECT_TRUE(host_allowed("localhost:8080", "127.0.0.1", 8080));
  EXPECT_FALSE(host_allowed("localhost:8080", "127.0.0.1", 8081));
  EXPECT_FALSE(host_allowed("localhost.attacker.example:8080", "127.0.0.1", 8080));
  EXPECT_FALSE(host_allowed(":8080", "127.0.0.1", 8080));
  EXPECT_TRUE(host_allowed("192.168.1.5:80", "192.168.1.5", 80));
  EXPECT_FALSE(host_allowed("localhost:80", "192.168.1.5", 80));
  EXPECT_TRUE(host_allowed("[fe80::1]:80", "fe80::1", 80));
}

}  // namespace
}  // namespace sb
