// Real requests to a server on this machine, written byte for byte, so that
// a test can send what no well-behaved client would (a wrong Host, a path
// with "..", a huge header) and read the answer as it came. Every read has a
// timeout: a test never hangs on a server that does not answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace sb::testing {

class HttpProbe {
 public:
  // Connected to 127.0.0.1:port, or not connected() when that failed.
  explicit HttpProbe(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5))
      : timeout_(timeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{static_cast<time_t>(timeout.count() / 1000),
               static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close();
  }
  ~HttpProbe() { close(); }
  HttpProbe(const HttpProbe&) = delete;
  HttpProbe& operator=(const HttpProbe&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes) {
    std::size_t at = 0;
    while (fd_ >= 0 && at < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return at == bytes.size();
  }
  // What comes until `enough` is in it, the connection closes, or the
  // probe's timeout has passed (however much keeps coming, as from a stream).
  std::string receive(const std::string& enough = "") {
    std::string out;
    char buffer[65536];
    const auto until = std::chrono::steady_clock::now() + timeout_;
    while (fd_ >= 0 && std::chrono::steady_clock::now() < until) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
      if (!enough.empty() && out.find(enough) != std::string::npos) break;
    }
    return out;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::chrono::milliseconds timeout_;
  int fd_ = -1;
};

// The status code of an answer ("HTTP/1.1 404 Not Found" gives 404); 0 for none.
inline int status_of(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

// A GET of `target` with `host` as its Host header, the connection closed after.
inline std::string get_request(const std::string& target, const std::string& host,
                               const std::string& more_headers = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + more_headers +
         "Connection: close\r\n\r\n";
}

}  // namespace sb::testing
