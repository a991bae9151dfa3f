// Malformed files: each is refused with its one line, nothing of it is created, and the
// scene that was running stays. Every file in malformed/ must have a row here.

#include "SceneFixture.h"
#include "platform/scene/AssetRegistry.h"

#include <set>

namespace scenetest {
namespace {

// Loads each malformed file through the fixture's scene manager while MainMenu is running, then
// compares the refusal text with a table and the engine's counts with a baseline taken once,
// before the first file. The table holds patterns, and Expand turns them into the text expected on
// this machine by filling in real paths. The derived fixture redirects only the templates folder,
// so MainMenu still loads by name from the ordinary data. A second test compares the table with
// the folder's contents, so neither can grow without the other.
const std::filesystem::path kMalformed = kTestDir / "malformed";

// One row of the table. The line is a pattern, not final text: pass it through Expand before
// comparing it with an error.
struct Case {
  const char* file;
  const char* line;  // the refusal; "@" stands for the file's path, "{t}" for the templates folder
};

// Each line is matched in full, so a change to the wording of a refusal must be made here too.
// Positions after the path are JSON pointers: indexes count from 0, and "~1" is an escaped slash,
// so "Handle~1Mine.delay" is the key "Handle/Mine.delay". Rows whose error lies inside a template,
// such as template_cycle.json, start with "{t}" because the refusal names the template's file and
// not the scene that places it.
const Case kCases[] = {
    // Syntax: file, line and column.
    {"syntax_error.json", "@:4:5: syntax error while parsing array - unexpected '{'; expected ']'"},
    {"truncated.json", "@:2:1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"empty.json", "@:1:1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
    {"a_folder.json", "@: expected a scene file, found a folder"},
    {"number_overflow.json", "@: /objects/0/position/0: expected a number, found a number too large (1e999)"},
    // The shape of the file.
    {"not_a_scene.json", "@: /: expected a scene (an object with \"objects\"), found an array of 1"},
    {"unknown_scene_key.json", "@: /objets: expected a scene key (name, settings, objects), found \"objets\" (did you mean \"objects\"?)"},
    {"child_not_object.json", "@: /objects/0/children/1: expected an object, found int 7"},
    {"short_vector.json", "@: /objects/0/position: expected Vec3 [x, y, z], found an array of 2"},
    {"layer_out_of_range.json", "@: /objects/0/layer: expected a layer (an int 0..31), found int 32"},
    {"duplicate_id.json", "@: /objects/1/id: expected an id not used before in this file, found \"x\" (already the id of /objects/0)"},
    // Types and fields.
    {"unknown_type.json",
     "@: /objects/0/components/0/type: expected a component type, found \"LevelManagr\" (did you mean \"LevelManager\"?)"},
    {"abstract_type.json",
     "@: /objects/0/components/0/type: expected a component type that can be created, found abstract type \"Component\""},
    {"transform_component.json",
     "@: /objects/0/components/0/type: expected a component type other than Transform (every object has one, set by "
     "\"position\", \"rotation\" and \"scale\"), found \"Transform\""},
    {"unknown_field.json",
     "@: /objects/0/components/0/fields/TestMod: expected a field of LevelManager, found \"TestMod\" (did you mean \"TestMode\"?)"},
    {"unknown_record_field.json",
     "@: /objects/0/components/0/fields/level/1/LevelTme: expected a field of LevelDetails, found \"LevelTme\" "
     "(did you mean \"LevelTime\"?)"},
    // Values of the wrong kind.
    {"wrong_kind.json", "@: /objects/3/components/0/fields/LevelTime: expected float, found string \"ninety\""},
    {"int_given_fraction.json", "@: /objects/0/components/0/fields/lives: expected int, found float 2.5"},
    {"huge_number.json", "@: /objects/0/components/0/fields/LevelTime: expected float, found float 1e+39 (out of range)"},
    {"bad_colour.json",
     "@: /objects/0/components/0/fields/colour: expected Color [r, g, b, a] or \"#RRGGBBAA\", found string \"#GG0000\""},
    {"unknown_enum.json",
     "@: /objects/0/components/0/fields/difficulty: expected Difficulty (Easy, Normal or Hard), found string \"Hardest\""},
    {"enum_by_number.json",
     "@: /objects/0/components/0/fields/difficulty: expected Difficulty (Easy, Normal or Hard), found int 2"},
    // References.
    {"reference_not_object.json",
     "@: /objects/0/components/0/fields/player: expected Ref<GameObject> (null or {\"ref\": path or \"#id\"}), found "
     "string \"Player\""},
    {"missing_reference.json",
     "@: /objects/1/components/0/fields/MessageText/ref: expected a path or \"#id\" of an object in this file, found "
     "\"UI/Mesage\" (no object \"Mesage\" under UI; did you mean \"Message\"?)"},
    {"unknown_id.json",
     "@: /objects/1/components/0/fields/player/ref: expected a path or \"#id\" of an object in this file, found "
     "\"#playr\" (no object has the id \"playr\"; did you mean \"player\"?)"},
    {"ambiguous_path.json",
     "@: /objects/2/components/0/fields/player/ref: expected a path or \"#id\" of an object in this file, found "
     "\"Gazelle\" (2 objects are named \"Gazelle\" at the top of the file; give the one meant an \"id\")"},
    {"missing_component.json",
     "@: /objects/1/components/0/fields/MessageText: expected an object with a Label, found \"UI/Message\" (it has Transform)"},
    {"unrelated_component.json",
     "@: /objects/1/components/0/fields/MessageText/component: expected Label or a type derived from it, found \"Spark\""},
    // Assets and templates.
    {"unknown_asset.json",
     "@: /objects/0/components/0/fields/music: expected Asset<Sound> (a name or null), found string \"Kazoo\" (no sound named Kazoo)"},
    {"unknown_template_asset.json",
     "@: /objects/0/components/0/fields/BombTemplate: expected Asset<Template> (a name or null), found string "
     "\"../Crate\" (not a template name)"},
    {"unknown_template.json",
     "@: /objects/0/template: expected a template that loads, found \"Crat\" (no file {t}/Crat.json; did you mean \"Crate\"?)"},
    {"template_is_a_folder.json",
     "@: /objects/0/template: expected a template that loads, found \"Folder\" ({t}/Folder.json is a folder)"},
    {"template_cycle.json",
     "{t}/LoopB.json: /children/0/template: expected a template that does not contain itself, found \"LoopA\" "
     "(LoopA -> LoopB -> LoopA)"},
    {"broken_template.json", "{t}/BadField.json: /components/0/fields/delay: expected float, found bool true"},
    {"placement_with_components.json",
     "@: /objects/0/components: expected a key of a template placement (template, overrides, name, id, tag, layer, "
     "active, position, rotation, scale, children), found \"components\" (a placement takes overrides, not components)"},
    {"bad_override.json", "@: /objects/0/overrides/Mine.delay: expected float, found string \"soon\""},
    {"override_missing_child.json",
     "@: /objects/0/overrides/Handle~1Mine.delay: expected an object inside the placed template, found \"Handle\" "
     "(no object \"Handle\" under Crate)"},
};

// Works on its own copy of the pattern and replaces every marker, not just the first. Each search
// starts again from the beginning of the text, so the paths put in must not contain a marker
// themselves.
std::string Expand(std::string text, const std::string& file) {
  // The 1 is the length of "@". With the file /d/short.json, "@: /objects/0" becomes
  // "/d/short.json: /objects/0".
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, file);
  // Built from the same path that SetUp gives to SetTemplates, so that the expected text names the
  // folder the loader was told to use.
  const std::string templates = (kMalformed / "templates").string();
  for (size_t at; (at = text.find("{t}")) != std::string::npos;) text.replace(at, 3, templates);
  return text;
}

class MalformedSceneTest : public SceneFixture {
 protected:
  // The base SetUp must run first: it points the templates at data/templates and would undo the
  // redirect if called afterwards. The inherited TearDown resets the folders.
  void SetUp() override {
    SceneFixture::SetUp();
    rt::AssetFolders::SetTemplates(kMalformed / "templates");
  }
};

// Every row is held against the same baseline, so an object, handle or asset left behind fails at
// the row that caused it and at the rows after it.
TEST_F(MalformedSceneTest, EachFileIsRefusedWithItsLineAndLeavesNothing) {
  ASSERT_TRUE(scenes.LoadScene("MainMenu").Ok());
  // One frame runs before counting, so that work a scene leaves for its first frame, such as Start
  // calls, cannot shift the baseline.
  engine.Frame(0.02f);
  const size_t objects = engine.ObjectCount();
  const size_t handles = rt::HandleTable::LiveCount();
  const size_t assets = rt::AssetCache::Of(engine).Count();
  for (const Case& c : kCases) {
    // The same string is handed to the loader and substituted for "@", which keeps the two
    // spellings of the path identical.
    const std::string file = (kMalformed / c.file).string();
    rt::SceneLoadResult result = scenes.LoadSceneFile(file);
    // Fatal, unlike the checks below: a file that loads has no refusal to compare, and it would
    // replace MainMenu, making the baseline meaningless for the remaining rows.
    ASSERT_FALSE(result.Ok()) << c.file;
    EXPECT_EQ(result.Error(), Expand(c.line, file)) << c.file;
    // Equality with the table does not cover this by itself, since a row could be written with a
    // line break in it.
    EXPECT_EQ(result.Error().find('\n'), std::string::npos) << c.file << ": one line";
    EXPECT_EQ(engine.ActiveScene().name, "MainMenu") << c.file;
    EXPECT_EQ(engine.ObjectCount(), objects) << c.file;
    EXPECT_EQ(rt::HandleTable::LiveCount(), handles) << c.file;
    // Compared with empty and not with a baseline, so MainMenu must not bring in a template
    // either.
    EXPECT_TRUE(engine.TemplateScene().Roots().empty()) << c.file;
    EXPECT_EQ(rt::AssetCache::Of(engine).Count(), assets) << c.file;
  }
  // Matching counts do not show that the old scene still works, so it is stepped once more and
  // searched after all the refusals.
  engine.Frame(0.02f);
  EXPECT_NE(engine.Find("Menu"), nullptr);
}

// Comparing whole sets catches both directions: a file without a row and a row whose file is gone.
TEST_F(MalformedSceneTest, EveryMalformedFileHasACase) {
  std::set<std::string> listed, present;
  for (const Case& c : kCases) listed.insert(c.file);
  // The iterator does not descend, so the files in malformed/templates need no rows of their own.
  for (const auto& entry : std::filesystem::directory_iterator(kMalformed)) {
    // Only the extension is tested, not whether the entry is a regular file. That drops the
    // templates folder but keeps a_folder.json, which is a folder and has a row.
    if (entry.path().extension() == ".json") present.insert(entry.path().filename().string());
  }
  EXPECT_EQ(listed, present);
}

}  // namespace
}  // namespace scenetest
