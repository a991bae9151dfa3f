#pragma once
// Component types the scene tests load from files: one field of every kind a scene file can
// set, a small template's parts, and a survivor that keeps itself across loads.

#include "platform/core/Engine.h"
#include "platform/scene/Template.h"

#include <string>
#include <vector>

namespace scenetest {

enum class Difficulty { Easy, Normal, Hard };
std::span<const rt::EnumEntry> EnumEntries(Difficulty);

// An asset kind registered by the tests: names in a fixed list load, others are refused.
struct Sound {
  static constexpr std::string_view kAssetKind = "Sound";
  std::string name;
};

class Label : public rt::Behaviour {
  RT_COMPONENT(Label, rt::Behaviour)
 public:
  std::string text;
  rt::Color colour;
};

struct LevelDetails {
  std::string title;
  float LevelTime = 60;  // seconds
  Difficulty difficulty = Difficulty::Normal;
  std::vector<rt::Ref<rt::GameObject>> animals;
  std::vector<rt::Ref<Label>> labels;
  RT_RECORD(LevelDetails) {
    RT_FIELD(title);
    RT_FIELD(LevelTime);
    RT_FIELD(difficulty);
    RT_FIELD(animals);
    RT_FIELD(labels);
  }
};

class LevelManager : public rt::Behaviour {
  RT_COMPONENT(LevelManager, rt::Behaviour)
 public:
  bool TestMode = false;
  int lives = 1;
  float LevelTime = 60;  // seconds
  std::string title;
  rt::Vec2 offset{0, 0};
  rt::Vec3 home{0, 0, 0};
  rt::Vec4 weights{0, 0, 0, 0};
  rt::Quat facing{1, 0, 0, 0};
  rt::Color tint, glow;
  Difficulty difficulty = Difficulty::Normal;
  std::vector<int> scores;
  std::vector<LevelDetails> level;
  rt::Ref<Label> MessageText;
  rt::Ref<rt::Behaviour> anyBehaviour;
  rt::Ref<rt::GameObject> player;
  rt::Ref<rt::Transform> spawnPoint;
  rt::Ref<rt::GameObject> nothing;
  rt::Asset<rt::Template> BombTemplate;
  rt::Asset<Sound> music, jingle;
};

class Spark : public rt::Behaviour {
  RT_COMPONENT(Spark, rt::Behaviour)
 public:
  rt::Color colour;
};

class Mine : public rt::Behaviour {
  RT_COMPONENT(Mine, rt::Behaviour)
 public:
  float delay = 1;  // seconds until it goes off
  int damage = 0;
  rt::Ref<Spark> spark;
  rt::Ref<rt::GameObject> target;
};

// Keeps the first of its kind across scene loads; later copies remove themselves.
class Survivor : public rt::Behaviour {
  RT_COMPONENT(Survivor, rt::Behaviour)
 public:
  static inline rt::Ref<Survivor> instance;
  static inline int awakes = 0;
  void Awake() override;
};

}  // namespace scenetest
