#pragma once
// The small wild built in code, shared by the sight and wanderer tests and the animals'
// benchmark: a ground slab, sight cones at chosen places and yaws, round targets and box
// walls on chosen layers, and wanderers with their character movers. Each scene has its own
// engine and seeded random source; run it with Step / Seconds at a fixed frame time.

#include "animals/LineOfSight.h"
#include "animals/TurnFromSight.h"
#include "animals/WanderAI.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"

#include <cmath>
#include <string>
#include <vector>

namespace wildtest {

inline constexpr float kStep = 1.0f / 20;  // s per frame
inline constexpr int kTargetLayer = 8;
inline constexpr int kWallLayer = 9;

struct SightSettings {
  float viewRadius = 10;  // m
  float viewAngle = 90;   // degrees
  int targetMask = 1 << kTargetLayer;
  int obstacleMask = 1 << kWallLayer;
};

struct WanderSettings {
  float speed = 2;                    // m/s
  float directionChangeInterval = 1;  // s
  float maxHeadingChange = 30;        // degrees
};

class WildScene {
 public:
  rt::Engine engine;

  // Objects built inside one batch wake together once their fields are set, as a scene
  // file's objects do.
  struct Batch {
    rt::Engine& engine;
    explicit Batch(rt::Engine& e) : engine(e) { engine.BeginCreation(); }
    ~Batch() { engine.EndCreation(); }
  };

  explicit WildScene(uint64_t seed = 7) { rt::Random::InitState(seed); }

  // A static slab `size` across whose top face is at y = 0, centred on `center` (x, z).
  rt::GameObject* Ground(rt::Vec3 size = {200, 1, 200}, rt::Vec3 center = {0, 0, 0}) {
    Batch batch(engine);
    rt::GameObject* g = engine.CreateObject("Ground");
    g->transform().SetPosition({center.x, -size.y / 2, center.z});
    g->AddComponent<rt::BoxCollider>()->SetSize(size);
    return g;
  }

  // A sight cone at `position` looking along compass yaw `yawDegrees`.
  game::LineOfSight* Sensor(rt::Vec3 position, float yawDegrees = 0, SightSettings s = {},
                            const std::string& name = "Sensor") {
    Batch batch(engine);
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles({0, yawDegrees, 0});
    return Eyes(*o, s);
  }

  // A ball of `radius` (m) centred on `position`, on `layer`.
  rt::GameObject* Target(const std::string& name, rt::Vec3 position, int layer = kTargetLayer, float radius = 0.3f) {
    Batch batch(engine);
    rt::GameObject* o = engine.CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(position);
    o->AddComponent<rt::SphereCollider>()->SetRadius(radius);
    return o;
  }

  // A static box `size` across centred on `position`, on `layer`.
  rt::GameObject* Wall(const std::string& name, rt::Vec3 position, rt::Vec3 size, int layer = kWallLayer) {
    Batch batch(engine);
    rt::GameObject* o = engine.CreateObject(name);
    o->layer = layer;
    o->transform().SetPosition(position);
    o->AddComponent<rt::BoxCollider>()->SetSize(size);
    return o;
  }

  // A hare-sized wanderer whose feet are at `feet`: a 0.5 m mover, then the wanderer.
  game::WanderAI* Wanderer(rt::Vec3 feet, WanderSettings s = {}, const std::string& name = "Wanderer") {
    Batch batch(engine);
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(feet);
    auto* mover = o->AddComponent<rt::CharacterController>();
    mover->radius = 0.2f;
    mover->height = 0.5f;
    mover->center = {0, 0.25f, 0};
    mover->stepOffset = 0.1f;
    auto* w = o->AddComponent<game::WanderAI>();
    w->speed = s.speed;
    w->directionChangeInterval = s.directionChangeInterval;
    w->maxHeadingChange = s.maxHeadingChange;
    return w;
  }

  // A wanderer that also turns from what its cone sees.
  game::WanderAI* WaryWanderer(rt::Vec3 feet, WanderSettings w = {}, SightSettings s = {},
                               const std::string& name = "Wary") {
    Batch batch(engine);
    game::WanderAI* wanderer = Wanderer(feet, w, name);
    Eyes(wanderer->gameObject(), s);
    wanderer->gameObject().AddComponent<game::TurnFromSight>();
    return wanderer;
  }

  static game::LineOfSight* Eyes(rt::GameObject& o, const SightSettings& s) {
    auto* sight = o.AddComponent<game::LineOfSight>();
    sight->viewRadius = s.viewRadius;
    sight->viewAngle = s.viewAngle;
    sight->targetMask = s.targetMask;
    sight->obstacleMask = s.obstacleMask;
    return sight;
  }

  void Step(int frames = 1) { engine.RunFrames(frames, kStep); }
  void Seconds(float s) { Step(static_cast<int>(std::lround(s / kStep))); }
};

// The names of the listed targets, in list order, for readable comparisons.
inline std::vector<std::string> Names(const game::LineOfSight& sight) {
  std::vector<std::string> names;
  for (const rt::Ref<rt::Transform>& t : sight.visibleTargets) names.push_back(t ? t->Name() : "<gone>");
  return names;
}

}  // namespace wildtest
