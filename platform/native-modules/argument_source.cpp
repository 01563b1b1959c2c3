// Framework values as a call's arguments; JS thread.

#include "platform/native-modules/argument_source.h"

namespace framework {

// Answers false and leaves out untouched when index is past the end or the value is not a Boolean;
// readNumber and readString follow the same rule.
bool ArraySource::readBool(std::size_t index, bool& out) const {
  if (index >= args_.size() || !args_[index].isBool()) return false;
  out = args_[index].asBool();
  return true;
}

bool ArraySource::readNumber(std::size_t index, double& out) const {
  if (index >= args_.size() || !args_[index].isNumber()) return false;
  out = args_[index].asNumber();
  return true;
}

bool ArraySource::readString(std::size_t index, std::string& out) const {
  if (index >= args_.size() || !args_[index].isString()) return false;
  out = args_[index].asString();
  return true;
}

// Positions past the end count as nullish, in keeping with missing arguments reading as undefined.
bool ArraySource::isNullish(std::size_t index) const {
  return index >= args_.size() || args_[index].isUndefined() || args_[index].isNull();
}

// Never null for this source: a missing argument becomes a default Value in scratch, valid only
// while the caller's scratch lives.
const Value* ArraySource::valueAt(std::size_t index, Value& scratch) const {
  if (index < args_.size()) return &args_[index];
  scratch = Value();
  return &scratch;
}

// Past the end, a default Value is described, so a missing argument is named the same way as that
// value.
std::string ArraySource::describe(std::size_t index) const {
  return index < args_.size() ? describeForError(args_[index]) : describeForError(Value());
}

}  // namespace framework
