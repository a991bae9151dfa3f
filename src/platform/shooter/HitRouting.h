#pragma once
// Where a weapon hit goes after the framework has shown it: to whatever owns the struck
// object. The shooter framework knows nothing of the game; the game registers a handler per
// kind of target (animals, vehicles...), each deciding by the struck object (usually its
// tag) whether the hit is its own. Route offers every hit to every handler, in the order the
// handlers were first registered, so a hit that two handlers claim is taken by both: keep
// their tests disjoint.
//
// The routing belongs to one engine (an engine system): a kind of target registers its
// handler when its first component of that kind wakes in that engine, so the order is the
// scene's creation order and two engines share no handlers. Handlers run on the main thread,
// during the hit's frame.

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

class Collider;
class GameObject;

struct WeaponHit {
  GameObject* struck = nullptr;    // the object of the struck collider
  Collider* collider = nullptr;    // the struck collider, when known
  Vec3 point{0, 0, 0};             // where the shot struck (world, m)
  Vec3 normal{0, 0, 0};            // surface normal there (world, unit)
  float damage = 0;                // hit points the shot takes
  GameObject* shooter = nullptr;   // who fired, when known
};

class HitRouting : public System {
 public:
  // True when the handler took the hit.
  using Handler = std::function<bool(const WeaponHit&)>;

  // The routing of the engine running on this thread.
  static HitRouting& Current() { return Engine::Current().Get<HitRouting>(); }

  // Registers `handler` under `name`, replacing a handler of that name (which keeps its place).
  void Register(std::string_view name, Handler handler);
  void Unregister(std::string_view name);
  bool IsRegistered(std::string_view name) const;
  // Offers the hit to every handler; returns how many took it. A hit without a struck
  // object goes nowhere.
  int Route(const WeaponHit& hit);

  // Whether `tag` contains `part` (the hit zones' tags are tested this way: "Head", "Body").
  static bool TagHas(std::string_view tag, std::string_view part) { return tag.find(part) != std::string_view::npos; }

 private:
  std::vector<std::pair<std::string, Handler>> handlers_;
};

}  // namespace rt
