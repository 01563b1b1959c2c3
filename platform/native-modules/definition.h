#pragma once

// A module's definition: the ordered list of its components, as plain data that the framework
// runs and tests inspect. DefinitionBuilder makes one fluently:
//
//   return framework::DefinitionBuilder()
//       .name("MorvaselVolume")
//       .events({"onSystemVolumeChange"})
//       .onStartObserving([self] { self->startObserving(); })
//       .onStopObserving([self] { self->stopObserving(); })
//       .function("getVolume", [self] { return self->getVolume(); })
//       .build();
//
// Function bodies' argument and result types are deduced from their signatures. An asynchronous
// function whose last parameter is a framework::Promise settles it itself; any other has the
// framework resolve its promise with what it returns. The builder runs wherever the module's
// definition() runs; the bodies run on the threads that the framework documents (runtime.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/class_name.h"
#include "platform/dispatch/executor.h"
#include "platform/native-modules/argument_source.h"
#include "platform/native-modules/conversion.h"
#include "platform/native-modules/native_view.h"
#include "platform/native-modules/promise.h"
#include "platform/native-modules/value.h"

namespace framework {

enum class ComponentKind { Name, Events, StartObserving, StopObserving, Function, AsyncFunction, View };

// Why a call's arguments were refused before the body ran.
struct ArgumentError {
  // Abandoned: the argument source refused a value that cannot cross to native code and has
  // raised its own error (the engine's TypeError, or an exception from a getter).
  enum class Kind { Count, Type, Abandoned } kind = Kind::Type;
  // Count: how many JS arguments the function takes (at least / at most) and how many it got.
  std::size_t minimum = 0;
  std::size_t maximum = 0;
  std::size_t given = 0;
  // Type: the 1-based position of the argument, and what did not convert.
  std::size_t position = 0;
  ConversionFailure failure;
};

// Where an asynchronous function runs.
struct FunctionQueue {
  enum class Kind { AsyncQueue, Main, Custom };
  Kind kind = Kind::AsyncQueue;
  std::shared_ptr<dispatch::Executor> executor;  // Custom only

  static FunctionQueue asyncQueue() { return {}; }
  static FunctionQueue main() { return {Kind::Main, nullptr}; }
  static FunctionQueue custom(std::shared_ptr<dispatch::Executor> executor) { return {Kind::Custom, std::move(executor)}; }
};

// Converts the JS arguments and runs a synchronous body; nothing when the arguments were refused.
using SyncInvoker = std::function<std::optional<Value>(const Array& args, ArgumentError& error)>;
// The same, reading the arguments where their caller holds them and writing the result in place;
// false when the arguments were refused.
using SourceSyncInvoker = std::function<bool(const ArgumentSource& args, Value& result, ArgumentError& error)>;
// Runs an asynchronous body with its converted arguments; it settles the promise, or the framework
// does with the body's result.
using BoundAsyncCall = std::function<void(Promise promise)>;
// Converts the JS arguments of an asynchronous function; nothing when they were refused.
using AsyncBinder = std::function<std::optional<BoundAsyncCall>(const Array& args, ArgumentError& error)>;
using SourceAsyncBinder = std::function<std::optional<BoundAsyncCall>(const ArgumentSource& args, ArgumentError& error)>;

struct FunctionDefinition {
  std::string name;
  bool isAsync = false;
  // The declared parameters in order; for an asynchronous function that settles its own promise,
  // the last one is of kind Promise (the framework supplies it; JS does not pass it).
  std::vector<TypeInfo> arguments;
  TypeInfo result;
  bool takesPromise = false;
  // Names for error texts ("argument 2 (size)"); position only where none is given.
  std::vector<std::string> argumentNames;
  FunctionQueue queue;
  SyncInvoker invokeSync;  // synchronous functions
  AsyncBinder bindAsync;   // asynchronous functions
  // What invokeSync and bindAsync run, for callers that hold their arguments as a source.
  SourceSyncInvoker invokeFromSource;
  SourceAsyncBinder bindFromSource;

