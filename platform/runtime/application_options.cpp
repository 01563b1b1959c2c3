/*
 * Reads the loop's options in one pass over the arguments after the program name. A recognized
 * option takes its value after '=' or from the next argument, and each value is checked as it is
 * read. The first bad value ends parsing with an error message and no options. Unrecognized
 * arguments are skipped and left for the application. Incoming items keep the order in which they
 * were given.
 */
#include "platform/runtime/application_options.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/foundation/url.h"

namespace runtime {
namespace {

constexpr std::string_view kHeadless = "--headless";
constexpr std::string_view kRunFor = "--run-for";
constexpr std::string_view kDataContainer = "--data-container";
constexpr std::string_view kOpenUrl = "--open-url";
constexpr std::string_view kContinueActivity = "--continue-activity";
constexpr std::string_view kMetricPayload = "--metric-payload";

// The whole text must parse as a number. "5s" fails because parsing stops at the 's', "inf" parses
// but is not finite, and "-1" is below zero; an empty text fails to parse.
std::optional<double> parseSeconds(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0) {
    return std::nullopt;
  }
  return value;
}

bool isUrlWithScheme(std::string_view text) {
  auto url = foundation::Url::parse(text);
  // "relative/path" is refused here for having no scheme.
  return url && !url->scheme().empty();
}

bool isWebUrl(std::string_view text) {
  auto url = foundation::Url::parse(text);
  return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

}  // namespace

ParsedApplicationOptions parseApplicationOptions(int argc, const char* const* argv) {
  ApplicationOptions options;
  auto fail = [](std::string error) { return ParsedApplicationOptions{std::nullopt, std::move(error)}; };
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // --headless is matched only in its bare form; "--headless=x" falls through to the skip below
    // as an unknown name.
    if (argument == kHeadless) {
      options.headless = true;
      continue;
    }
    std::string_view name = argument;
    std::optional<std::string_view> value;
    if (auto equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (name != kRunFor && name != kDataContainer && name != kOpenUrl && name != kContinueActivity &&
        name != kMetricPayload) {
      // An unrecognized option's following argument is not consumed; it is looked at on the next
      // pass.
      continue;
    }
    // "--name=" gives an empty value, not a missing one, so it is never replaced by the next
    // argument and the option's own check judges it.
    if (!value) {
      if (i + 1 >= argc) return fail(std::string(name) + " needs a value");
      // The next argument is taken as the value even if it starts with "--".
      value = argv[++i];
    }
    if (name == kRunFor) {
      options.runForSeconds = parseSeconds(*value);
      if (!options.runForSeconds) return fail("--run-for needs a number of seconds, not \"" + std::string(*value) + "\"");
    } else if (name == kDataContainer) {
      if (value->empty()) return fail("--data-container needs a folder");
      std::error_code error;
      // A relative folder is resolved against the working folder; lexically_normal then removes
      // "." and "..", turning "/tmp/c/../d" into "/tmp/d".
      auto folder = std::filesystem::absolute(std::filesystem::path(*value), error);
      if (error) return fail("--data-container: " + error.message());
      options.dataContainer = folder.lexically_normal();
    } else if (name == kOpenUrl) {
      if (!isUrlWithScheme(*value)) return fail("--open-url needs an absolute URL, not \"" + std::string(*value) + "\"");
      options.incoming.push_back({IncomingItem::Kind::OpenUrl, std::string(*value)});
    } else if (name == kMetricPayload) {
      if (value->empty()) return fail("--metric-payload needs a file");
      options.incoming.push_back({IncomingItem::Kind::MetricPayload, std::string(*value)});
    } else {
      if (!isWebUrl(*value)) {
        return fail("--continue-activity needs an http or https URL, not \"" + std::string(*value) + "\"");
      }
      options.incoming.push_back({IncomingItem::Kind::ContinueActivity, std::string(*value)});
    }
  }
  // On success the error is empty, so exactly one of options and error is set.
  return {std::move(options), {}};
}

}  // namespace runtime
