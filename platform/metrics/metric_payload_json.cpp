/*
 * Turns metric payload JSON, parsed with nlohmann::json, into MetricPayload values. The readers
 * below each take one member and throw ParseError for a missing member or a malformed value, while
 * nlohmann throws for invalid JSON; the two public functions catch every std::exception and return
 * nullopt with its message. Sections are optional, but inside a present section every member is
 * required. Measurements are text of the form "number unit", timestamps "yyyy-MM-dd HH:mm:ss" with
 * an optional offset, and histogram buckets a list or an object keyed by index.
 */
#include "platform/metrics/metric_payload_json.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace metrics {

namespace {

using nlohmann::json;

// Its message, naming the key and the bad text, is what the callers of the public functions
// receive as the error.
class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const json& member(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw ParseError(std::string("missing \"") + key + "\"");
  return *found;
}

// An absent key means no section; a present key whose value is not an object, null included, is an
// error rather than an absent section.
const json* optionalSection(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return nullptr;
  if (!found->is_object()) throw ParseError(std::string("\"") + key + "\" is not an object");
  return &*found;
}

std::string text(const json& object, const char* key) {
  const json& value = member(object, key);
  if (!value.is_string()) throw ParseError(std::string("\"") + key + "\" is not a text");
  return value.get<std::string>();
}

// Only space and tab separate the number from its unit; other whitespace counts as part of the
// text.
bool isSpace(char c) { return c == ' ' || c == '\t'; }

// "20,000 kB" -> 20000 and "kB". Commas only group digits; the unit is everything after the
// first space ("ms per s" is one unit).
std::pair<double, std::string> numberAndUnit(const json& object, const char* key) {
  // Trace for "  20,000 kB ": trimmed to "20,000 kB", the first space follows "20,000", commas are
  // dropped to give "20000", and the unit is "kB". Commas are dropped wherever they stand, so
  // "1,2,3 s" reads as 123.
  const std::string whole = text(object, key);
  std::string_view rest(whole);
  while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
  const auto space = std::find_if(rest.begin(), rest.end(), isSpace);
  std::string number;
  std::copy_if(rest.begin(), space, std::back_inserter(number), [](char c) { return c != ','; });
  std::string_view unit(space, rest.end());
  while (!unit.empty() && isSpace(unit.front())) unit.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Rejects an empty number, trailing characters such as "12x kB", and a number with no unit, as
  // in "5".
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || unit.empty()) {
    throw ParseError("\"" + std::string(key) + "\" is not a measurement: \"" + whole + "\"");
  }
  return {value, std::string(unit)};
}

template <class U>
foundation::Measurement<U> dimensional(const json& object, const char* key) {
  auto [value, symbol] = numberAndUnit(object, key);
  // The symbol must be one U knows; an unknown symbol is an error naming it, rather than a
  // measurement in some default unit.
  auto unit = U::fromSymbol(symbol);
  if (!unit) throw ParseError("\"" + std::string(key) + "\" has an unexpected unit \"" + symbol + "\"");
  return {value, *unit};
}

Duration duration(const json& object, const char* key) { return dimensional<foundation::UnitDuration>(object, key); }

InformationStorage storage(const json& object, const char* key) {
  return dimensional<foundation::UnitInformationStorage>(object, key);
}

OtherMeasurement other(const json& object, const char* key) {
  auto [value, symbol] = numberAndUnit(object, key);
  // Any symbol is taken as it stands, since the unit has no fixed dimension.
  return {value, foundation::Unit(std::move(symbol))};
}

// The caller must keep at + count within the text; timestamp checks the length of 19 before any
// call.
int digits(std::string_view value, std::size_t at, std::size_t count) {
  int result = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (value[i] < '0' || value[i] > '9') throw ParseError("not a time: \"" + std::string(value) + "\"");
    result = result * 10 + (value[i] - '0');
  }
  return result;
}

