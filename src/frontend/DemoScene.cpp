// Components of the bundled demo scenes (assets/scenes/Demo.json, DemoEnd.json): a director
// that lights beacons copied from a template and then loads the next scene asynchronously,
// and the beacon itself. Together with the demo's heartbeat and walker they show a scene
// file at work: fields, references, templates with overrides, survivors and a scene change.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Template.h"

#include <cstdio>
#include <string>

namespace frontend {

namespace {

class DemoBeacon : public rt::Behaviour {
  RT_COMPONENT(DemoBeacon, rt::Behaviour)
 public:
  std::string label = "beacon";
  rt::Color colour;

  void Start() override {
    rt::Vec3 p = transform().Position();
    char line[160];
    std::snprintf(line, sizeof line, "%s lit at (%.1f, %.1f, %.1f), colour (%.2f, %.2f, %.2f)", label.c_str(), p.x, p.y,
                  p.z, colour.r, colour.g, colour.b);
    rt::Log(line);
  }
};

RT_REGISTER(DemoBeacon) {
  RT_FIELD(label);
  RT_FIELD(colour);
}

class DemoDirector : public rt::Behaviour {
  RT_COMPONENT(DemoDirector, rt::Behaviour)
 public:
  rt::Asset<rt::Template> beacon;
  int beacons = 3;
  float every = 1;  // seconds between beacons (game time)
  rt::Vec3 step{2, 0, 0};  // offset between beacons (m)
  rt::Ref<rt::GameObject> anchor;  // where the first beacon goes
  std::string nextScene;
  bool survives = false;  // keep the director across the scene change

  void Awake() override {
    if (survives) rt::Engine::Current().DontDestroyOnLoad(gameObject());
  }
  void Start() override { StartSequence("Direct", Direct()); }

  rt::Sequence Direct() {
    rt::Vec3 at = anchor ? anchor->transform().Position() : transform().Position();
    for (int i = 0; i < beacons; ++i) {
      co_await rt::WaitSeconds(every);
      rt::GameObject* b = rt::Instantiate(beacon, at, rt::Identity());
      if (!b) co_return;
      b->GetComponent<DemoBeacon>()->label = "beacon " + std::to_string(i + 1);
      at += step;
    }
    if (nextScene.empty()) co_return;
    co_await rt::WaitSeconds(every);
    auto load = rt::SceneManager::Current().LoadSceneAsync(nextScene);
    while (!load->IsDone()) {
      char line[64];
      std::snprintf(line, sizeof line, "loading %s: %3.0f%%", nextScene.c_str(), load->Progress() * 100);
      rt::Log(line);
      co_await rt::NextFrame();
    }
    rt::Log(load->Failed() ? "the next scene was refused: " + load->Error() : "now in " + load->SceneName());
  }
};

RT_REGISTER(DemoDirector) {
  RT_FIELD(beacon);
  RT_FIELD(beacons);
  RT_FIELD(every);
  RT_FIELD(step);
  RT_FIELD(anchor);
  RT_FIELD(nextScene);
  RT_FIELD(survives);
}

}  // namespace

}  // namespace frontend
