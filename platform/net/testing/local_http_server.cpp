/*
 * Serves HTTP/1.1 on a loopback port that the kernel picks. An acceptor thread waits on both the
 * listening socket and an eventfd. It starts one thread per connection, and that thread reads the
 * request head, records the request, answers through the handler for its path, then closes.
 * Routes, recorded requests and connection threads are shared under mutex_. Every blocking wait
 * also polls the eventfd, which the destructor makes readable, so all threads end and can be
 * joined.
 */
#include "platform/net/testing/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "platform/base/thread_name.h"

namespace net::testing {
namespace {

// serve drops the connection once the head grows past this without its blank line. The check runs
// before each read of up to 4096 bytes, so a head can reach this size plus one read.
constexpr std::size_t kMaxRequestHeadBytes = 64 * 1024;

// Folds ASCII letters only; header names and "content-length" are compared through it.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// Any status not listed here still gets a reason phrase, the word "Status".
std::string_view reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Parses "METHOD target HTTP/1.1\r\nName: value\r\n...\r\n\r\n".
HttpRequest parseHead(std::string_view head) {
  // The request line is split at its first two spaces. Each later line up to the first empty one
  // becomes a header. A line without a colon is skipped, and the value loses its leading spaces
  // only: "Host:  a" gives ("Host", "a").
  HttpRequest request;
  auto lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  const auto firstSpace = line.find(' ');
  const auto secondSpace = line.find(' ', firstSpace + 1);
  request.method = std::string(line.substr(0, firstSpace));
  request.target = std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
  while (lineEnd != std::string_view::npos) {
    head.remove_prefix(lineEnd + 2);
    lineEnd = head.find("\r\n");
    line = head.substr(0, lineEnd);
    if (line.empty()) break;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return request;
}

}  // namespace

// Headers are searched in the order they came, so the first of several with the same name wins.
std::string HttpRequest::header(std::string_view name) const {
  const std::string wanted = lowered(name);
  for (const auto& [key, value] : headers) {
    if (lowered(key) == wanted) return value;
  }
  return {};
}

// Port 0 makes the kernel choose a free port, and getsockname then reads back the one it chose.
// Any failed step throws before the acceptor thread exists.
LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (listener_ < 0 || stop_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept(); });
}

// The eventfd is never read, so after this one write it stays readable for every later poll in
// every thread. That ends the acceptor and each connection, whatever wait it is in.
LocalHttpServer::~LocalHttpServer() {
  const std::uint64_t one = 1;
  if (::write(stop_, &one, sizeof one) != sizeof one) std::perror("test server stop");
  acceptor_.join();
  // No connection thread starts after the acceptor has ended.
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
  ::close(stop_);
}

// A second route for the same path replaces the first, also while connections are being served.
void LocalHttpServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

// The reply is copied into the handler, and every request to the path gets that same copy.
void LocalHttpServer::route(const std::string& path, HttpReply reply) {
  route(path, [reply](const HttpRequest&) { return reply; });
}

std::string LocalHttpServer::url(std::string_view pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

// A copy, taken under the lock, so the caller can read it while more requests arrive.
std::vector<HttpRequest> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Woken by serve's notify after each recorded request; the count includes every request since the
// server started, not only new ones.
void LocalHttpServer::waitForRequests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] { return requests_.size() >= count; });
}

void LocalHttpServer::accept() {
  platform::setCurrentThreadName("test.http");
  for (;;) {
    pollfd fds[] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // A poll interrupted by a signal is retried; any other poll failure ends the acceptor.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stopping takes precedence over a pending connection.
    if (fds[1].revents != 0) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // A failed accept is skipped and the loop waits again.
    if (connection < 0) continue;
    // connections_ is appended under the lock; the destructor reads it without the lock, but only
    // after this thread has been joined.
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      platform::setCurrentThreadName("test.http");
      serve(connection);
      ::close(connection);
    });
  }
}

// MSG_NOSIGNAL turns a closed peer into an error rather than SIGPIPE. MSG_DONTWAIT together with
// the poll keeps each send from blocking, so stopping can cut a slow write short. Returns false
// when stopped or when the client is gone.
bool LocalHttpServer::sendAll(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    pollfd fds[] = {{connection, POLLOUT, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) return false;
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;  // the client has gone
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads and discards whatever the client sends. A recv of 0 (hang-up) or an error ends the wait,
// and so does stopping.
void LocalHttpServer::waitForHangUpOrEnd(int connection) {
  char scratch[4096];
  for (;;) {
    pollfd fds[] = {{connection, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if (fds[0].revents != 0 && ::recv(connection, scratch, sizeof scratch, MSG_DONTWAIT) <= 0) return;
  }
}

// Only the head is read; a request body and any bytes after the blank line are ignored.
void LocalHttpServer::serve(int connection) {
  std::string head;
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxRequestHeadBytes) return;
    pollfd fds[] = {{connection, POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    char buffer[4096];
    const ssize_t received = ::recv(connection, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received == 0) return;
    if (received < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return;
    }
    head.append(buffer, static_cast<std::size_t>(received));
  }
  HttpRequest request = parseHead(head);
  // The query is cut off for routing: "/a?b=1" looks up "/a", while the recorded request keeps the
  // whole target.
  const std::string path = request.target.substr(0, request.target.find('?'));
  // The handler is copied under the lock and called after it is released, so a handler can call
  // route() or requests() without deadlocking on mutex_. The request is recorded before the reply,
  // so waitForRequests returns even when the reply then stalls.
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (auto found = routes_.find(path); found != routes_.end()) handler = found->second;
    requests_.push_back(request);
  }
  arrived_.notify_all();
  HttpReply reply = handler ? handler(request) : HttpReply{404, {}, "no such route"};

  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reasonOf(reply.status)) + "\r\n";
  // A Content-Length header from the handler suppresses the computed one, so a reply can announce
  // more bytes than its body holds.
  bool lengthGiven = false;
  for (const auto& [name, value] : reply.headers) {
    out += name + ": " + value + "\r\n";
    lengthGiven = lengthGiven || lowered(name) == "content-length";
  }
  // Streaming switches to chunked encoding and skips the body entirely.
  if (reply.streamedBytes > 0) {
    out += "Transfer-Encoding: chunked\r\n";
  } else if (!lengthGiven) {
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  }
  out += "Connection: close\r\n\r\n";
  if (reply.streamedBytes == 0) out += reply.body;
  if (!sendAll(connection, out)) return;

  if (reply.streamedBytes > 0) {
    const std::string chunk(64 * 1024, 'z');
    char size[32];
    // Chunks are at most 64 KiB with their sizes in lowercase hex: 100000 bytes go as "10000"
    // (65536) and then "86a0" (34464), followed by the zero chunk.
    for (std::size_t left = reply.streamedBytes; left > 0;) {
      const std::size_t length = std::min(left, chunk.size());
      std::snprintf(size, sizeof size, "%zx\r\n", length);
      if (!sendAll(connection, size) || !sendAll(connection, std::string_view(chunk).substr(0, length)) ||
          !sendAll(connection, "\r\n")) {
        return;
      }
      left -= length;
    }
    if (!sendAll(connection, "0\r\n\r\n")) return;
  }
  // The stall comes after everything else, including a streamed body.
  if (reply.stall) waitForHangUpOrEnd(connection);
}

}  // namespace net::testing
