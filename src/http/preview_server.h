// The live preview over HTTP: the viewer's page, the scenario's data and the
// stream of updates, and nothing else.
//
// The updates go to the pages as Server-Sent Events: the server has things
// to say and the page none to answer, which is what an event stream is for;
// it is plain HTTP, so the same checks of the Host header and the same
// limits hold for it as for the page; and the browser's EventSource
// reconnects by itself when the server goes away and comes back, sending the
// identifier of the last update it had (Last-Event-ID), from which the
// server knows whether the page holds the scenario already.
//
// Safe by default: the server listens on loopback unless told otherwise,
// answers only requests whose Host header names its own address (against
// DNS rebinding), takes no path from a URL (three fixed routes; anything
// else is 404), sends no CORS header, and gives the page a content security
// policy that runs only the page's own scripts. Every size and count it
// accepts is bounded by the constants below.
//
// The page speaks the browser's language (its Accept-Language header, read
// by accepted_language) when the program speaks it, else the server's own;
// the data and the stream are the same in every language.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "preview/preview_state.h"
#include "translation/language.h"

namespace sb {

// The bytes of a request's header fields together; beyond, 431.
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
// The bytes of a request's body; the server takes only GET, which has none.
inline constexpr std::size_t kMaxRequestBodyBytes = 1024;
// Pages that follow the event stream at once; beyond, 503.
inline constexpr std::size_t kMaxEventStreams = 32;
// Threads that answer requests: one per event stream, and some to spare so
// that the page and the data are answered while every stream is taken.
inline constexpr std::size_t kWorkerThreads = kMaxEventStreams + 8;
// Connections waiting to be accepted.
inline constexpr int kListenBacklog = 128;
// How long a connection may take to send its request, and stay idle between
// two requests, before it is closed.
inline constexpr std::chrono::seconds kReadTimeout{5};
inline constexpr std::chrono::seconds kKeepAliveTimeout{2};
// Requests on one connection before it is closed.
inline constexpr std::size_t kMaxRequestsPerConnection = 100;
// How often a quiet event stream sends a comment, so that a page that went
// away is noticed and its stream's thread freed.
inline constexpr std::chrono::milliseconds kStreamHeartbeat{2000};

// Whether a name is a loopback address.
bool is_loopback(std::string_view host);

// Whether a request's Host header names the server's own address: HOST:PORT
// for the address it listens on, and for a loopback one each of 127.0.0.1,
// localhost and [::1] with the port.
bool host_allowed(std::string_view host_header, std::string_view host, int port);

class PreviewServer {
 public:
  PreviewServer(PreviewHub& hub, std::string host, const Language& language = english());
  ~PreviewServer();
  PreviewServer(const PreviewServer&) = delete;
  PreviewServer& operator=(const PreviewServer&) = delete;

  // Binds to `port` (0: a free one); false with the reason in *error.
  bool bind(int port, std::string* error);
  int port() const { return port_; }
  // http://HOST:PORT/ (the host in brackets for IPv6).
  std::string address() const;
  // The language of the pages whose browser asks for none the program
  // speaks; safe from any thread (the language server learns its client's
  // only after the server has started).
  void set_language(const Language& language);
  // Answers requests until stop(); false when it could not listen.
  bool run();
  // Stops listening and ends every event stream; safe from any thread.
  void stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  std::string host_;
  int port_ = 0;
};

}  // namespace sb
