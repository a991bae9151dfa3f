#pragma once
// Templates: object trees kept in the engine's template store and copied at run time.
//
// A template file (assets/templates/NAME.json, see SceneFile.h) is built once per engine into
// the template store, where its objects never run; a component names it with a field
// `rt::Asset<rt::Template>` ("BombTemplate": "Bomb" in a scene file) and copies it with
// Instantiate. The prototype belongs to the store: copies are independent objects, and
// changing the prototype changes later copies only.

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

#include <string>
#include <string_view>

namespace rt {

struct Template {
  static constexpr std::string_view kAssetKind = "Template";
  std::string name;
  Ref<GameObject> root;  // the prototype's root in the template store
  GameObject* Root() const { return root.Get(); }
};

// Copies the template into the active scene (under `parent` when given) at a world position
// and rotation. Returns null, with a log line, for an empty asset or a prototype that is gone.
GameObject* Instantiate(const Asset<Template>& source, Vec3 position, Quat rotation, Transform* parent = nullptr);

// The template `name` of the current engine, built into its store on first use (checked
// first; a refused file logs its error line and gives an empty asset, `whyNot` the line).
Asset<Template> LoadTemplate(std::string_view name, std::string* whyNot = nullptr);

}  // namespace rt
