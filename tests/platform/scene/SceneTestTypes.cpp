/*
 * Registers the component types of the scene tests with the fields a scene file can set by name,
 * and gives the Difficulty values their names. The Sound asset kind is added during static
 * initialisation, before any test runs.
 */
#include "SceneTestTypes.h"

#include "platform/scene/AssetRegistry.h"

namespace scenetest {

std::span<const rt::EnumEntry> EnumEntries(Difficulty) {
  static constexpr rt::EnumEntry entries[] = {{"Easy", 0}, {"Normal", 1}, {"Hard", 2}};
  return entries;
}

namespace {
// The variable exists only so that its initialiser runs; the value is never read.
[[maybe_unused]] const bool kSoundKind = [] {
  rt::AssetRegistry::Register(Sound::kAssetKind, [](std::string_view name, std::string& whyNot) -> std::shared_ptr<const void> {
    if (name != "Drums" && name != "Flute") {
      whyNot = "no sound named " + std::string(name);
      return nullptr;
    }
    return std::make_shared<const Sound>(Sound{std::string(name)});
  });
  return true;
}();
}  // namespace

RT_REGISTER(Label) {
  RT_FIELD(text);
  RT_FIELD(colour);
}

RT_REGISTER(LevelManager) {
  RT_FIELD(TestMode);
  RT_FIELD(lives);
  RT_FIELD(LevelTime);
  RT_FIELD(title);
  RT_FIELD(offset);
  RT_FIELD(home);
  RT_FIELD(weights);
  RT_FIELD(facing);
  RT_FIELD(tint);
  RT_FIELD(glow);
  RT_FIELD(difficulty);
  RT_FIELD(scores);
  RT_FIELD(level);
  RT_FIELD(MessageText);
  RT_FIELD(anyBehaviour);
  RT_FIELD(player);
  RT_FIELD(spawnPoint);
  RT_FIELD(nothing);
  RT_FIELD(BombTemplate);
  RT_FIELD(music);
  RT_FIELD(jingle);
}

RT_REGISTER(Spark) { RT_FIELD(colour); }

RT_REGISTER(Mine) {
  RT_FIELD(delay);
  RT_FIELD(damage);
  RT_FIELD(spark);
  RT_FIELD(target);
}

void Survivor::Awake() {
  // Counted before the check, so copies that remove themselves count too. Such a copy returns
  // before it can take over instance, which stays with the first.
  ++awakes;
  if (instance) {
    rt::Destroy(&gameObject());
    return;
  }
  instance = this;
  rt::Engine::Current().DontDestroyOnLoad(gameObject());
}
RT_REGISTER(Survivor) {}

}  // namespace scenetest
