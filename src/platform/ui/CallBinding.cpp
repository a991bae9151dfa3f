/*
 * Runs scene-wired calls, looking up each target's operation by name at the moment of the call.
 * RunBindings passes the binding's configured argument unless an event value replaces it; a
 * binding that cannot be resolved is logged and skipped.
 */
#include "platform/ui/CallBinding.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace rt {

std::span<const EnumEntry> EnumEntries(BindingArgument) {
  // The numbers follow the enumerators' order in BindingArgument, so a new kind needs a matching
  // entry here.
  static constexpr EnumEntry entries[] = {{"None", 0}, {"Int", 1}, {"Float", 2}, {"Bool", 3}, {"String", 4}};
  return entries;
}

Value CallBinding::ConfiguredArgument() const {
  switch (argument) {
    case BindingArgument::Int: return intArgument;
    case BindingArgument::Float: return floatArgument;
    case BindingArgument::Bool: return boolArgument;
    case BindingArgument::String: return stringArgument;
    case BindingArgument::None: break;
  }
  // None ends up here and gives an empty Value.
  return {};
}

void RunBindings(const std::vector<CallBinding>& bindings, const Component& owner, std::string_view list,
                 const Value* eventArgument) {
  auto where = [&](size_t index) {
    return std::string(owner.Type().name) + " on " + owner.gameObject().Path() + ": " + std::string(list) +
           " binding " + std::to_string(index + 1);
  };
  // Index loop: an operation may append bindings to this very list.
  for (size_t i = 0; i < bindings.size(); ++i) {
    const CallBinding& b = bindings[i];
    Component* target = b.target.Get();
    if (!target) {
      LogError(where(i) + " ('" + b.operation + "') has no target (unset or destroyed)");
      continue;
    }
    const OpInfo* op = target->Type().FindOp(b.operation);
    if (!op) {
      LogError(where(i) + ": " + std::string(target->Type().name) + " on " + target->gameObject().Path() +
               " has no operation '" + b.operation + "'");
      continue;
    }
    // A drop-down's new index 2 replaces the argument of an Int binding set to 5, while a Bool
    // binding keeps its own.
    bool takesEvent = eventArgument && (b.argument == BindingArgument::None || b.argument == BindingArgument::Int);
    // Copied: the call may change the list, and with it `b`.
    std::string name = b.operation;
    op->call(*target, takesEvent ? *eventArgument : b.ConfiguredArgument(), name);
  }
}

}  // namespace rt
