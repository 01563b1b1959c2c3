/*
 * Checks the shared URL-loading client end to end against a local HTTP server that the fixture
 * sets up with fixed routes. Each load goes through start, which turns the completion into a
 * future holding the data, response, error and the name of the thread the completion ran on; load
 * then waits on that future with a long bound. Parameterised tables cover plain, redirected, gzip
 * and over-cap HTTP loads and URLs answered in-process or refused. Single tests cover time-outs,
 * cookies, a closed port, repeated resumes and an ending client, and a spawned helper process
 * checks process exit with a transfer still running.
 */
#include "platform/net/url_session.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment/environment.h"
#include "platform/net/testing/local_http_server.h"

// Declared for posix_spawn below, which hands the child this process's environment.
extern char** environ;

namespace net {
namespace {

using testing::HttpReply;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// The completion hands over bytes, so expected texts are turned into byte vectors for comparison.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The gzip form of `piece` repeated `times` times and then `tail`, made piece by piece.
std::string gzipped(std::string_view piece, std::size_t times = 1, std::string_view tail = {}) {
  // Window bits of 15 + 16 make zlib write a gzip wrapper rather than a bare zlib stream, the form
  // a Content-Encoding: gzip body needs.
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_RLE);
  std::string out;
  // Each call drains deflate into a 64 KiB buffer until a pass leaves room in it; a full buffer
  // means more output may be waiting, so the loop goes round again. With Z_FINISH this runs until
  // the whole stream, trailer included, is out.
  auto feed = [&](std::string_view input, int flush) {
    char buffer[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  // Feeding the piece again and again keeps memory small while the decoded size grows; the
  // over-cap route feeds 64 KiB of zeros 1024 times.
  for (std::size_t i = 0; i < times; ++i) feed(piece, Z_NO_FLUSH);
  // Z_FINISH is sent even when tail is empty, so the stream is always closed.
  feed(tail, Z_FINISH);
  deflateEnd(&stream);
  return out;
}

std::string currentThreadName() {
  // Sixteen bytes, terminator included, is the longest thread name pthreads keeps, so
  // "net.callbacks" (13 characters) fits whole.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Something PNG-like: the client neither knows nor cares what the bytes are.
const std::string kImage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR image bytes", 29);

// One completion's arguments as received, kept for the test thread to inspect once the future is
// ready.
struct Loaded {
  std::optional<Bytes> data;
  std::optional<UrlResponse> response;
  std::optional<UrlError> error;
  std::string thread;  // where the completion ran
};

class UrlSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Bounds a failing case; no passing one comes near it except the one that shortens it.
    session().setRequestTimeout(10s);
    // The same bytes are sent with status 200 and with 404, so a case can show that the body is
    // kept whatever the status.
    server_.route("/image.png", HttpReply{200, {{"Content-Type", "image/png"}}, kImage});
    server_.route("/missing.png", HttpReply{404, {{"Content-Type", "image/png"}}, kImage});
    server_.route("/page", HttpReply{200, {{"Content-Type", "text/html"}}, "<html>no image</html>"});
    server_.route("/empty", HttpReply{200, {}, ""});
    server_.route("/redirect", HttpReply{302, {{"Location", "/image.png"}}, ""});
    // Redirects to the absolute URL of /redirect, which then redirects relatively to /image.png:
    // two hops in a row.
    server_.route("/redirect-twice", HttpReply{301, {{"Location", server_.url("/redirect")}}, ""});
    // Redirects to itself, so only the client's limit of kMaxRedirects (16) can end it.
    server_.route("/loop", HttpReply{302, {{"Location", "/loop"}}, ""});
    server_.route("/to-file", HttpReply{302, {{"Location", "file:///etc/hostname"}}, ""});
    server_.route("/to-ftp", HttpReply{302, {{"Location", "ftp://127.0.0.1/image.png"}}, ""});
    server_.route("/gzip", HttpReply{200, {{"Content-Encoding", "gzip"}}, gzipped(kImage)});
    // Announces one byte over the cap in Content-Length while the text is a single "x", so the
    // expected error can only come from the announced length.
    server_.route("/over-cap-length",
                  HttpReply{200, {{"Content-Length", std::to_string(UrlSession::kMaxBodyBytes + 1)}}, "x", 0, true});
    // Asks for a body of kMaxBodyBytes + 1 bytes through the reply's count field, with no text and
    // no headers; /at-cap-stream is the same at exactly the cap.
    server_.route("/over-cap-stream", HttpReply{200, {}, "", UrlSession::kMaxBodyBytes + 1});
    server_.route("/at-cap-stream", HttpReply{200, {}, "", UrlSession::kMaxBodyBytes});
    // The bomb is 67,108,864 / 65,536 = 1024 pieces of zeros, 67,108,864 bytes, exactly
    // kMaxBodyBytes, plus the one-byte tail.
    server_.route("/over-cap-gzip", [](const testing::HttpRequest&) {
      // Small on the wire, one byte over the cap once decoded; made once.
      static const std::string bomb =
          gzipped(std::string(64 * 1024, '\0'), UrlSession::kMaxBodyBytes / (64 * 1024), "!");
      return HttpReply{200, {{"Content-Encoding", "gzip"}}, bomb};
    });
    // Announces 1000 bytes but the text is the 7-byte "partial", so after it the client waits for
    // data that never comes.
    server_.route("/stall", HttpReply{200, {{"Content-Length", "1000"}}, "partial", 0, true});
  }

  // The environment's client, so settings made on it, such as the time-out, stay with this test's
  // environment.
  UrlSession& session() { return UrlSession::shared(); }

  std::future<Loaded> start(const std::string& text, UrlSession* client = nullptr) {
    auto url = foundation::Url::parse(text);
    EXPECT_TRUE(url) << text;
    // The promise is held in a shared_ptr because std::promise cannot be copied, and the lambda
    // capturing it must stay copyable; set_value runs on the callback thread.
    auto promise = std::make_shared<std::promise<Loaded>>();
    auto loaded = promise->get_future();
    (client != nullptr ? *client : session())
        .dataTask(*url,
                  [promise](std::optional<Bytes> data, std::optional<UrlResponse> response,
                            std::optional<UrlError> error) {
                    // Recording the thread name here lets cases check that completions run on the
                    // "net.callbacks" thread.
                    promise->set_value(Loaded{std::move(data), std::move(response), std::move(error), currentThreadName()});
                  })
        ->resume();
    return loaded;
  }

  Loaded load(const std::string& text) {
    auto loaded = start(text);
    // Only a bound for a broken client; every load here ends well before it.
    if (loaded.wait_for(120s) != std::future_status::ready) {
      ADD_FAILURE() << "no completion for " << text;
      // An empty Loaded has every optional unset, so the later assertions fail instead of waiting.
      return {};
    }
    return loaded.get();
  }

  // Declared before server_, so the server is destroyed first and the environment, with its
  // client, last.
  platform::Environment environment_;
  testing::LocalHttpServer server_;
};

// status holds the HTTP status for cases with a body and the expected UrlErrorCode otherwise;
// answeredPath is empty when no response is expected.
struct HttpCase {
  const char* name;
  std::string path;
  std::optional<std::string> body;  // with a response; nothing: an error and no data
  int status;                       // or the error code
  std::string answeredPath;         // the response's URL
};

class UrlSessionHttpTest : public UrlSessionTest, public ::testing::WithParamInterface<HttpCase> {};

TEST_P(UrlSessionHttpTest, LoadsWithTheClientsDefaults) {
  const HttpCase& c = GetParam();
  // The URL comes from the server itself, so the answered path is compared in the same absolute
  // form.
  const Loaded loaded = load(server_.url(c.path));
  EXPECT_EQ(loaded.thread, UrlSession::kCallbackQueueName);
  if (c.body) {
    ASSERT_FALSE(loaded.error) << loaded.error->message;
    ASSERT_TRUE(loaded.data);
    EXPECT_EQ(*loaded.data, bytesOf(*c.body));
    ASSERT_TRUE(loaded.response);
    EXPECT_EQ(loaded.response->statusCode, c.status);
    EXPECT_EQ(loaded.response->url.absoluteString(), server_.url(c.answeredPath));
  } else {
    EXPECT_FALSE(loaded.data);
    EXPECT_FALSE(loaded.response);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->code, c.status) << loaded.error->message;
    // Error cases also need a message for people, not only a code.
    EXPECT_FALSE(loaded.error->message.empty());
  }
}

// Trace for RedirectsFollowedToTheEnd: /redirect-twice?q=1 answers 301 to the absolute /redirect,
// which answers 302 to /image.png; the response carries the last URL, /image.png with no query,
// and status 200. UnknownPath expects the server to answer unrouted paths with 404 and "no such
// route".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlSessionHttpTest,
    ::testing::Values(HttpCase{"Image", "/image.png", kImage, 200, "/image.png"},
                      HttpCase{"ErrorStatusKeepsTheBody", "/missing.png", kImage, 404, "/missing.png"},
                      HttpCase{"Page", "/page", "<html>no image</html>", 200, "/page"},
                      HttpCase{"EmptyBodyIsDataNotNothing", "/empty", "", 200, "/empty"},
                      HttpCase{"UnknownPath", "/nowhere", "no such route", 404, "/nowhere"},
                      HttpCase{"RedirectFollowed", "/redirect", kImage, 200, "/image.png"},
                      HttpCase{"RedirectsFollowedToTheEnd", "/redirect-twice?q=1", kImage, 200, "/image.png"},
                      HttpCase{"GzipDecoded", "/gzip", kImage, 200, "/gzip"},
                      HttpCase{"RedirectLoop", "/loop", std::nullopt, kUrlErrorTooManyRedirects, ""},
                      HttpCase{"NoRedirectToFiles", "/to-file", std::nullopt, kUrlErrorUnsupportedUrl, ""},
                      HttpCase{"NoRedirectToFtp", "/to-ftp", std::nullopt, kUrlErrorUnsupportedUrl, ""},
                      HttpCase{"AnnouncedBodyOverTheCap", "/over-cap-length", std::nullopt,
                               kUrlErrorDataLengthExceedsMaximum, ""},
                      HttpCase{"StreamedBodyOverTheCap", "/over-cap-stream", std::nullopt,
                               kUrlErrorDataLengthExceedsMaximum, ""},
                      HttpCase{"DecodedBodyOverTheCap", "/over-cap-gzip", std::nullopt,
                               kUrlErrorDataLengthExceedsMaximum, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// At the cap, 67,108,864 bytes, the body is kept; /over-cap-stream, one byte longer, ends with an
// error.
TEST_F(UrlSessionTest, ABodyOfExactlyTheCapIsKept) {
  const Loaded loaded = load(server_.url("/at-cap-stream"));
  ASSERT_TRUE(loaded.data) << loaded.error->message;
  EXPECT_EQ(loaded.data->size(), UrlSession::kMaxBodyBytes);
}

TEST_F(UrlSessionTest, AServerThatStopsSendingEndsTheRequestAfterItsTimeOut) {
  // Cuts SetUp's 10 s bound so the stall ends quickly; the 7 bytes already sent are not handed
  // over.
  session().setRequestTimeout(300ms);
  const Loaded loaded = load(server_.url("/stall"));
  EXPECT_FALSE(loaded.data);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(loaded.error->code, kUrlErrorTimedOut) << loaded.error->message;
}

TEST_F(UrlSessionTest, OneStalledTransferHoldsNoOtherBack) {
  auto stalled = start(server_.url("/stall"));
  // Waits until the stalled request has reached the server, so the image load really runs
  // alongside it.
  server_.waitForRequests(1);
  const Loaded image = load(server_.url("/image.png"));
  ASSERT_TRUE(image.data);
  EXPECT_EQ(*image.data, bytesOf(kImage));
  // The stalled load is still open, its 10 s time-out not yet reached, after the image load has
  // finished.
  EXPECT_EQ(stalled.wait_for(0s), std::future_status::timeout);
}

TEST_F(UrlSessionTest, CookiesAreKeptForLaterRequests) {
  // Routed here rather than in SetUp, so only this test sets a cookie; the server lists requests
  // in arrival order.
  server_.route("/login", HttpReply{200, {{"Set-Cookie", "session=abc123; Path=/"}}, "ok"});
  ASSERT_TRUE(load(server_.url("/login")).data);
  ASSERT_TRUE(load(server_.url("/image.png")).data);
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Cookie"), "");
  // The second request carries only name=value; the Path attribute is not sent back.
  EXPECT_EQ(requests[1].header("Cookie"), "session=abc123");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_NE(requests[1].header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(UrlSessionTest, AClosedPortIsAnError) {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 in the zeroed address, so bind picks a free loopback port and getsockname
  // reads which one.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);  // bound, never listened on, now free: nothing answers there
  // A port with no listener refuses the connection, which the client reports as
  // kUrlErrorCannotConnectToHost.
  const Loaded loaded = load("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/image.png");
  EXPECT_FALSE(loaded.data);
  ASSERT_TRUE(loaded.error);
  EXPECT_EQ(loaded.error->code, kUrlErrorCannotConnectToHost) << loaded.error->message;
}

struct OtherUrlCase {
  const char* name;
  std::string text;
  std::optional<std::string> body;  // nothing: an error and no data
  int code;                         // the error code, when there is no body
};

class UrlSessionOtherUrlTest : public UrlSessionTest, public ::testing::WithParamInterface<OtherUrlCase> {};

TEST_P(UrlSessionOtherUrlTest, IsAnsweredInProcess) {
  const OtherUrlCase& c = GetParam();
  const Loaded loaded = load(c.text);
  EXPECT_EQ(loaded.thread, UrlSession::kCallbackQueueName);
  if (c.body) {
    ASSERT_TRUE(loaded.data) << loaded.error->message;
    EXPECT_EQ(*loaded.data, bytesOf(*c.body));
    ASSERT_TRUE(loaded.response);
    EXPECT_EQ(loaded.response->statusCode, 0);
    EXPECT_EQ(loaded.response->url.absoluteString(), c.text);
  } else {
    EXPECT_FALSE(loaded.data);
    EXPECT_FALSE(loaded.response);
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->code, c.code) << loaded.error->message;
  }
  // None of these cases may send a request to the local server.
  EXPECT_TRUE(server_.requests().empty());
}

// DataMalformed lacks the comma that starts the data, reported as kUrlErrorBadUrl rather than as
// unsupported; BarePath and RelativePath have no scheme at all.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlSessionOtherUrlTest,
    ::testing::Values(OtherUrlCase{"DataBase64", "data:image/png;base64,iVBORw0KGgo=", "\x89PNG\r\n\x1a\n", 0},
                      OtherUrlCase{"DataPercentEncoded", "data:,a%20b", "a b", 0},
                      OtherUrlCase{"DataMalformed", "data:image/png;base64", std::nullopt, kUrlErrorBadUrl},
                      OtherUrlCase{"Ftp", "ftp://127.0.0.1/image.png", std::nullopt, kUrlErrorUnsupportedUrl},
                      OtherUrlCase{"File", "file:///etc/hostname", std::nullopt, kUrlErrorUnsupportedUrl},
                      OtherUrlCase{"BarePath", "/tmp/image.png", std::nullopt, kUrlErrorUnsupportedUrl},
                      OtherUrlCase{"RelativePath", "image.png", std::nullopt, kUrlErrorUnsupportedUrl}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UrlSessionTest, ATaskCompletesOnceHoweverOftenItIsResumed) {
  // Atomic because the completion runs on the callback thread while the test thread reads the
  // count.
  std::atomic<int> calls{0};
  auto task = session().dataTask(*foundation::Url::parse("data:,once"), [&](auto, auto, auto) { ++calls; });
  task->resume();
  task->resume();
  // Completions run in order on one thread: once the next one has run, a second call would have too.
  load("data:,next");
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(UrlSessionTest, AClientThatEndsDropsItsRunningTransfers) {
  // A client of its own, not the shared one, so ending it leaves the environment's client alone.
  auto client = std::make_unique<UrlSession>();
  std::atomic<bool> called{false};
  client->dataTask(*foundation::Url::parse(server_.url("/stall")), [&](auto, auto, auto) { called = true; })->resume();
  server_.waitForRequests(1);
  // Made while the client lives, but resumed only after it has ended.
  auto task = client->dataTask(*foundation::Url::parse("data:,late"), [&](auto, auto, auto) { called = true; });
  // Ends the client with the stalled transfer still running, so that transfer's completion is
  // dropped.
  client.reset();
  task->resume();  // reaches a client that has ended: nothing happens
  EXPECT_FALSE(called.load());
}

// The parameter is passed to the helper as its one argument, "return" or "exit".
class UrlSessionExitTest : public ::testing::TestWithParam<const char*> {};

// A process that ends while a transfer runs ends at once and cleanly, without the completion.
TEST_P(UrlSessionExitTest, AProcessEndingWithATransferRunningEndsCleanly) {
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stderr becomes the pipe's write end, and the child's copy of the read end is
  // closed.
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  char* argv[] = {const_cast<char*>(MORVASEL_SESSION_EXIT_HELPER), const_cast<char*>(GetParam()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, MORVASEL_SESSION_EXIT_HELPER, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  std::string output;
  char buffer[512];
  // The parent has closed its own write end, so read reaches end of file once the child's copies
  // close; reading before waitpid keeps a child that writes a lot from blocking on a full pipe.
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(errors[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Needs a normal exit with status 0 and nothing on stderr; a crash or abort fails WIFEXITED.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_EQ(output, "");
}

INSTANTIATE_TEST_SUITE_P(Ways, UrlSessionExitTest, ::testing::Values("return", "exit"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace net
