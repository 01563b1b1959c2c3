// Framework values as a call's arguments; JS thread.

#include "platform/native-modules/argument_source.h"

namespace framework {

ArgumentKind ArraySource::kind(std::size_t index) const {
  if (index >= args_.size()) return ArgumentKind::Undefined;
  const Value& value = args_[index];
  if (value.isNumber()) return ArgumentKind::Number;
  if (value.isString()) return ArgumentKind::String;
  if (value.isBool()) return ArgumentKind::Bool;
  if (value.isUndefined()) return ArgumentKind::Undefined;
  if (value.isNull()) return ArgumentKind::Null;
  return ArgumentKind::Other;
}

const Value* ArraySource::valueAt(std::size_t index, Value& scratch) const {
  if (index < args_.size()) return &args_[index];
  scratch = Value();
  return &scratch;
}

std::string ArraySource::describe(std::size_t index) const {
  return index < args_.size() ? describeForError(args_[index]) : describeForError(Value());
}

}  // namespace framework
