#pragma once
// Scene and template files: reading, checking and building them.
//
// A scene file is JSON (assets/scenes/NAME.json). A file is checked completely before any of
// it is built: a file that names an unknown type, field, enumeration value, template or asset,
// a reference that names nothing (or a component its target lacks), or a value of the wrong
// kind is refused as a whole, and nothing of it is created. Each problem is one line:
//   assets/scenes/GamePlay.json: /objects/3/components/0/fields/LevelTime: expected float, found string "ninety"
// and a JSON syntax error gives the line and column:
//   assets/scenes/GamePlay.json:12:7: syntax error while parsing object - unexpected '}'; expected string literal
//
// Format (every key optional unless said otherwise):
//   {
//     "name": "GamePlay",                       // scene name (default: the file name)
//     "settings": {"fixedDeltaTime": 0.02, "timeScale": 1},
//     "objects": [                              // top-level objects, in order
//       {
//         "name": "Level1", "id": "l1",         // id: unique in the file, for "#l1" references
//         "tag": "Untagged", "layer": 0,        // layer 0..31
//         "active": true,
//         "position": [0, 0, 0],                // local, metres
//         "rotation": [0, 90, 0],               // local Euler angles, degrees (applied Z, X, Y)
//         "scale": [1, 1, 1],
//         "components": [
//           {"type": "GameManager", "enabled": true, "fields": {
//             "TestMode": false,                             // bool, int (3 or 3.0), float, string
//             "Mood": "Alert",                               // enumerations by name
//             "Tint": [1, 0.5, 0, 1], "Glow": "#FF8000FF",   // colours [r,g,b(,a)] or hex
//             "Home": [0, 1, 2],                             // Vec2/Vec3/Vec4 as arrays; Quat as Euler degrees
//             "MessageText": {"ref": "UI/Message", "component": "Text"},
//             "Player": {"ref": "#player"},                  // an object (or the field's component type)
//             "Nobody": null,                                // an empty reference or asset
//             "level": [{"animals": [{"ref": "Level1/Gazelle"}], "LevelTime": 90}],  // records
//             "BombTemplate": "Bomb"                         // assets by name (here a template)
//           }}
//         ],
//         "children": [ ...objects... ]
//       },
//       {"template": "Bomb", "name": "Bomb2", "position": [4, 0, 0],   // a placed template
//        "overrides": {"Bomb.delay": 3, "Fuse/Spark.colour": "#FF0000"}, "children": [ ... ]}
//     ]
//   }
// A reference is {"ref": PATH or "#ID" or "#ID/PATH", "component": TYPE}. PATH is the names
// from the top of the file, or below the object with that id ("UI/Message"); each step must
// name exactly one object, and a path may reach into the copy of a placed template.
// "component" picks the object's first component of that type or of a type derived from it,
// and must fit the field (a Ref<Behaviour> field takes any behaviour); without it a component
// field takes the object's first component of the field's own type. Fields and record
// members a file leaves out keep the values the class gives them.
//
// A template file (assets/templates/NAME.json) holds one object tree, its root at the top
// level: {"name": "Bomb", "components": [...], "children": [...]}. Its references stay inside
// it. Templates are built into the engine's template store (whose objects never run) and are
// copied by Engine::Instantiate; a placement copies one and then applies its overrides
// ("ComponentType.field", or "Child/Path/ComponentType.field" for an object inside the copy),
// whose values are read like fields and may refer to the scene around them.
//
// Main thread only; building needs the engine to be Engine::Current().

#include "platform/datafile/FileError.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Engine;

// One problem of a file (see FileError.h): "FILE: WHERE: MESSAGE", or "FILE:LINE:COLUMN:
// MESSAGE" for a syntax error.
using SceneError = FileError;

// Where scene files and template files are found by name. Each folder is a setting; by
// default both live under the assets folder: $WR_ASSETS_DIR when set, else the folder the
// program was built with.
class AssetFolders {
 public:
  static std::filesystem::path Root();
  static std::filesystem::path Scenes();     // Root()/scenes unless set
  static std::filesystem::path Templates();  // Root()/templates unless set
  static void SetRoot(std::filesystem::path folder);
  static void SetScenes(std::filesystem::path folder);
  static void SetTemplates(std::filesystem::path folder);
  // Back to the defaults.
  static void Reset();
};

namespace scene {
struct LoadContext;
struct FilePlan;
}  // namespace scene

// Reads and checks one scene file in stages, so that a load can be spread over frames, and
// builds it once it is checked without errors. A reader is used once.
class SceneReader {
 public:
  // The scene file at `file`. With an engine, templates already in its template store and
  // assets already in its cache are used as they are instead of being read again.
  explicit SceneReader(std::filesystem::path file, Engine* engine = nullptr);
  // A scene given as text; `file` names it in messages.
  SceneReader(std::string text, std::string file, Engine* engine = nullptr);
  ~SceneReader();
  SceneReader(const SceneReader&) = delete;
  SceneReader& operator=(const SceneReader&) = delete;

  // Does the next stage of checking: read, parse, structure, then the values of up to
  // `objectBudget` objects per call. Returns true once checking is finished.
  bool Step(size_t objectBudget = static_cast<size_t>(-1));
  // Runs every remaining stage.
  void CheckAll();
  bool Checked() const;
  // Share of the checking done, 0..1.
  float Progress() const;
  const std::vector<SceneError>& Errors() const;
  bool Ok() const { return Checked() && Errors().empty(); }

  // Name of the scene ("name" in the file, else the file name without extension).
  std::string SceneName() const;
  const std::string& File() const;

  // Creates the checked scene's objects in `engine`'s active scene, inside one creation
  // batch (so every object is created before any is awoken), and applies the scene's
  // settings. Only for Ok() readers; replacing the previous scene is the caller's business.
  void Build(Engine& engine);

 private:
  enum class Stage { Read, Parse, Structure, Values, Done };
  std::unique_ptr<scene::LoadContext> ctx_;
  std::unique_ptr<scene::FilePlan> plan_;
  std::filesystem::path path_;
  std::string text_;
  Stage stage_ = Stage::Read;
  size_t nextNode_ = 0;
  bool built_ = false;
};

// Checks a scene or template file completely and creates nothing. A file in a folder named
// "templates" is read as a template, any other as a scene. Templates it places are read
// from AssetFolders::Templates().
std::vector<SceneError> ValidateFile(const std::filesystem::path& file);
// Checks a scene given as text.
std::vector<SceneError> ValidateSceneText(std::string text, std::string file);

}  // namespace rt
