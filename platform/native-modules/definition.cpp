// Building and reading definitions; runs wherever a module's definition() runs.

#include "platform/native-modules/definition.h"



namespace framework {

// Starts from the JS argument count, which excludes a trailing promise, and drops only trailing
// optional parameters. For example, (int64, optional, Outer) requires 3, while (int64, optional,
// optional) requires 1.
std::size_t FunctionDefinition::requiredArgumentCount() const {
  std::size_t count = jsArgumentCount();
  while (count > 0 && arguments[count - 1].kind == TypeKind::Optional) --count;
  return count;
}

// Concatenates every Events component in declaration order, keeping duplicates.
std::vector<std::string> ViewDefinition::events() const {
  std::vector<std::string> all;
  for (const auto& component : components) {
    if (component.kind == ViewComponent::Kind::Events) all.insert(all.end(), component.events.begin(), component.events.end());
  }
  return all;
}

std::vector<const PropDefinition*> ViewDefinition::props() const {
  // The pointers point into components and stay valid only while this definition and that vector
  // are unchanged.
  std::vector<const PropDefinition*> all;
  for (const auto& component : components) {
    if (component.kind == ViewComponent::Kind::Prop) all.push_back(&component.prop);
  }
  return all;
}

// If a prop name is declared twice, the first declaration wins.
const PropDefinition* ViewDefinition::findProp(std::string_view name) const {
  for (const auto& component : components) {
    if (component.kind == ViewComponent::Kind::Prop && component.prop.name == name) return &component.prop;
  }
  return nullptr;
}

std::string Component::label() const {
  switch (kind) {
    case ComponentKind::Name: return name;
    case ComponentKind::Events: {
      std::string joined;
      // Joined by commas without spaces: {"a","b"} gives "a,b".
      for (const auto& item : events) joined += (joined.empty() ? "" : ",") + item;
      return joined;
    }
    case ComponentKind::StartObserving:
    case ComponentKind::StopObserving: return event.value_or("");
    case ComponentKind::Function:
    // An empty label for a function or view component that holds no definition.
    case ComponentKind::AsyncFunction: return function ? function->name : "";
    case ComponentKind::View: return view ? view->name : "";
  }
  // Reached only for a kind outside the listed cases.
  return {};
}

// The first Name component wins if the builder was given more than one.
std::string Definition::name() const {
  for (const auto& component : components) {
    if (component.kind == ComponentKind::Name) return component.name;
  }
  return {};
}

std::vector<std::string> Definition::events() const {
  std::vector<std::string> all;
  for (const auto& component : components) {
    if (component.kind == ComponentKind::Events) all.insert(all.end(), component.events.begin(), component.events.end());
  }
  return all;
}

bool Definition::declaresEvent(std::string_view event) const {
  for (const auto& component : components) {
    if (component.kind != ComponentKind::Events) continue;
    for (const auto& item : component.events) {
      if (item == event) return true;
    }
  }
  return false;
}

std::vector<const Component*> Definition::componentsOf(ComponentKind kind) const {
  std::vector<const Component*> found;
  for (const auto& component : components) {
    if (component.kind == kind) found.push_back(&component);
  }
  return found;
}

std::vector<ComponentKind> Definition::kinds() const {
  std::vector<ComponentKind> all;
  all.reserve(components.size());
  for (const auto& component : components) all.push_back(component.kind);
  return all;
}

// Only function components that hold a definition are matched. The first one with the name wins,
// so a repeated name resolves to the earlier declaration.
const FunctionDefinition* Definition::findFunction(std::string_view name) const {
  for (const auto& component : components) {
    if ((component.kind == ComponentKind::Function || component.kind == ComponentKind::AsyncFunction) &&
        component.function && component.function->name == name) {
      return component.function.get();
    }
  }
  return nullptr;
}

// An exact name match anywhere in the list wins; the first view is only a fallback. With views "A"
// and "B": "B" gives B, "" gives A, and any other name that is not the module's name gives
// nullptr.
const ViewDefinition* Definition::findView(std::string_view name) const {
  const ViewDefinition* first = nullptr;
  for (const auto& component : components) {
    if (component.kind != ComponentKind::View || !component.view) continue;
    if (component.view->name == name) return component.view.get();
    if (!first) first = component.view.get();
  }
  if (name.empty() || name == this->name()) return first;
  return nullptr;
}

// A Count error reads "M.f: expected 2 arguments, got 1", or "expected 1 to 3 arguments" for a
// range. Every other kind takes the argument form, for example "M.f: argument 3 (outer) field
// items[1].count expected integer, got number 1.25".
std::string describeArgumentError(std::string_view module, const FunctionDefinition& function,
                                  const ArgumentError& error) {
  std::string text = std::string(module) + "." + function.name + ": ";
  if (error.kind == ArgumentError::Kind::Count) {
    const auto plural = [](std::size_t n) { return n == 1 ? " argument" : " arguments"; };
    if (error.minimum == error.maximum) {
      text += "expected " + std::to_string(error.maximum) + plural(error.maximum);
    } else {
      text += "expected " + std::to_string(error.minimum) + " to " + std::to_string(error.maximum) + " arguments";
    }
    return text + ", got " + std::to_string(error.given);
  }
  text += "argument " + std::to_string(error.position);
  // The position is 1-based, so a name is added only when argumentNames has a non-empty entry at
  // index position - 1.
  if (error.position >= 1 && error.position <= function.argumentNames.size() &&
      !function.argumentNames[error.position - 1].empty()) {
    text += " (" + function.argumentNames[error.position - 1] + ")";
  }
  if (!error.failure.path.empty()) text += " field " + error.failure.path;
  return text + " expected " + error.failure.expected + ", got " + error.failure.got;
}


// Each call appends a Name component; name() on the built definition reads only the first one.
DefinitionBuilder& DefinitionBuilder::name(std::string moduleName) {
  Component component;
  component.kind = ComponentKind::Name;
  component.name = std::move(moduleName);
  components_.push_back(std::move(component));
  return *this;
}

DefinitionBuilder& DefinitionBuilder::events(std::vector<std::string> names) {
  Component component;
  component.kind = ComponentKind::Events;
  component.events = std::move(names);
  components_.push_back(std::move(component));
  return *this;
}

namespace {
// Shared by the four observing overloads. Untied handlers carry no event, so their label is empty.
Component observing(ComponentKind kind, std::optional<std::string> event, std::function<void()> handler) {
  Component component;
  component.kind = kind;
  component.event = std::move(event);
  component.handler = std::move(handler);
  return component;
}
}  // namespace

DefinitionBuilder& DefinitionBuilder::onStartObserving(std::function<void()> handler) {
  components_.push_back(observing(ComponentKind::StartObserving, std::nullopt, std::move(handler)));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::onStartObserving(std::string event, std::function<void()> handler) {
  components_.push_back(observing(ComponentKind::StartObserving, std::move(event), std::move(handler)));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::onStopObserving(std::function<void()> handler) {
  components_.push_back(observing(ComponentKind::StopObserving, std::nullopt, std::move(handler)));
  return *this;
}
DefinitionBuilder& DefinitionBuilder::onStopObserving(std::string event, std::function<void()> handler) {
  components_.push_back(observing(ComponentKind::StopObserving, std::move(event), std::move(handler)));
  return *this;
}

// Derives the Array forms from the source forms. The component and functions_ share the same
// definition object, so later modifiers that edit it through functions_ also change what the
// component holds.
DefinitionBuilder& DefinitionBuilder::addFunction(ComponentKind kind, std::shared_ptr<FunctionDefinition> definition) {
  // The list forms run the source forms over an ArraySource, so both convert alike.
  if (definition->invokeFromSource) {
    definition->invokeSync = [invoke = definition->invokeFromSource](const Array& args,
                                                                     ArgumentError& error) -> std::optional<Value> {
      Value result;
      if (!invoke(ArraySource(args), result, error)) return std::nullopt;
      return result;
    };
  }
  if (definition->bindFromSource) {
    definition->bindAsync = [bind = definition->bindFromSource](const Array& args, ArgumentError& error) {
      return bind(ArraySource(args), error);
    };
  }
  Component component;
  component.kind = kind;
  component.function = definition;
  components_.push_back(std::move(component));
  functions_.push_back(std::move(definition));
  return *this;
}

// Modifiers apply only when the most recently appended component is a function; a name, events,
// observing or view call in between makes them throw. functions_.back() is that same function,
// because addFunction appends to both lists together.
FunctionDefinition& DefinitionBuilder::lastFunction(const char* modifier) {
  if (components_.empty() || (components_.back().kind != ComponentKind::Function &&
                              components_.back().kind != ComponentKind::AsyncFunction)) {
    throw std::logic_error(std::string("DefinitionBuilder::") + modifier + " must follow a function");
  }
  return *functions_.back();
}

DefinitionBuilder& DefinitionBuilder::runOnMainQueue() {
  FunctionDefinition& function = lastFunction("runOnMainQueue");
  // A synchronous function has no queue to choose, so asking for one throws.
  if (!function.isAsync) throw std::logic_error("runOnMainQueue applies to an asynchronous function");
  function.queue = FunctionQueue::main();
  return *this;
}

DefinitionBuilder& DefinitionBuilder::runOn(std::shared_ptr<dispatch::Executor> executor) {
  FunctionDefinition& function = lastFunction("runOn");
  if (!function.isAsync) throw std::logic_error("runOn applies to an asynchronous function");
  function.queue = FunctionQueue::custom(std::move(executor));
  return *this;
}

DefinitionBuilder& DefinitionBuilder::argumentNames(std::vector<std::string> names) {
  // Names are matched by position: the first name labels argument 1. Names beyond the argument
  // count are never used in error texts.
  lastFunction("argumentNames").argumentNames = std::move(names);
  return *this;
}

Definition DefinitionBuilder::build() {
  // Drops the builder's mutable handles to the function definitions before handing the components
  // to the Definition.
  functions_.clear();
  return Definition{std::move(components_)};
}

}  // namespace framework
