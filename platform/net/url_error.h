#pragma once

// What a data task reports: the response it got, or the error that ended it. Values; any thread.

#include <string>

#include "platform/foundation/url.h"

namespace net {

// Error codes of the URL-loading client; negative, with the platform's values.
enum UrlErrorCode : int {
  kUrlErrorUnknown = -1,
  kUrlErrorBadUrl = -1000,
  kUrlErrorTimedOut = -1001,
  kUrlErrorUnsupportedUrl = -1002,
  kUrlErrorCannotFindHost = -1003,
  kUrlErrorCannotConnectToHost = -1004,
  kUrlErrorNetworkConnectionLost = -1005,
  kUrlErrorTooManyRedirects = -1007,
  kUrlErrorBadServerResponse = -1011,
  kUrlErrorCannotDecodeContentData = -1016,
  kUrlErrorDataLengthExceedsMaximum = -1103,
  kUrlErrorSecureConnectionFailed = -1200,
};

struct UrlError {
  int code;             // a UrlErrorCode
  std::string message;  // what went wrong, for people
};

struct UrlResponse {
  foundation::Url url;  // the URL that answered, after any redirects
  int statusCode = 0;   // the HTTP status; 0 for an answer that is not HTTP (a "data:" URL)
};

}  // namespace net
