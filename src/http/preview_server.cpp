#include "http/preview_server.h"

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <array>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "translation/accept_language.h"

namespace sb {

namespace {

constexpr const char* kDataPolicy = "default-src 'none'";

// A fresh nonce for the page's scripts: 128 random bits in hex.
std::string fresh_nonce() {
  static thread_local std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t v = device();
    for (int k = 0; k < 8; ++k, v >>= 4) out += kHex[v & 15];
  }
  return out;
}

// What every answer carries: nothing cached, nothing sniffed, no referrer.
void common_headers(httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("X-Frame-Options", "DENY");
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  common_headers(res);
  res.set_header("Content-Security-Policy", kDataPolicy);
  res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// The library's default lets a second server take the same port and part of
// its connections (SO_REUSEPORT; on Windows SO_REUSEADDR, which there lets
// any socket bind over another): a port another server holds is refused.
// On POSIX SO_REUSEADDR alone, so that a server started again at once gets
// its port back; Windows gives it back without asking.
void exclusive_port(socket_t sock) {
  int yes = 1;
#ifdef _WIN32
  ::setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
#else
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

std::size_t header_bytes(const httplib::Request& req) {
  std::size_t n = req.method.size() + req.target.size() + req.version.size();
  for (const auto& [name, value] : req.headers) n += name.size() + value.size() + 4;
  return n;
}

// One of the event streams, counted while it lasts.
class StreamSlot {
 public:
  explicit StreamSlot(std::atomic<std::size_t>& count) : count_(count) {}
  ~StreamSlot() { count_.fetch_sub(1); }
  StreamSlot(const StreamSlot&) = delete;
  StreamSlot& operator=(const StreamSlot&) = delete;

 private:
  std::atomic<std::size_t>& count_;
};

}  // namespace

bool is_loopback(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

bool host_allowed(std::string_view header, std::string_view host, int port) {
  // Built by appending: GCC 12's restrict check misreads ":" + text in a
  // release build.
  std::string suffix = ":";
  suffix += std::to_string(port);
  if (header.size() <= suffix.size() || header.substr(header.size() - suffix.size()) != suffix)
    return false;
  const std::string_view name = header.substr(0, header.size() - suffix.size());
  if (is_loopback(host)) return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
  const bool v6 = host.find(':') != std::string_view::npos;
  if (!v6) return name == host;
  return name.size() == host.size() + 2 && name.front() == '[' && name.back() == ']' &&
         name.substr(1, host.size()) == host;
}

class PreviewServer::Impl {
 public:
  Impl(PreviewHub& hub, const std::string& host, const Language& language)
      : hub_(hub), host_(host), language_(language) {
    // Each language a browser may ask for, read from its catalogue once.
    for (const std::string_view code : Language::codes())
      if (Language::speaks_to_people(code)) spoken_.emplace(code, *Language::named(code));
    server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server_.set_socket_options([this](socket_t sock) {
      exclusive_port(sock);
      listening_socket_ = sock;
    });
    server_.set_payload_max_length(kMaxRequestBodyBytes);
    server_.set_read_timeout(kReadTimeout);
    server_.set_keep_alive_timeout(kKeepAliveTimeout.count());
    server_.set_keep_alive_max_count(kMaxRequestsPerConnection);
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return screen(req, res) ? httplib::Server::HandlerResponse::Unhandled
                              : httplib::Server::HandlerResponse::Handled;
    });
    server_.Get("/",
                [this](const httplib::Request& req, httplib::Response& res) { page(req, res); });
    server_.Get("/scenario.json",
                [this](const httplib::Request&, httplib::Response& res) { data(res); });
    server_.Get("/events",
                [this](const httplib::Request& req, httplib::Response& res) { events(req, res); });
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) refuse(res, res.status, "refused");
    });
  }

  void stop_streams() { hub_.stop(); }

  void set_language(const Language& language) {
    const std::lock_guard<std::mutex> lock(language_mutex_);
    language_ = language;
  }

  httplib::Server server_;
  int port_ = 0;
  std::atomic<bool> running_{false};
  socket_t listening_socket_ = INVALID_SOCKET;
  std::atomic<bool> stopping_{false};

 private:
  // The checks before any route: the Host header names this server, the
  // request is a GET (or HEAD) with headers of bounded size.
  bool screen(const httplib::Request& req, httplib::Response& res) {
    if (header_bytes(req) > kMaxHeaderBytes) {
      refuse(res, 431, "request header fields too large");
      return false;
    }
    if (!host_allowed(req.get_header_value("Host"), host_, port_)) {
      refuse(res, 421, "this server answers only to its own address");
      return false;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      refuse(res, 405, "only GET");
      return false;
    }
    return true;
  }

  // The language of a page: the browser's, when the program speaks it, else
  // the server's.
  Language page_language(const httplib::Request& req) {
    if (const auto code = accepted_language(req.get_header_value("Accept-Language"))) {
      const auto it = spoken_.find(*code);
      if (it != spoken_.end()) return it->second;
    }
    const std::lock_guard<std::mutex> lock(language_mutex_);
    return language_;
  }

  void page(const httplib::Request& req, httplib::Response& res) {
    std::shared_ptr<const ViewData> d =
        hub_.read([](const PreviewState& s) { return s.scenario(); });
    static const ViewData kEmpty{};
    const std::string nonce = fresh_nonce();
    const Language language = page_language(req);
    common_headers(res);
    res.set_header("Content-Security-Policy", live_page_policy(nonce));
    res.set_header("Content-Language", language.code());
    res.set_header("Vary", "Accept-Language");
    res.set_content(live_view_page(d ? *d : kEmpty, nonce, language), "text/html; charset=utf-8");
  }

  void data(httplib::Response& res) {
    common_headers(res);
    res.set_header("Content-Security-Policy", kDataPolicy);
    res.set_content(hub_.read([](const PreviewState& s) { return s.update_json(0); }),
                    "application/json");
  }

  void events(const httplib::Request& req, httplib::Response& res);

  PreviewHub& hub_;
  std::string host_;
  std::mutex language_mutex_;
  Language language_;
  std::map<std::string, Language, std::less<>> spoken_;
  std::atomic<std::size_t> streams_{0};
};

