/*
 * Registers the scene fields of the renderers and the light, and settles which material a renderer
 * draws with: its own copy once material() has made one, else the engine's shared material.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"

namespace rt {

RT_REGISTER(Renderer) {
  t.template Field<&Self::sharedMaterialAsset>("material");
}

RT_REGISTER(MeshRenderer) {
  RT_FIELD(mesh);
  RT_FIELD(size);
  RT_FIELD(offset);
  RT_FIELD(rotation);
  RT_FIELD(castShadows);
}

RT_REGISTER(SkinnedMeshRenderer) {
  RT_FIELD(rootBone);
  RT_FIELD(limbRadius);
  RT_FIELD(castShadows);
}

RT_REGISTER(Light) {
  RT_FIELD(color);
  RT_FIELD(intensity);
  RT_FIELD(ambient);
  RT_FIELD(shadows);
  RT_FIELD(shadowDistance);
}

Material* Renderer::sharedMaterial() { return MaterialLibrary::Of(Engine::Current()).Shared(sharedMaterialAsset); }

Material* Renderer::material() {
  if (!instance_) {
    instance_ = std::make_unique<Material>();
    // With no asset named, the copy keeps Material's default opaque white.
    if (Material* shared = sharedMaterial()) *instance_ = *shared;
    instance_->name += " (instance)";
  }
  return instance_.get();
}

const Material* Renderer::DrawnMaterial() const {
  if (instance_) return instance_.get();
  // sharedMaterial() is not const because it may be used to change the material.
  return const_cast<Renderer*>(this)->sharedMaterial();
}

// The numbers must match PrimitiveMesh's order.
std::span<const EnumEntry> EnumEntries(PrimitiveMesh) {
  static constexpr EnumEntry kEntries[] = {{"Box", 0},      {"Sphere", 1}, {"Capsule", 2},
                                           {"Cylinder", 3}, {"Cone", 4},   {"Plane", 5}};
  return kEntries;
}

}  // namespace rt
