#pragma once
// Renderers: what the scene draws. The renderers only describe; the frame renderer (see
// SceneRenderer.h) reads them, and never changes the scene, so a run with pictures and one
// without behave the same.
//
// A Renderer draws when it is enabled and its object is active. Its material is the shared
// material of the asset it names (changing that changes every renderer naming the asset),
// unless the renderer made its own copy through material().
//
// MeshRenderer draws one mesh: a primitive (Box, Sphere, Capsule, Cylinder, Cone, Plane) of
// unit size, scaled by `size`, moved by `offset` and turned by `rotation` in the
// object's local frame, then by the object's placement. Unit sizes: the box is 1 m on each
// side; the sphere 1 m across; the capsule and the cylinder 1 m across and 2 m tall along y;
// the cone 1 m across its base and 1 m tall along +y, base at y = 0; the plane 1 m square in
// x and z, facing +y. All but the cone and the plane are centred on the origin.
//
// SkinnedMeshRenderer draws over the bone objects of a hierarchy: from `rootBone` down, a limb
// (a capsule `limbRadius` thick) from every bone to each of its child bones, and a joint
// sphere at bones without children, all following the bones' current placement.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"

#include <memory>
#include <span>
#include <string>

namespace rt {

enum class PrimitiveMesh : int { Box, Sphere, Capsule, Cylinder, Cone, Plane };
std::span<const EnumEntry> EnumEntries(PrimitiveMesh);

class Renderer : public Behaviour {
  RT_COMPONENT(Renderer, Behaviour)
 public:
  Asset<MaterialAsset> sharedMaterialAsset;  // scene field "material"

  // The shared material of the named asset; null when none is named.
  Material* sharedMaterial();
  // This renderer's own copy, made from the shared material on the first call; from then on
  // the renderer draws with it alone.
  Material* material();
  // What it draws with now: its own copy if it has one, else the shared material.
  const Material* DrawnMaterial() const;

 private:
  std::unique_ptr<Material> instance_;
};

class MeshRenderer : public Renderer {
  RT_COMPONENT(MeshRenderer, Renderer)
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 size{1, 1, 1};        // scale of the unit primitive (m)
  Vec3 offset{0, 0, 0};      // centre in the object's local frame (m)
  Vec3 rotation{0, 0, 0};    // Euler angles in the object's local frame (degrees)
  bool castShadows = true;
};

class SkinnedMeshRenderer : public Renderer {
  RT_COMPONENT(SkinnedMeshRenderer, Renderer)
 public:
  Ref<Transform> rootBone;  // null: this renderer's own object
  float limbRadius = 0.06f;  // limb thickness (m)
  bool castShadows = true;
};

// The scene's sun: a directional light shining along its object's +z, with a shadow map.
class Light : public Behaviour {
  RT_COMPONENT(Light, Behaviour)
 public:
  static constexpr Color kDefaultColor{1, 0.96f, 0.9f, 1};
  static constexpr float kDefaultIntensity = 1;
  static constexpr float kDefaultAmbient = 0.35f;
  Color color = kDefaultColor;
  float intensity = kDefaultIntensity;  // multiplies the colour
  float ambient = kDefaultAmbient;      // share of light everywhere, lit or not (0..1)
  bool shadows = true;
  float shadowDistance = 80;  // how far from the camera shadows are drawn (m)
};

}  // namespace rt