// "+0530" -> 19800 seconds east of GMT.
std::optional<int> offsetSeconds(std::string_view offset) {
  // Accepts only a sign followed by exactly four digits, hours at most 23 and minutes at most 59.
  // "-0800" gives -28800.
  if (offset.size() != 5 || (offset[0] != '+' && offset[0] != '-')) return std::nullopt;
  for (std::size_t i = 1; i < offset.size(); ++i) {
    if (offset[i] < '0' || offset[i] > '9') return std::nullopt;
  }
  const int hours = (offset[1] - '0') * 10 + (offset[2] - '0');
  const int minutes = (offset[3] - '0') * 10 + (offset[4] - '0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  const int seconds = hours * 3600 + minutes * 60;
  return offset[0] == '-' ? -seconds : seconds;
}

// "yyyy-MM-dd HH:mm:ss", local to the offset that may follow (" +0530", " -0800"); GMT without one.
foundation::Date timestamp(const json& object, const char* key) {
  const std::string whole = text(object, key);
  std::string_view value(whole);
  const auto bad = [&] { return ParseError("\"" + std::string(key) + "\" is not a time: \"" + whole + "\""); };
  int offset = 0;
  // "2024-05-01 00:00:00 +0530" is 25 characters long: character 19 must be the space and the rest
  // the offset, and the first 19 are then checked as the time.
  if (value.size() > 19) {
    if (value[19] != ' ') throw bad();
    const auto parsed = offsetSeconds(value.substr(20));
    if (!parsed) throw bad();
    offset = *parsed;
    value = value.substr(0, 19);
  }
  if (value.size() != 19 || value[4] != '-' || value[7] != '-' || value[10] != ' ' || value[13] != ':' ||
      value[16] != ':') {
    throw bad();
  }
  using namespace std::chrono;
  const year_month_day date{year(digits(value, 0, 4)), month(static_cast<unsigned>(digits(value, 5, 2))),
                            day(static_cast<unsigned>(digits(value, 8, 2)))};
  const int hour = digits(value, 11, 2);
  const int minute = digits(value, 14, 2);
  const int second = digits(value, 17, 2);
  // date.ok() rejects days such as 2024-02-30 and month 13; the time fields are only range-checked
  // here, since digits already refused anything but digits.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) throw bad();
  // The local time less its offset is the same instant in GMT.
  const auto time = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - seconds(offset);
  return foundation::Date::fromTimeIntervalSince1970(
      static_cast<double>(duration_cast<seconds>(time.time_since_epoch()).count()));
}

HistogramBucket bucket(const json& value) {
  if (!value.is_object()) throw ParseError("a histogram bucket is not an object");
  const json& count = member(value, "bucketCount");
  // Only integer JSON numbers pass, so 3.0 is refused, and an unsigned value above the int64
  // maximum is refused so the conversion below cannot wrap.
  if (!count.is_number_integer() ||
      (count.is_number_unsigned() && count.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())) {
    throw ParseError("\"bucketCount\" is not a whole number");
  }
  return {duration(value, "bucketStart"), duration(value, "bucketEnd"), count.get<std::int64_t>()};
}

// Unsigned parsing refuses "-1", and "1a" fails the end check; "01" reads as 1.
std::size_t bucketIndex(const std::string& key) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  if (key.empty() || error != std::errc() || end != key.data() + key.size()) {
    throw ParseError("histogram bucket key \"" + key + "\" is not an index");
  }
  return index;
}

// Buckets come as a list, or as an object keyed by their index ("0", "1", ..., "10"), which is
// ordered by number rather than as text. A histogram that recorded nothing may leave them out.
Histogram histogram(const json& value) {
  Histogram result;
  auto found = value.find("histogramValue");
  // A missing histogramValue gives a histogram with no buckets rather than an error.
  if (found == value.end()) return result;
  const json& buckets = *found;
  if (buckets.is_array()) {
    for (const json& element : buckets) result.buckets.push_back(bucket(element));
  } else if (buckets.is_object()) {
    std::vector<std::pair<std::size_t, HistogramBucket>> indexed;
    for (const auto& [key, element] : buckets.items()) indexed.emplace_back(bucketIndex(key), bucket(element));
    // nlohmann keeps object keys in text order ("0", "1", "10", "2"), so the buckets are sorted by
    // parsed index to put "10" after "2".
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : indexed) result.buckets.push_back(std::move(entry.second));
  } else {
    throw ParseError("\"histogramValue\" is neither a list nor an object");
  }
  return result;
}