  // How many arguments the JS side passes: the declared ones less the promise.
  std::size_t jsArgumentCount() const { return arguments.size() - (takesPromise ? 1 : 0); }
  // How many of them it must pass: trailing optional parameters may be left out.
  std::size_t requiredArgumentCount() const;
};

struct PropDefinition {
  std::string name;
  TypeInfo type;
  // Converts the value and runs the handler on the view; false (with the failure) when it does
  // not convert, and then the handler does not run.
  std::function<bool(NativeView& view, const Value& value, ConversionFailure& failure)> apply;
};

struct ViewComponent {
  enum class Kind { Events, Prop } kind = Kind::Prop;
  std::vector<std::string> events;  // Events
  PropDefinition prop;              // Prop
};

struct ViewDefinition {
  std::string name;  // the view class name
  std::vector<ViewComponent> components;
  // Creates the view with its context, its dispatchers bound to the declared view events.
  std::function<std::shared_ptr<NativeView>(ViewContext context, const std::vector<std::string>& events)> create;

  std::vector<std::string> events() const;
  std::vector<const PropDefinition*> props() const;
  const PropDefinition* findProp(std::string_view name) const;
};

struct Component {
  ComponentKind kind = ComponentKind::Name;
  std::string name;                               // Name: the module name
  std::vector<std::string> events;                // Events
  std::optional<std::string> event;               // StartObserving, StopObserving: the tied event, if any
  std::function<void()> handler;                  // StartObserving, StopObserving
  std::shared_ptr<const FunctionDefinition> function;  // Function, AsyncFunction
  std::shared_ptr<const ViewDefinition> view;          // View

  // The name that a test would list: the module name, the function or the view name, the tied
  // event of an observing handler (empty when untied), the events joined by ','.
  std::string label() const;
};

struct Definition {
  std::vector<Component> components;

  // The declared module name; empty when there is none.
  std::string name() const;
  // Every declared event, in order.
  std::vector<std::string> events() const;
  bool declaresEvent(std::string_view event) const;
  std::vector<const Component*> componentsOf(ComponentKind kind) const;
  std::vector<ComponentKind> kinds() const;
  // A synchronous or asynchronous function by name.
  const FunctionDefinition* findFunction(std::string_view name) const;
  // A view by its name; an empty name, or the module's name, gives the first view.
  const ViewDefinition* findView(std::string_view name) const;
};

// The text of a refused call: "MorvaselTabBar.fadeInOverlay: argument 2 (size) expected number,
// got string", or "... expected 3 arguments, got 2".
std::string describeArgumentError(std::string_view module, const FunctionDefinition& function,
                                  const ArgumentError& error);

namespace detail {

template <class Tuple>
struct LastIsPromise : std::false_type {};
template <class... A>
  requires(sizeof...(A) > 0)
struct LastIsPromise<std::tuple<A...>>
    : std::is_same<Declared<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>, Promise> {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Converts JS arguments [0, N) into a tuple of the declared types.
template <class... A>
bool convertArguments(const ArgumentSource& args, std::tuple<Declared<A>...>& out, ArgumentError& error) {
  constexpr std::size_t total = sizeof...(A);
  constexpr std::size_t required = [] {
    constexpr bool optional[] = {IsOptional<Declared<A>>::value..., false};
    std::size_t count = total;
    while (count > 0 && optional[count - 1]) --count;
    return count;
  }();
  const std::size_t given = args.size();
  if (given < required || given > total) {
    error.kind = ArgumentError::Kind::Count;
    error.minimum = required;
    error.maximum = total;
    error.given = given;
    return false;
  }
  bool ok = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((ok = ok && [&] {
       using T = std::tuple_element_t<I, std::tuple<Declared<A>...>>;
       const ArgumentConversion outcome = convertArgument<T>(args, I, std::get<I>(out), error.failure);
       if (outcome == ArgumentConversion::Converted) return true;
       error.kind = outcome == ArgumentConversion::Abandoned ? ArgumentError::Kind::Abandoned : ArgumentError::Kind::Type;
       error.position = I + 1;
       return false;
     }()),
     ...);
  }(std::index_sequence_for<A...>{});
  return ok;
}

template <class R>
Value resultToJs(R&& result) {
  return toJs(result);
}

template <class F, class Result, class... A>
SourceSyncInvoker makeSyncInvoker(F body, std::tuple<A...>*) {
  return [body = std::move(body)](const ArgumentSource& args, Value& result, ArgumentError& error) mutable {
    std::tuple<Declared<A>...> converted;
    if (!convertArguments<A...>(args, converted, error)) return false;
    if constexpr (std::is_void_v<Result>) {
      std::apply(body, std::move(converted));
      result = Value();
    } else {
      result = toJs(std::apply(body, std::move(converted)));
    }
    return true;
  };
}

// The body's parameters without the promise, then whether it takes one.
template <class F, class Result, class... A>
SourceAsyncBinder makeAsyncBinder(std::shared_ptr<F> body, std::tuple<A...>*, std::true_type /*takes promise*/) {
  return [body](const ArgumentSource& args, ArgumentError& error) -> std::optional<BoundAsyncCall> {
    auto converted = std::make_shared<std::tuple<Declared<A>...>>();
    if (!convertArguments<A...>(args, *converted, error)) return std::nullopt;
    return BoundAsyncCall([body, converted](Promise promise) {
      std::apply([&](auto&... values) { (*body)(std::move(values)..., std::move(promise)); }, *converted);
    });
  };
}

template <class F, class Result, class... A>
SourceAsyncBinder makeAsyncBinder(std::shared_ptr<F> body, std::tuple<A...>*, std::false_type /*returns its result*/) {
  return [body](const ArgumentSource& args, ArgumentError& error) -> std::optional<BoundAsyncCall> {
    auto converted = std::make_shared<std::tuple<Declared<A>...>>();
    if (!convertArguments<A...>(args, *converted, error)) return std::nullopt;
    return BoundAsyncCall([body, converted](Promise promise) {
      if constexpr (std::is_void_v<Result>) {
        std::apply([&](auto&... values) { (*body)(std::move(values)...); }, *converted);
        promise.resolve();
      } else {
        promise.resolve(toJs(std::apply([&](auto&... values) { return (*body)(std::move(values)...); }, *converted)));
      }
    });
  };
}

template <class Tuple>
struct DropLast;
template <class... A>
struct DropLast<std::tuple<A...>> {
  template <std::size_t... I>
  static auto pick(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I, std::tuple<A...>>...>;
  using Type = decltype(pick(std::make_index_sequence<sizeof...(A) - 1>{}));
};

template <class... A>
std::vector<TypeInfo> typeInfosOf(std::tuple<A...>*) {
  return {typeInfoOf<A>()...};
}

}  // namespace detail

// The class name of a type, without namespaces: "MorvaselPagView".
template <class T>
std::string classNameOf() {
  return platform::unqualifiedTypeName(typeid(T));
}

// Builds a view's components: its view events and its props, in declaration order.
template <class V>
class ViewBuilder {
 public:
  explicit ViewBuilder(ViewDefinition& definition) : definition_(definition) {}

