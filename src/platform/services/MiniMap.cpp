#include "platform/services/MiniMap.h"

#include "platform/services/MiniMapMarker.h"
#include "platform/ui/WidgetLayout.h"

#include <cmath>

namespace rt {

RT_REGISTER(MiniMap) {
  RT_FIELD(player);
  RT_FIELD(rangeM);
  RT_FIELD(background);
  RT_FIELD(rim);
  RT_FIELD(playerColor);
  RT_FIELD(blipRadiusPx);
  RT_OP(ResetPlayer);
}

namespace {
// Where an engine's maps ask for the object to follow; one per engine, so two runs never share it.
struct MiniMapFollow final : System {
  MiniMap::FollowSource source = nullptr;
};
}  // namespace

void MiniMap::SetFollowSource(Engine& engine, FollowSource source) { engine.Get<MiniMapFollow>().source = source; }

void MiniMap::Start() { ResetPlayer(); }

void MiniMap::ResetPlayer() {
  const MiniMapFollow* follow = Engine::Current().Find<MiniMapFollow>();
  if (!follow || !follow->source) return;
  if (GameObject* followed = follow->source()) player = &followed->transform();
}

void MiniMap::CollectBlips(Engine& engine, std::vector<Blip>& out) const {
  out.clear();
  const Transform* centre = player.Get();
  if (!centre || !centre->gameObject().ActiveInHierarchy() || rangeM <= 0) return;
  // The heading is the followed object's forward laid flat; looking straight up or down it
  // falls back to its up vector, which then points where the object faces.
  Vec3 ahead = Vec3{centre->Forward().x, 0, centre->Forward().z};
  if (SqrMagnitude(ahead) < 1e-8f) ahead = Vec3{centre->Up().x, 0, centre->Up().z};
  ahead = SqrMagnitude(ahead) < 1e-8f ? vec::kForward : Normalized(ahead);
  const Vec3 right{ahead.z, 0, -ahead.x};
  const Vec3 origin = centre->Position();
  const GameObject* self = &centre->gameObject();
  ForEachActiveObject(engine, [&](GameObject& o) {
    if (&o == self) return;
    const MiniMapMarker* marker = o.GetComponent<MiniMapMarker>();
    if (!marker || !marker->active) return;
    const Vec3 offset = o.transform().Position() - origin;
    Blip blip;
    blip.place = Vec2{Dot(offset, right), Dot(offset, ahead)} / rangeM;
    blip.color = marker->color;
    const float reach = std::sqrt(blip.place.x * blip.place.x + blip.place.y * blip.place.y);
    if (reach > 1) {
      blip.place /= reach;
      blip.pinned = true;
    }
    out.push_back(blip);
  });
}

}  // namespace rt
