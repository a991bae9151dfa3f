#pragma once
// A hunting ground built in code: the mission controller of MissionScene with as many levels
// as a test needs, one terrain (hills, or flat) with its navigation settings, and gazelles
// copied from the bundled template. Tests configure an animal before its first frame, then
// run frames with a fixed frame time.

#include "animals/CustomAI.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavSystem.h"
#include "platform/scene/Template.h"
#include "platform/terrain/Terrain.h"
#include "support/MissionScene.h"

#include <cmath>
#include <functional>
#include <string>

namespace animaltest {

inline constexpr float kStep = 1.0f / 20;  // s per frame

struct Ground {
  rt::Vec3 corner{-30, 0, -30};
  rt::Vec3 size{60, 4, 60};
  int octaves = 3;  // 0: flat
};

class AnimalScene : public testsupport::MissionScene {
 public:
  rt::Terrain* terrain = nullptr;

  // `levelCount` levels, of which `runningLevel` (1-based) runs.
  explicit AnimalScene(int levelCount = 1, int runningLevel = 1, Ground ground = {}) {
    for (int l = 0; l < levelCount; ++l) AddLevel();
    rt::GameObject* t = engine.CreateObject("Terrain");
    t->transform().SetPosition(ground.corner);
    terrain = t->AddComponent<rt::Terrain>();
    terrain->size = ground.size;
    terrain->resolution = 33;
    terrain->featureSize = 30;
    terrain->octaves = ground.octaves;
    terrain->seed = 11;
    rt::NavMeshSettings& nav = t->AddComponent<rt::NavMeshSurface>()->settings;
    nav.agentRadius = 0.4f;
    nav.agentHeight = 1.2f;
    nav.cellSize = 0.3f;
    Build([runningLevel](game::GameManager& m) {
      m.TestMode = true;
      m.TestLevelNumber = runningLevel;
    });
  }

  // A gazelle from the bundled template at world `position`, under `parent` when given;
  // `configure` sets its fields as a scene would, before its first frame.
  game::CustomAI* Gazelle(rt::Vec3 position, rt::Transform* parent = nullptr,
                          const std::function<void(game::CustomAI&)>& configure = {}) {
    rt::GameObject* o = rt::Instantiate(rt::LoadTemplate("Gazelle"), position, rt::Identity(), parent);
    auto* ai = o->GetComponent<game::CustomAI>();
    ai->terrain = terrain;
    if (configure) configure(*ai);
    return ai;
  }
  rt::GameObject* Object(const std::string& name, rt::Vec3 position, rt::Transform* parent = nullptr) {
    rt::GameObject* o = engine.CreateObject(name, parent);
    o->transform().SetPosition(position);
    return o;
  }

  void Step(int frames = 1) { engine.RunFrames(frames, kStep); }
  void Seconds(float s) { Step(static_cast<int>(std::lround(s / kStep))); }
  static float Flat(rt::Vec3 a, rt::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

inline rt::NavMeshAgent& AgentOf(game::CustomAI& ai) { return *ai.GetComponent<rt::NavMeshAgent>(); }
inline rt::Animator& AnimatorOf(game::CustomAI& ai) { return *ai.GetComponent<rt::Animator>(); }

}  // namespace animaltest
