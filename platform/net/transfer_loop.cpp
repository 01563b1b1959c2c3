/*
 * Runs each http and https transfer of one loop on a single thread through a libcurl multi handle,
 * with a share handle for cookies, resolved names and TLS sessions. submit() queues work under
 * mutex_ and wakes the multi handle. run() takes the queue, starts each item, drives libcurl, and
 * passes each outcome to the callback executor. Each running transfer is a Transfer owned by
 * Engine::transfers and keyed by its easy handle, and its callbacks record activity and collect a
 * capped body. stop(), from the destructor or the exit handler, makes run() drop what is left and
 * free the handles.
 */
#include "platform/net/transfer_loop.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/thread_name.h"
#include "platform/net/data_url.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kThreadName = "net.transfers";
// Sent as the User-Agent header of every request.
constexpr const char* kUserAgent = "Morvasel";

// Live loops, so that process exit ends their threads before libcurl's TLS library, which tears
// itself down from its own exit handler, is gone. Never destroyed: exit handlers still read it.
struct LiveLoops {
  std::mutex mutex;
  std::vector<TransferLoop*> loops;
};

// Made once, under the thread-safe initialisation of a function-local static, by the first loop's
// constructor. curl_global_init therefore runs once and before any libcurl handle exists.
LiveLoops& liveLoops() {
  static LiveLoops* live = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* made = new LiveLoops;
    // Registered after libcurl's own handlers, so it runs before them.
    std::atexit([] {
      // Takes the same lock that destructors use to leave the list, so a loop is either stopped
      // here or already gone from it.
      std::lock_guard lock(liveLoops().mutex);
      for (TransferLoop* loop : liveLoops().loops) loop->stop();
    });
    return made;
  }();
  return *live;
}

// Codes not listed stay kUrlErrorUnknown. The reason is libcurl's detailed message when the error
// buffer holds one, otherwise the generic text for the code, and the URL is always appended in
// parentheses.
UrlError errorFor(CURLcode code, const char* detail, const foundation::Url& url) {
  int mapped = kUrlErrorUnknown;
  switch (code) {
    case CURLE_URL_MALFORMAT: mapped = kUrlErrorBadUrl; break;
    case CURLE_UNSUPPORTED_PROTOCOL: mapped = kUrlErrorUnsupportedUrl; break;
    case CURLE_OPERATION_TIMEDOUT: mapped = kUrlErrorTimedOut; break;
    case CURLE_COULDNT_RESOLVE_HOST: mapped = kUrlErrorCannotFindHost; break;
    case CURLE_COULDNT_CONNECT: mapped = kUrlErrorCannotConnectToHost; break;
    case CURLE_TOO_MANY_REDIRECTS: mapped = kUrlErrorTooManyRedirects; break;
    case CURLE_FILESIZE_EXCEEDED: mapped = kUrlErrorDataLengthExceedsMaximum; break;
    case CURLE_BAD_CONTENT_ENCODING: mapped = kUrlErrorCannotDecodeContentData; break;
    case CURLE_WEIRD_SERVER_REPLY: mapped = kUrlErrorBadServerResponse; break;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: mapped = kUrlErrorNetworkConnectionLost; break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE: mapped = kUrlErrorSecureConnectionFailed; break;
    default: break;
  }
  const std::string reason = detail != nullptr && *detail != '\0' ? detail : curl_easy_strerror(code);
  return UrlError{mapped, reason + " (" + url.absoluteString() + ")"};
}

}  // namespace

// One per running http(s) request. libcurl holds its address as private, header and write data, so
// it sits behind a unique_ptr and never moves while the map grows.
struct TransferLoop::Transfer {
  foundation::Url url;
  DataTaskCompletion completion;
  // Copied from the limits when the transfer starts.
  std::size_t maxBodyBytes = 0;
  // Read from requestTimeout() at the start, which is why setRequestTimeout only reaches later
  // transfers.
  std::chrono::milliseconds idleTimeout{0};
  CURL* easy = nullptr;
  std::vector<std::uint8_t> body;
  bool overCap = false;
  Clock::time_point lastActivity;  // the start, or the last bytes received
  // libcurl writes its detailed message here. It starts zeroed, so errorFor sees it as empty when
  // nothing was written.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // finish removes the handle from the multi handle before the Transfer dies, so cleanup here
  // never meets a handle still in use.
  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  static std::size_t onHeader(char*, std::size_t size, std::size_t count, void* self) {
    // Header lines count as activity, so a slow but live response is not timed out for idleness.
    static_cast<Transfer*>(self)->lastActivity = Clock::now();
    return size * count;
  }

  // Decoded bytes: the cap holds for what a compressed body expands to, not only for what is sent.
  static std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    transfer.lastActivity = Clock::now();
    // body.size() never exceeds maxBodyBytes, because bytes are only appended when they fit, so
    // the subtraction cannot wrap. With a cap of 10, 8 bytes held and 3 arriving, 3 > 2 and the
    // transfer is refused.
    if (length > transfer.maxBodyBytes - transfer.body.size()) {
      // Lets finish report the cap instead of the write error that libcurl gives for a short
      // write.
      transfer.overCap = true;
      return 0;  // ends the transfer
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);  // same type: one copy, not a loop
    transfer.body.insert(transfer.body.end(), first, first + length);
    return length;
  }
};