void PreviewServer::Impl::events(const httplib::Request& req, httplib::Response& res) {
  if (streams_.fetch_add(1) >= kMaxEventStreams) {
    streams_.fetch_sub(1);
    refuse(res, 503, "too many pages follow this preview");
    return;
  }
  auto slot = std::make_shared<StreamSlot>(streams_);
  const std::string last_id = req.get_header_value("Last-Event-ID");
  std::uint64_t held = hub_.read([&](const PreviewState& s) { return s.held_scenario(last_id); });
  std::uint64_t sent = 0;
  common_headers(res);
  res.set_header("Content-Security-Policy", kDataPolicy);
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, held, sent](std::size_t, httplib::DataSink& sink) mutable {
        const std::uint64_t now = hub_.wait_newer(sent, kStreamHeartbeat);
        if (hub_.stopped()) {
          sink.done();
          return true;
        }
        if (now == sent) return sink.write(": still here\n\n", 14);
        std::string message;
        hub_.read([&](const PreviewState& s) {
          message =
              "id: " + s.event_id() + "\nevent: update\ndata: " + s.update_json(held) + "\n\n";
          held = s.scenario_version();
          sent = s.version();
          return 0;
        });
        return sink.write(message.data(), message.size());
      },
      [slot](bool) {});
}

PreviewServer::PreviewServer(PreviewHub& hub, std::string host, const Language& language)
    : impl_(std::make_unique<Impl>(hub, host, language)), host_(std::move(host)) {}

void PreviewServer::set_language(const Language& language) {
  impl_->set_language(language);
}

PreviewServer::~PreviewServer() {
  stop();
}

bool PreviewServer::bind(int port, std::string* error) {
#ifdef SIGPIPE
  // A page that goes away makes a write fail, not the process end.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::string where = host_ == "localhost" ? "127.0.0.1" : host_;
  if (port == 0) {
    port_ = impl_->server_.bind_to_any_port(where);
    if (port_ <= 0) {
      *error = "cannot listen on " + host_ + ": no free port, or not an address of this machine";
      return false;
    }
  } else if (!impl_->server_.bind_to_port(where, port)) {
    *error = "cannot listen on " + host_ + " port " + std::to_string(port) +
             ": the port is taken, or the address is not one of this machine";
    return false;
  } else {
    port_ = port;
  }
  impl_->port_ = port_;
  // The library listens with a queue of 5 connections, which a burst of
  // pages on a busy machine overflows (the rest wait a second to try
  // again): a longer queue, set by listening again on the same socket.
  if (impl_->listening_socket_ != INVALID_SOCKET)
    ::listen(impl_->listening_socket_, kListenBacklog);
  return true;
}

std::string PreviewServer::address() const {
  const bool v6 = host_.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_) + "/";
}

bool PreviewServer::run() {
  impl_->running_ = true;
  const bool listened = !impl_->stopping_ && impl_->server_.listen_after_bind();
  impl_->running_ = false;
  return listened;
}

void PreviewServer::stop() {
  impl_->stopping_ = true;
  impl_->stop_streams();
  // The library's stop does nothing before its listening loop has begun:
  // asked again until run() has returned.
  while (impl_->running_) {
    impl_->server_.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sb
