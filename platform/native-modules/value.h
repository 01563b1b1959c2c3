#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace framework {

class Value;

// A string-keyed record: keys keep the order in which they were first set.
class Record {
 public:
  using Entry = std::pair<std::string, Value>;

  Record() = default;
  Record(std::initializer_list<Entry> entries);

  // Sets a key, replacing its value in place when the key is already there.
  Record& set(std::string key, Value value);
  const Value* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Defined below, where Value is complete (clang's library checks need the whole entry type).
  std::size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  // Records compare as maps: the same keys with equal values, whatever their order.
  bool operator==(const Record& other) const;

 private:
  std::vector<Entry> entries_;
};

using Array = std::vector<Value>;
struct Undefined {
  bool operator==(const Undefined&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

// A JavaScript value as it crosses between the JS side and native code.
// Numbers are doubles, as in JavaScript; native integers and floats widen to double.
class Value {
 public:
  using Storage = std::variant<Undefined, Null, bool, double, std::string, Array, Record>;

  Value() = default;
  Value(Undefined) {}
  Value(Null v) : storage_(v) {}
  Value(bool v) : storage_(v) {}
  Value(double v) : storage_(v) {}
  Value(float v) : storage_(static_cast<double>(v)) {}
  Value(int v) : storage_(static_cast<double>(v)) {}
  Value(std::int64_t v) : storage_(static_cast<double>(v)) {}
  Value(std::string v) : storage_(std::move(v)) {}
  Value(const char* v) : storage_(std::string(v)) {}
  Value(Array v) : storage_(std::move(v)) {}
  Value(Record v) : storage_(std::move(v)) {}

  static Value null() { return Value(Null{}); }

  bool isUndefined() const { return std::holds_alternative<Undefined>(storage_); }
  bool isNull() const { return std::holds_alternative<Null>(storage_); }
  bool isBool() const { return std::holds_alternative<bool>(storage_); }
  bool isNumber() const { return std::holds_alternative<double>(storage_); }
  bool isString() const { return std::holds_alternative<std::string>(storage_); }
  bool isArray() const { return std::holds_alternative<Array>(storage_); }
  bool isRecord() const { return std::holds_alternative<Record>(storage_); }

  // Accessors for a value of the matching kind; asking for another kind throws std::bad_variant_access.
  bool asBool() const { return std::get<bool>(storage_); }
  double asNumber() const { return std::get<double>(storage_); }
  const std::string& asString() const { return std::get<std::string>(storage_); }
  const Array& asArray() const { return std::get<Array>(storage_); }
  const Record& asRecord() const { return std::get<Record>(storage_); }

  const Storage& storage() const { return storage_; }
  bool operator==(const Value& other) const { return storage_ == other.storage_; }

  // The kind as JavaScript's typeof-like name: "undefined", "null", "boolean", "number", "string",
  // "array", "object".
  std::string_view kindName() const;

 private:
  Storage storage_;
};

// JSON text of a value (records in their key order), for logs and tests.
std::string toJson(const Value& value);

inline std::size_t Record::size() const { return entries_.size(); }
inline bool Record::empty() const { return entries_.empty(); }

}  // namespace framework