struct TransferLoop::Engine {
  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  // Keyed by easy handle, so done messages and idle checks find their Transfer.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
};

TransferLoop::TransferLoop(dispatch::Executor& callbacks, TransferLimits limits,
                           std::chrono::milliseconds requestTimeout)
    : callbacks_(callbacks), limits_(limits), requestTimeoutMs_(requestTimeout.count()), engine_(std::make_unique<Engine>()) {
  // Called first, so that libcurl is initialised globally before curl_multi_init.
  LiveLoops& live = liveLoops();
  engine_->multi = curl_multi_init();
  // Cookies (and resolved names and TLS sessions) are the whole client's, for as long as it lives.
  engine_->share = curl_share_init();
  curl_share_setopt(engine_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(engine_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(engine_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  {
    std::lock_guard lock(live.mutex);
    live.loops.push_back(this);
  }
  // Started last, so run() only ever sees a complete engine and a registered loop.
  thread_ = std::thread([this] { run(); });
}

TransferLoop::~TransferLoop() {
  {
    LiveLoops& live = liveLoops();
    std::lock_guard lock(live.mutex);
    // The loop leaves the registry before stopping, so from here on the exit handler cannot call
    // stop() on an object that is being destroyed.
    std::erase(live.loops, this);
  }
  stop();
}

void TransferLoop::submit(foundation::Url url, DataTaskCompletion completion) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    return;  // the completion goes with this frame, outside the lock
  }
  submitted_.emplace_back(std::move(url), std::move(completion));
  // Wakes curl_multi_poll, so run() picks up the new work without waiting out its timeout.
  curl_multi_wakeup(engine_->multi);
}

void TransferLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      stopping_ = true;
      // The thread cleans the multi handle up only after it has seen stopping_, under this lock.
      curl_multi_wakeup(engine_->multi);
    }
  }
  // Concurrent callers, such as the destructor and the exit handler, join only once; any other
  // caller blocks here until that join has finished.
  std::call_once(joined_, [this] {
    if (thread_.joinable()) thread_.join();
  });
}

