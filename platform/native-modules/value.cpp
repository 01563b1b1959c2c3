/*
 * Holds the out-of-line parts of Record and Value and writes values as JSON text. A Record keeps
 * its entries in a vector in first-set order, with linear lookups, so duplicate keys replace in
 * place and equality ignores order. toJson walks the variant recursively, writing strings with
 * JSON escapes and numbers in their shortest exact form.
 */
#include "platform/native-modules/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace framework {

Record::Record(std::initializer_list<Entry> entries) {
  // A repeated key keeps its first position but takes the later value: {{"a",1},{"b",2},{"a",3}}
  // gives a:3 then b:2.
  for (const auto& [key, value] : entries) set(key, value);
}

Record& Record::set(std::string key, Value value) {
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  return *this;
}

const Value* Record::find(std::string_view key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

bool Record::operator==(const Record& other) const {
  // Keys are unique within a record, so equal sizes plus every key found with an equal value means
  // the same key set in any order.
  if (entries_.size() != other.entries_.size()) return false;
  for (const auto& [key, value] : entries_) {
    const Value* theirs = other.find(key);
    if (!theirs || !(*theirs == value)) return false;
  }
  return true;
}

std::string_view Value::kindName() const {
  static constexpr std::string_view names[] = {"undefined", "null", "boolean", "number", "string", "array", "object"};
  // The array must follow the order of the Storage alternatives, because the variant index selects
  // the name.
  return names[storage_.index()];
}

namespace {

void appendString(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void appendNumber(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";  // as JSON.stringify does
    return;
  }
  char buffer[32];
  // 17 significant digits always read back as the same double, so this text is the fallback.
  std::snprintf(buffer, sizeof buffer, "%.17g", number);
  // Prefer the shortest text that reads back as the same double.
  for (int precision = 1; precision <= 17; ++precision) {
    char shorter[32];
    std::snprintf(shorter, sizeof shorter, "%.*g", precision, number);
    if (std::strtod(shorter, nullptr) == number) {
      out += shorter;
      return;
    }
  }
  out += buffer;
}

void append(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Undefined is written as null too, since JSON has no undefined.
        if constexpr (std::is_same_v<T, Undefined> || std::is_same_v<T, Null>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          appendNumber(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          appendString(out, v);
        } else if constexpr (std::is_same_v<T, Array>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            append(out, v[i]);
          }
          out += ']';
        } else {
          // Record entries are written in their stored key order.
          out += '{';
          bool first = true;
          for (const auto& [key, item] : v) {
            if (!first) out += ',';
            first = false;
            appendString(out, key);
            out += ':';
            append(out, item);
          }
          out += '}';
        }
      },
      value.storage());
}

}  // namespace

std::string toJson(const Value& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace framework
