// The mini-map: which object it follows (taken at start and on reset, from the game's
// follow source) and where each marker lies on the radar around it, turned with its heading.

#include "platform/core/Engine.h"
#include "platform/services/MiniMap.h"
#include "platform/services/MiniMapMarker.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 0.2f;

// What the follow source of these tests hands out.
rt::Ref<rt::GameObject>& Followed() {
  // One Ref shared by the tests of this file, because FollowSource takes no argument that could
  // carry the object. A test that sets it puts it back to null at its end.
  static rt::Ref<rt::GameObject> followed;
  return followed;
}
rt::GameObject* FollowSource() { return Followed().Get(); }

// The engine is declared first because the initialisers of map and walker use it, and members are
// initialised in order of declaration.
struct MapScene {
  rt::Engine engine;
  rt::MiniMap* map = engine.CreateObject("Radar")->AddComponent<rt::MiniMap>();
  rt::GameObject* walker = engine.CreateObject("Walker");

  rt::MiniMapMarker* Marker(const std::string& name, rt::Vec3 at) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(at);
    return o->AddComponent<rt::MiniMapMarker>();
  }
};

TEST(MiniMapTest, FollowsWhatTheGameNamesAtStartAndAgainOnReset) {
  MapScene s;
  rt::GameObject* bike = s.engine.CreateObject("Bike");
  rt::GameObject* sceneChoice = s.engine.CreateObject("SceneChoice");
  s.map->player = &sceneChoice->transform();

  Followed() = nullptr;
  rt::MiniMap::SetFollowSource(s.engine, &FollowSource);
  s.engine.RunFrames(1, kFrame);
  EXPECT_EQ(s.map->player.Get(), &sceneChoice->transform()) << "a source that names nothing keeps the scene's choice";

  Followed() = bike;
  s.map->ResetPlayer();
  EXPECT_EQ(s.map->player.Get(), &bike->transform());
  Followed() = s.walker;
  // The source already names the walker during these three frames, so a map that asked it every
  // frame would have switched.
  s.engine.RunFrames(3, kFrame);
  EXPECT_EQ(s.map->player.Get(), &bike->transform()) << "the followed object changes only when the map is reset";
  s.map->ResetPlayer();
  EXPECT_EQ(s.map->player.Get(), &s.walker->transform());

  // The first engine still lives and Followed() still names its walker. If the source were shared
  // between engines, the late radar would follow that walker instead of its own.
  MapScene other;
  rt::MiniMap* late = other.engine.CreateObject("LateRadar")->AddComponent<rt::MiniMap>();
  late->player = &other.walker->transform();
  other.engine.RunFrames(1, kFrame);
  EXPECT_EQ(late->player.Get(), &other.walker->transform()) << "another engine has no source: the scene's choice stays";
  Followed() = nullptr;
}

TEST(MiniMapTest, MarkersLieAroundTheFollowedObjectWithItsHeadingUp) {
  MapScene s;
  s.map->rangeM = 60;
  s.walker->transform().SetPosition({10, 3, 10});
  // Turned to face +x, the walker has +z on its left and -z on its right, so the expected places
  // differ from plain world axes.
  s.walker->transform().SetEulerAngles({0, 90, 0});  // facing +x
  s.walker->AddComponent<rt::MiniMapMarker>();       // its own marker is under the arrow, not a blip
  s.map->player = &s.walker->transform();
  s.Marker("Ahead", {40, 0, 10})->color = {0, 1, 0, 1};
  // Its height of 8 against the walker's 3 must not matter: the place on the radar comes from the
  // ground distance alone.
  s.Marker("Left", {10, 8, 40});
  s.Marker("FarRight", {10, 0, -200});
  s.Marker("Behind", {-20, 0, 10})->active = false;
  s.Marker("Asleep", {10, 0, 20})->gameObject().SetActive(false);
  s.engine.RunFrames(1, kFrame);

  std::vector<rt::MiniMap::Blip> blips;
  s.map->CollectBlips(s.engine, blips);
  struct Want {
    rt::Vec2 place;
    bool pinned;
  };
  // Ahead is 30 m in front, and 30 / 60 gives 0.5 up. Left is 30 m to the left, giving -0.5
  // across. FarRight is 210 m away, 3.5 times the range, and is held at 1. The blips come in the
  // order the markers were created.
  const Want want[] = {{{0, 0.5f}, false}, {{-0.5f, 0}, false}, {{1, 0}, true}};
  ASSERT_EQ(blips.size(), std::size(want)) << "switched-off markers, markers on inactive objects and the "
                                              "followed object's own marker are not shown";
  for (size_t i = 0; i < blips.size(); ++i) {
    EXPECT_NEAR(blips[i].place.x, want[i].place.x, 1e-4f) << "blip " << i;
    EXPECT_NEAR(blips[i].place.y, want[i].place.y, 1e-4f) << "blip " << i;
    EXPECT_EQ(blips[i].pinned, want[i].pinned) << "blip " << i << ": beyond the range it is held at the rim";
  }
  EXPECT_EQ(blips[0].color, (rt::Color{0, 1, 0, 1})) << "a blip has its marker's colour";

  s.walker->SetActive(false);
  // The vector still holds the three blips from before, so an empty result also shows that
  // CollectBlips clears what it is given.
  s.map->CollectBlips(s.engine, blips);
  EXPECT_TRUE(blips.empty()) << "with the followed object gone from the world the map shows no markers";
}

}  // namespace
