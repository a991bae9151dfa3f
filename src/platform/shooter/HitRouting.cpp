#include "platform/shooter/HitRouting.h"

namespace rt {

void HitRouting::Register(std::string_view name, Handler handler) {
  for (auto& [n, h] : handlers_) {
    if (n == name) {
      h = std::move(handler);
      return;
    }
  }
  handlers_.emplace_back(std::string(name), std::move(handler));
}

void HitRouting::Unregister(std::string_view name) {
  std::erase_if(handlers_, [&](const auto& entry) { return entry.first == name; });
}

bool HitRouting::IsRegistered(std::string_view name) const {
  for (const auto& entry : handlers_) {
    if (entry.first == name) return true;
  }
  return false;
}

int HitRouting::Route(const WeaponHit& hit) {
  if (!hit.struck) return 0;
  int taken = 0;
  // By index, on a copy of the handler: a handler may register or unregister others while it
  // runs.
  for (size_t i = 0; i < handlers_.size(); ++i) {
    Handler h = handlers_[i].second;
    if (h && h(hit)) ++taken;
  }
  return taken;
}

}  // namespace rt
