#pragma once
// The mini-map: a round radar on the interface showing the mini-map markers around the object
// it follows, turned so that the followed object's heading points up.
//
// It is a widget: put it on an object with a RectTransform under a Canvas, and the widget
// painter draws it in the largest circle that fits the rectangle. The object followed is
// taken when the map starts and again on ResetPlayer: from the follow source the game
// installs for its engine (SetFollowSource), or else the `player` the scene set. Markers are
// read each time the map is drawn: every active marker on an active object other than the
// followed one; within `rangeM` it lies at its place, farther it is pinned to the rim in its
// direction. While the followed object is missing or inactive the map shows only its disc.
// Nothing here runs per frame.

#include "platform/core/Engine.h"

#include <vector>

namespace rt {

class MiniMap : public Behaviour {
  RT_COMPONENT(MiniMap, Behaviour)
 public:
  Ref<Transform> player;                       // the object followed
  float rangeM = 60;                           // world distance shown at the rim (m)
  Color background{0.04f, 0.1f, 0.08f, 0.72f};  // the disc
  Color rim{0.75f, 0.9f, 0.82f, 0.9f};         // its edge and the cross of the axes
  Color playerColor{1, 1, 1, 1};               // the arrow of the followed object at the centre
  float blipRadiusPx = 10;                     // radius of a marker's dot (canvas px)

  // Asked for the object to follow when a map starts or resets; null keeps the one it has.
  using FollowSource = GameObject* (*)();
  static void SetFollowSource(Engine& engine, FollowSource source);

  void Start() override;
  // Takes the object to follow again, from the follow source.
  void ResetPlayer();

  // One marker as the radar shows it.
  struct Blip {
    Vec2 place{0, 0};       // fractions of the radius: +x right of the heading, +y ahead
    Color color{1, 1, 1, 1};
    bool pinned = false;    // beyond the range, held at the rim
  };
  // The markers of the engine's running scenes as they lie around the followed object now;
  // `out` is cleared first and its storage reused.
  void CollectBlips(Engine& engine, std::vector<Blip>& out) const;
};

}  // namespace rt
