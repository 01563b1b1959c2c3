#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of the URL-loading client: routes by path, one
// thread per connection, every answer closes its connection. Its threads ("test.http") are ended
// and joined by the destructor, also while a connection stalls.

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace net::testing {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::vector<std::pair<std::string, std::string>> headers;

  // The first header of that name (any case), or empty.
  std::string header(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent with its Content-Length, unless one of the headers names a length
  // Sent chunked instead of the body: this many bytes, made up as they go.
  std::size_t streamedBytes = 0;
  // After the headers and the body, nothing more until the client hangs up or the server ends.
  bool stall = false;
};

class LocalHttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // For requests whose path (the target without its query) is `path`; others get 404.
  void route(const std::string& path, Handler handler);
  void route(const std::string& path, HttpReply reply);

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" and the path.
  std::string url(std::string_view pathAndQuery) const;

  std::vector<HttpRequest> requests() const;
  // Blocks until `count` requests in all have arrived.
  void waitForRequests(std::size_t count) const;

 private:
  void accept();
  void serve(int connection);
  bool sendAll(int connection, std::string_view bytes);
  void waitForHangUpOrEnd(int connection);

  int listener_ = -1;
  int stop_ = -1;  // an eventfd, readable once the server ends
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::map<std::string, Handler> routes_;
  std::vector<HttpRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace net::testing
