#pragma once
// The frame renderer: draws the running scenes (the active scene and the surviving objects)
// from the main camera into whatever framebuffer is bound. It reads the scene and never
// changes it, so a run that takes pictures behaves exactly like one that does not.
//
// What it draws, each frame:
//   - the main camera's view: the enabled Camera on an active object tagged "MainCamera",
//     else the first enabled camera in hierarchy order; with none, only the clear colour;
//     the aspect ratio is the target's unless the camera sets one;
//   - every enabled MeshRenderer and SkinnedMeshRenderer on an active object (limbs: a capsule
//     from each bone to each active child bone, a sphere at bones without one), mirrored
//     placements included;
//   - every enabled Terrain on an active object, from its collider's height samples, in one
//     draw call, at its object's position and unrotated (as it collides): coloured by the material of the first enabled plain `Renderer` on the terrain
//     object when there is one, else grass green;
//   - lit by the first enabled Light (along its object's +z; none: a default sun from the
//     upper left), with ambient light and one orthographic shadow map that covers
//     `shadowDistance` in front of the camera;
//   - renderers without a material in light grey; materials with alpha below 1 after every
//     opaque one, far to near, blended and without depth writes.
// Draw calls: one per mesh renderer, one per limb or joint, one per terrain, and the shadow
// pass's share of those.
//
// The GL objects (programs, primitive meshes, shadow map) belong to the context that was
// current at the first Render and are made once for it; rendering with another context
// current makes them again for that one. Each call sets the GL state it needs, restores the
// framebuffer binding it found and leaves no program, vertex array or blending behind.
// After the first frame of a scene a frame allocates nothing. Main thread only.

#include "platform/core/Engine.h"

#include <memory>

namespace rt {

class SceneRenderer : public System {
 public:
  static SceneRenderer& Of(Engine& e) { return e.Get<SceneRenderer>(); }
  explicit SceneRenderer(Engine& engine);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  struct Stats {
    int drawCalls = 0;  // every draw call of the frame, shadow pass included
    int triangles = 0;  // triangles drawn in the camera's view
  };
  // Draws the running scenes (active + surviving) from the main camera into the bound
  // framebuffer, which is width x height pixels; a context must be current. Reads the scene
  // only, never changes it.
  Stats Render(int width, int height);
  // The camera's view and projection the last Render drew through (world to clip space), for
  // passes that draw over the scene in the same view; false when it drew no camera.
  bool LastView(Mat4& viewProjection) const;

 private:
  struct Gpu;
  Engine& engine_;
  Mat4 lastView_{1};
  bool viewed_ = false;
  std::unique_ptr<Gpu> gpu_;
};

}  // namespace rt