// Both timestamps and "appVersion" are required; every section after them is optional. The JSON
// names differ in places from the fields: "appVersion" fills latestApplicationVersion.
MetricPayload payload(const json& root) {
  if (!root.is_object()) throw ParseError("the payload is not an object");
  MetricPayload p;
  p.timeStampBegin = timestamp(root, "timeStampBegin");
  p.timeStampEnd = timestamp(root, "timeStampEnd");
  p.latestApplicationVersion = text(root, "appVersion");
  if (const json* s = optionalSection(root, "metaData")) p.metaData = MetaData{text(*s, "deviceType"), text(*s, "osVersion")};
  if (const json* s = optionalSection(root, "applicationTimeMetrics")) {
    p.applicationTimeMetrics =
        ApplicationTimeMetrics{duration(*s, "cumulativeForegroundTime"), duration(*s, "cumulativeBackgroundTime")};
  }
  if (const json* s = optionalSection(root, "cpuMetrics")) p.cpuMetrics = CpuMetrics{duration(*s, "cumulativeCPUTime")};
  if (const json* s = optionalSection(root, "gpuMetrics")) p.gpuMetrics = GpuMetrics{duration(*s, "cumulativeGPUTime")};
  if (const json* s = optionalSection(root, "animationMetrics")) {
    p.animationMetrics = AnimationMetrics{other(*s, "scrollHitchTimeRatio")};
  }
  if (const json* s = optionalSection(root, "displayMetrics")) {
    DisplayMetrics display;
    // Inside displayMetrics the luminance section is optional too, and its value is read from
    // "averageValue".
    if (const json* average = optionalSection(*s, "averagePixelLuminance")) {
      display.averagePixelLuminance = Average{other(*average, "averageValue")};
    }
    p.displayMetrics = std::move(display);
  }
  if (const json* s = optionalSection(root, "memoryMetrics")) p.memoryMetrics = MemoryMetrics{storage(*s, "peakMemoryUsage")};
  if (const json* s = optionalSection(root, "networkTransferMetrics")) {
    p.networkTransferMetrics =
        NetworkTransferMetrics{storage(*s, "cumulativeCellularDownload"), storage(*s, "cumulativeCellularUpload"),
                               storage(*s, "cumulativeWifiDownload"), storage(*s, "cumulativeWifiUpload")};
  }
  if (const json* s = optionalSection(root, "applicationResponsivenessMetrics")) {
    ApplicationResponsivenessMetrics responsiveness;
    // The JSON key "histogrammedAppHangTime" fills histogrammedApplicationHangTime.
    if (const json* hangs = optionalSection(*s, "histogrammedAppHangTime")) {
      responsiveness.histogrammedApplicationHangTime = histogram(*hangs);
    }
    p.applicationResponsivenessMetrics = std::move(responsiveness);
  }
  return p;
}

}  // namespace

std::optional<MetricPayload> payloadFromJson(std::string_view text, std::string* error) {
  try {
    // Accepts one object only; a top-level array fails payload's object check.
    return payload(json::parse(text));
  } catch (const std::exception& e) {
    // nlohmann's parse, type and range errors derive from std::exception, as does ParseError.
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// Accepts a single object as a list of one, or an array of payloads. One bad element fails the
// whole text.
std::optional<std::vector<MetricPayload>> payloadsFromJson(std::string_view text, std::string* error) {
  std::size_t index = 0;
  try {
    const json root = json::parse(text);
    std::vector<MetricPayload> payloads;
    if (!root.is_array()) {
      payloads.push_back(payload(root));
      return payloads;
    }
    for (; index < root.size(); ++index) payloads.push_back(payload(root[index]));
    return payloads;
  } catch (const std::exception& e) {
    // index is the failing element, so a failure at index 1 reads "payload 2: …". Failures at
    // index 0, including JSON syntax errors, carry no prefix, and an empty array gives an empty
    // list.
    if (error) *error = index > 0 ? "payload " + std::to_string(index + 1) + ": " + e.what() : e.what();
    return std::nullopt;
  }
}

}  // namespace metrics