  ViewBuilder& events(std::vector<std::string> names) {
    ViewComponent component;
    component.kind = ViewComponent::Kind::Events;
    component.events = std::move(names);
    definition_.components.push_back(std::move(component));
    return *this;
  }

  // A prop whose value type is the handler's second parameter: (V& view, T value).
  template <class F>
  ViewBuilder& prop(std::string name, F handler) {
    using Traits = CallableTraits<F>;
    using Arguments = typename Traits::Arguments;
    static_assert(std::tuple_size_v<Arguments> == 2, "a prop handler takes (View&, value)");
    using T = Declared<std::tuple_element_t<1, Arguments>>;
    ViewComponent component;
    component.kind = ViewComponent::Kind::Prop;
    component.prop.name = std::move(name);
    component.prop.type = typeInfoOf<T>();
    component.prop.apply = [handler = std::move(handler)](NativeView& view, const Value& value,
                                                          ConversionFailure& failure) mutable {
      T converted{};
      if (!Converter<T>::fromJs(value, converted, failure)) return false;
      handler(static_cast<V&>(view), std::move(converted));
      return true;
    };
    definition_.components.push_back(std::move(component));
    return *this;
  }

 private:
  ViewDefinition& definition_;
};

class DefinitionBuilder {
 public:
  DefinitionBuilder() = default;

  DefinitionBuilder& name(std::string moduleName);
  DefinitionBuilder& events(std::vector<std::string> names);
  // An untied handler runs when the first of the module's events gets a listener; a tied one when
  // its event gets its first listener.
  DefinitionBuilder& onStartObserving(std::function<void()> handler);
  DefinitionBuilder& onStartObserving(std::string event, std::function<void()> handler);
  DefinitionBuilder& onStopObserving(std::function<void()> handler);
  DefinitionBuilder& onStopObserving(std::string event, std::function<void()> handler);

