// Tests: loopback servers that fail a client in two ways. closedLoopbackHost() names a port where
// nothing listens. SilentHttp2Server takes connections and never answers a call. It speaks
// just enough HTTP/2 for a gRPC client to count the connection as up (its own SETTINGS frame and
// the acknowledgement of the client's), then reads whatever comes and replies nothing. Stopped,
// with every connection closed, when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morv::cloud::testing {

// host:port of a loopback port that was free a moment ago: nothing listens there.
inline std::string closedLoopbackHost() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  const bool bound =
      fd >= 0 && ::bind(fd, generic, size) == 0 && ::getsockname(fd, generic, &size) == 0;
  if (fd >= 0) {
    ::close(fd);
  }
  if (!bound) {
    throw std::runtime_error("cannot find a free loopback port");
  }
  return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

class SilentHttp2Server {
 public:
  SilentHttp2Server() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (listener_ < 0 || ::bind(listener_, generic, size) != 0 ||
        ::getsockname(listener_, generic, &size) != 0 || ::listen(listener_, 16) != 0) {
      throw std::runtime_error("cannot set up a loopback listener");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SilentHttp2Server() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
  }
  SilentHttp2Server(const SilentHttp2Server&) = delete;
  SilentHttp2Server& operator=(const SilentHttp2Server&) = delete;

  // host:port, as FIRESTORE_EMULATOR_HOST takes it.
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

  // How many calls have reached the server: each begins with a HEADERS frame on a new stream.
  int callsReceived() const { return calls_; }

 private:
  static constexpr size_t kPrefaceSize = 24;  // "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n"
  static constexpr size_t kFrameHeaderSize = 9;
  static constexpr uint8_t kHeadersFrame = 0x1;

  struct Connection {
    int fd;
    std::vector<uint8_t> pending;  // bytes not yet taken apart into frames
    bool greeted = false;
  };

  void serve() {
    std::vector<Connection> connections;
    while (!stopping_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Connection& c : connections) {
        fds.push_back({c.fd, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 20) <= 0) {
        continue;
      }
      if ((fds[0].revents & POLLIN) != 0) {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
          connections.push_back({fd, {}, false});
        }
      }
      for (size_t i = connections.size(); i-- > 0;) {
        if (i + 1 >= fds.size() || fds[i + 1].revents == 0) {
          continue;
        }
        if (!take(connections[i])) {
          ::close(connections[i].fd);
          connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
    }
    for (const Connection& c : connections) {
      ::close(c.fd);
    }
  }

  // Reads what arrived; false once the peer has closed.
  bool take(Connection& c) {
    uint8_t buffer[4096];
    const ssize_t got = ::read(c.fd, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    c.pending.insert(c.pending.end(), buffer, buffer + got);
    if (!c.greeted) {
      if (c.pending.size() < kPrefaceSize) {
        return true;
      }
      c.pending.erase(c.pending.begin(), c.pending.begin() + kPrefaceSize);
      // An empty SETTINGS frame of our own, then the acknowledgement of the client's.
      const uint8_t greeting[] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 0, 0, 0};
      if (::write(c.fd, greeting, sizeof greeting) != static_cast<ssize_t>(sizeof greeting)) {
        return false;
      }
      c.greeted = true;
    }
    while (c.pending.size() >= kFrameHeaderSize) {
      const size_t length =
          (size_t{c.pending[0]} << 16) | (size_t{c.pending[1]} << 8) | size_t{c.pending[2]};
      if (c.pending.size() < kFrameHeaderSize + length) {
        break;
      }
      if (c.pending[3] == kHeadersFrame) {
        ++calls_;
      }
      c.pending.erase(c.pending.begin(),
                      c.pending.begin() + static_cast<std::ptrdiff_t>(kFrameHeaderSize + length));
    }
    return true;
  }

  int listener_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> calls_{0};
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace morv::cloud::testing
