// session_exit_helper return|exit: starts a load that the local server never finishes, waits until
// the server has the request, then ends the process while the transfer runs: by returning from
// main (the environment ends first) or by calling exit() with the environment still up. The test
// that runs it expects status 0 and no hang. The server, held for the whole process, stalls until
// the client hangs up.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/environment/environment.h"
#include "platform/net/testing/local_http_server.h"
#include "platform/net/url_session.h"

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  const std::string_view mode = argv[1];
  static net::testing::LocalHttpServer server;  // outlives the environment in both modes
  server.route("/stall", net::testing::HttpReply{200, {{"Content-Length", "1000"}}, "partial", 0, true});
  platform::Environment environment;
  const auto url = foundation::Url::parse(server.url("/stall"));
  net::UrlSession::shared()
      .dataTask(*url, [](auto, auto, auto) { std::fputs("completion called\n", stderr); })
      ->resume();
  server.waitForRequests(1);
  if (mode == "exit") std::exit(0);
  return mode == "return" ? 0 : 64;
}