void TransferLoop::run() {
  platform::setCurrentThreadName(kThreadName);
  Engine& engine = *engine_;

  // Completions always run on the callbacks_ executor, never on this thread, and receive the moved
  // data, response and error.
  auto deliver = [this](DataTaskCompletion completion, std::optional<std::vector<std::uint8_t>> data,
                        std::optional<UrlResponse> response, std::optional<UrlError> error) {
    callbacks_.async([completion = std::move(completion), data = std::move(data), response = std::move(response),
                      error = std::move(error)]() mutable {
      completion(std::move(data), std::move(response), std::move(error));
    });
  };

  auto start = [&](foundation::Url url, DataTaskCompletion completion) {
    const std::string& scheme = url.scheme();
    if (scheme == "data") {
      // Read with no cap, so that a well-formed URL that is too large gets its own error instead
      // of being called malformed. With maxBodyBytes 4, "data:,hello" yields 5 bytes, and 5 > 4
      // reports DataLengthExceedsMaximum.
      auto bytes = readDataUrl(url.absoluteString(), std::numeric_limits<std::size_t>::max());
      if (!bytes) {
        deliver(std::move(completion), {}, {}, UrlError{kUrlErrorBadUrl, "malformed data URL"});
      } else if (bytes->size() > limits_.maxBodyBytes) {
        deliver(std::move(completion), {}, {}, UrlError{kUrlErrorDataLengthExceedsMaximum, "data URL above the body cap"});
      } else {
        // Status 0, because no HTTP exchange took place.
        deliver(std::move(completion), std::move(bytes), UrlResponse{std::move(url), 0}, {});
      }
      return;
    }
    if (scheme != "http" && scheme != "https") {
      deliver(std::move(completion), {}, {},
              UrlError{kUrlErrorUnsupportedUrl, "unsupported URL (" + url.absoluteString() + ")"});
      return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->url = std::move(url);
    transfer->completion = std::move(completion);
    transfer->maxBodyBytes = limits_.maxBodyBytes;
    transfer->idleTimeout = requestTimeout();
    transfer->lastActivity = Clock::now();
    transfer->easy = curl_easy_init();
    CURL* easy = transfer->easy;
    if (easy == nullptr) {
      deliver(std::move(transfer->completion), {}, {}, UrlError{kUrlErrorUnknown, "no transfer handle"});
      return;
    }
    Transfer* self = transfer.get();
    curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
    curl_easy_setopt(easy, CURLOPT_URL, self->url.absoluteString().c_str());
    // Keeps libcurl from using signals for its timeouts, which this multi-threaded process needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so a Location cannot lead to any other protocol.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl decodes
    curl_easy_setopt(easy, CURLOPT_SHARE, engine.share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // the cookie engine on, starting from nothing
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    // The resource timeout bounds the whole transfer. The idle timeout also bounds connecting, and
    // the loop below enforces it between bytes.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.resourceTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(self->idleTimeout.count()));
    // Refuses bodies whose announced length is too large early; onBody still enforces the cap on
    // the decoded bytes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, self->errorBuffer);
    // On failure the Transfer is destroyed on return, which cleans up its easy handle.
    if (curl_multi_add_handle(engine.multi, easy) != CURLM_OK) {
      deliver(std::move(self->completion), {}, {}, UrlError{kUrlErrorUnknown, "transfer not started"});
      return;
    }
    // Ownership moves to the map only once the handle is in the multi handle, so every map entry
    // is a running transfer.
    engine.transfers.emplace(easy, std::move(transfer));
  };

  // The common end of libcurl done messages and of idle timeouts. An error passed in (the timeout)
  // takes precedence, then the cap, then libcurl's code, so a refused body reports the cap rather
  // than the write error it caused.
  auto finish = [&](CURL* easy, CURLcode code, std::optional<UrlError> ownError) {
    auto found = engine.transfers.find(easy);
    // A handle that is already finished is ignored.
    if (found == engine.transfers.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    engine.transfers.erase(found);
    curl_multi_remove_handle(engine.multi, easy);
    if (!ownError && transfer->overCap) {
      ownError = UrlError{kUrlErrorDataLengthExceedsMaximum, "body above the cap (" + transfer->url.absoluteString() + ")"};
    }
    if (!ownError && code != CURLE_OK) ownError = errorFor(code, transfer->errorBuffer, transfer->url);
    if (ownError) {
      deliver(std::move(transfer->completion), {}, {}, std::move(ownError));
      return;
    }
    // A response is delivered whatever its status. The effective URL is the one after redirects;
    // if it cannot be parsed, the requested URL is reported instead.
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    const char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    std::optional<foundation::Url> answered = effective != nullptr ? foundation::Url::parse(effective) : std::nullopt;
    deliver(std::move(transfer->completion), std::move(transfer->body),
            UrlResponse{answered ? std::move(*answered) : transfer->url, static_cast<int>(status)}, {});
  };

  for (;;) {
    std::deque<std::pair<foundation::Url, DataTaskCompletion>> arrived;
    {
      std::lock_guard lock(mutex_);
      // stopping_ is read under the lock, and the queue is taken in one swap, so starting the work
      // happens outside the lock.
      if (stopping_) break;
      arrived.swap(submitted_);
    }
    for (auto& [url, completion] : arrived) start(std::move(url), std::move(completion));

    int running = 0;
    curl_multi_perform(engine.multi, &running);
    int queued = 0;
    // Drains every done message that this perform produced.
    while (CURLMsg* message = curl_multi_info_read(engine.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result, std::nullopt);
    }

    // A request ends when no data has come for its time-out; libcurl's own speed limit counts whole
    // seconds only, so the loop keeps this time itself.
    const auto now = Clock::now();
    // Upper bound on a sleep, so an idle loop wakes at least this often. It also keeps the value
    // within the int that curl_multi_poll takes.
    auto wait = std::chrono::milliseconds(60'000);
    std::vector<CURL*> idle;
    for (const auto& [easy, transfer] : engine.transfers) {
      const auto deadline = transfer->lastActivity + transfer->idleTimeout;
      if (deadline <= now) {
        idle.push_back(easy);
      } else {
        // Rounded up, so the loop never wakes just short of a deadline. With 499.8 ms left, it
        // waits 500 ms.
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
      }
    }
    // Idle handles are collected first and finished here, because finish erases from the map that
    // the loop above walks.
    for (CURL* easy : idle) {
      const std::string text = engine.transfers.at(easy)->url.absoluteString();
      finish(easy, CURLE_OK, UrlError{kUrlErrorTimedOut, "no data for the request's time-out (" + text + ")"});
    }
    // Goes straight back to perform, without sleeping, after any timeout.
    if (!idle.empty()) continue;
    long curlWait = -1;
    curl_multi_timeout(engine.multi, &curlWait);
    // -1 means libcurl has no timer pending; otherwise the earlier of the two wins.
    if (curlWait >= 0) wait = std::min(wait, std::chrono::milliseconds(curlWait));
    // Sleeps until socket activity, a wake-up from submit or stop, or the computed wait.
    curl_multi_poll(engine.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
  }

  // Stopping: what still runs is dropped, its completion never called.
  for (auto& [easy, transfer] : engine.transfers) curl_multi_remove_handle(engine.multi, easy);
  // Destroying each Transfer cleans up its easy handle and drops its completion without calling
  // it.
  engine.transfers.clear();
  // submit and stop call curl_multi_wakeup only under mutex_ and before this thread has seen
  // stopping_, so every wake-up comes before this cleanup.
  curl_multi_cleanup(engine.multi);
  engine.multi = nullptr;
  curl_share_cleanup(engine.share);
  engine.share = nullptr;
}

}  // namespace net
