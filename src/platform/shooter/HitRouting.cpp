#include "platform/shooter/HitRouting.h"

#include <string>
#include <utility>
#include <vector>

namespace rt {

namespace {
std::vector<std::pair<std::string, HitRouting::Handler>>& Handlers() {
  static std::vector<std::pair<std::string, HitRouting::Handler>> handlers;
  return handlers;
}
}  // namespace

void HitRouting::Register(std::string_view name, Handler handler) {
  for (auto& [n, h] : Handlers()) {
    if (n == name) {
      h = std::move(handler);
      return;
    }
  }
  Handlers().emplace_back(std::string(name), std::move(handler));
}

void HitRouting::Unregister(std::string_view name) {
  std::erase_if(Handlers(), [&](const auto& entry) { return entry.first == name; });
}

bool HitRouting::IsRegistered(std::string_view name) {
  for (const auto& entry : Handlers()) {
    if (entry.first == name) return true;
  }
  return false;
}

int HitRouting::Route(const WeaponHit& hit) {
  if (!hit.struck) return 0;
  int taken = 0;
  // By index: a handler may register or unregister others while it runs.
  auto& handlers = Handlers();
  for (size_t i = 0; i < handlers.size(); ++i) {
    Handler h = handlers[i].second;
    if (h && h(hit)) ++taken;
  }
  return taken;
}

}  // namespace rt
