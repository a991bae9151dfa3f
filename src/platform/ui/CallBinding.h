#pragma once
// Persistent bindings: calls wired in scene files ("when this button is clicked, call
// Menu.StartLevel(3)"). Each binding names a target component, an operation of its type by
// name and the argument to pass; bindings run in their listed order through the type
// registry, exactly as delayed calls do.
//
// A binding whose target is missing (never set, or destroyed) or whose operation the target
// type does not have logs one error line naming the widget, the binding and what is missing,
// and the bindings after it still run. An argument the operation cannot take is refused by
// the registry with its own line.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Value.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Which of the binding's argument fields is passed.
enum class BindingArgument { None, Int, Float, Bool, String };
std::span<const EnumEntry> EnumEntries(BindingArgument);

struct CallBinding {
  Ref<Component> target;    // any component; the scene names object and component type
  std::string operation;    // operation of the target's type, by name
  BindingArgument argument = BindingArgument::None;
  int intArgument = 0;
  float floatArgument = 0;
  bool boolArgument = false;
  std::string stringArgument;

  // The argument as configured.
  Value ConfiguredArgument() const;

  RT_RECORD(CallBinding) {
    RT_FIELD(target);
    RT_FIELD(operation);
    RT_FIELD(argument);
    RT_FIELD(intArgument);
    RT_FIELD(floatArgument);
    RT_FIELD(boolArgument);
    RT_FIELD(stringArgument);
  }
};

// Runs `bindings` in order. `owner` and `list` name them in error lines ("Button on
// Menu/Play", "click"). When `eventArgument` is given it replaces the argument of bindings
// whose kind is None or Int (a drop-down passes its new index); the others keep theirs.
void RunBindings(const std::vector<CallBinding>& bindings, const Component& owner, std::string_view list,
                 const Value* eventArgument = nullptr);

}  // namespace rt