  // A synchronous function: runs on the JS thread.
  template <class F>
  DefinitionBuilder& function(std::string functionName, F body) {
    using Traits = CallableTraits<F>;
    using Arguments = typename Traits::Arguments;
    using Result = typename Traits::Result;
    static_assert(!detail::LastIsPromise<Arguments>::value, "a synchronous function takes no promise");
    auto definition = std::make_shared<FunctionDefinition>();
    definition->name = std::move(functionName);
    definition->isAsync = false;
    definition->arguments = detail::typeInfosOf(static_cast<Arguments*>(nullptr));
    definition->result = typeInfoOf<Result>();
    definition->invokeFromSource =
        detail::makeSyncInvoker<F, Result>(std::move(body), static_cast<Arguments*>(nullptr));
    return addFunction(ComponentKind::Function, std::move(definition));
  }

  // An asynchronous function: runs on the framework's queue for asynchronous functions unless
  // runOnMainQueue() or runOn() follows.
  template <class F>
  DefinitionBuilder& asyncFunction(std::string functionName, F body) {
    using Traits = CallableTraits<F>;
    using Arguments = typename Traits::Arguments;
    using Result = typename Traits::Result;
    constexpr bool takesPromise = detail::LastIsPromise<Arguments>::value;
    auto definition = std::make_shared<FunctionDefinition>();
    definition->name = std::move(functionName);
    definition->isAsync = true;
    definition->takesPromise = takesPromise;
    definition->arguments = detail::typeInfosOf(static_cast<Arguments*>(nullptr));
    auto shared = std::make_shared<F>(std::move(body));
    if constexpr (takesPromise) {
      static_assert(std::is_void_v<Result>, "a function that settles its promise returns nothing");
      using JsArguments = typename detail::DropLast<Arguments>::Type;
      definition->result = typeInfoOf<void>();
      definition->bindFromSource =
          detail::makeAsyncBinder<F, Result>(shared, static_cast<JsArguments*>(nullptr), std::true_type{});
    } else {
      definition->result = typeInfoOf<Result>();
      definition->bindFromSource =
          detail::makeAsyncBinder<F, Result>(shared, static_cast<Arguments*>(nullptr), std::false_type{});
    }
    return addFunction(ComponentKind::AsyncFunction, std::move(definition));
  }

  // Modifiers of the function declared last.
  DefinitionBuilder& runOnMainQueue();
  DefinitionBuilder& runOn(std::shared_ptr<dispatch::Executor> executor);
  DefinitionBuilder& argumentNames(std::vector<std::string> names);

  // A view of class V, created by the framework as V(ViewContext) for each use:
  //   .view<MorvaselPagView>([](framework::ViewBuilder<MorvaselPagView>& view) {
  //     view.events({"onLoad", "onError"});
  //     view.prop("path", [](MorvaselPagView& v, std::string path) { v.loadPath(path); });
  //   })
  template <class V, class Body>
  DefinitionBuilder& view(Body describe) {
    return view<V>(classNameOf<V>(), std::move(describe));
  }
  template <class V, class Body>
  DefinitionBuilder& view(std::string viewName, Body describe) {
    static_assert(std::is_base_of_v<NativeView, V>, "a module view derives from framework::NativeView");
    auto definition = std::make_shared<ViewDefinition>();
    definition->name = std::move(viewName);
    ViewBuilder<V> builder(*definition);
    describe(builder);
    definition->create = [](ViewContext context, const std::vector<std::string>& events) -> std::shared_ptr<NativeView> {
      return makeNativeView<V>(std::move(context), events);
    };
    Component component;
    component.kind = ComponentKind::View;
    component.view = std::move(definition);
    components_.push_back(std::move(component));
    return *this;
  }

  Definition build();

 private:
  DefinitionBuilder& addFunction(ComponentKind kind, std::shared_ptr<FunctionDefinition> definition);
  FunctionDefinition& lastFunction(const char* modifier);

  std::vector<Component> components_;
  std::vector<std::shared_ptr<FunctionDefinition>> functions_;  // mutable until build()
};

}  // namespace framework
