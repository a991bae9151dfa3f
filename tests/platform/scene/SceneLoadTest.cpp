// Scene files through load: every kind of value, references between objects and components,
// nested records, placed templates with overrides, assets by name; refused files leave
// nothing behind.

#include "SceneFixture.h"
#include "platform/scene/AssetRegistry.h"

#include <glm/gtc/epsilon.hpp>

using testsupport::Journal;
using testsupport::Recorder;

namespace scenetest {
namespace {

// Loads scenes by name, by path and from inline text, then inspects the live engine: objects found
// by path, fields read from their components, the template store, the asset cache and the journal
// of lifecycle calls. GamePlay and its Bomb template serve several tests, so editing either can
// move expectations in more than one place. GoogleTest builds a new fixture for each test, so each
// begins with its own engine, and SetUp clears the shared journal. Near compares vectors per
// component within 1e-4, because positions and directions that pass through rotations carry
// rounding.
bool Near(rt::Vec3 a, rt::Vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Adds nothing to the fixture, so both scenes and templates come from the data folder.
class SceneLoadTest : public SceneFixture {};

// One load, then a long read-only walk over the result. Pointers and sizes are checked with ASSERT
// before they are used, and the values with EXPECT, so one wrong field does not hide the others.
TEST_F(SceneLoadTest, EveryValueOfTheFileArrivesInItsField) {
  rt::SceneLoadResult result = scenes.LoadScene("GamePlay");
  ASSERT_TRUE(result.Ok()) << result.Error();
  EXPECT_EQ(engine.ActiveScene().name, "GamePlay");
  EXPECT_FLOAT_EQ(engine.FixedDeltaTime(), 0.025f) << "the scene's settings apply";

  rt::GameObject* level = engine.Find("Level1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->tag, "Level");
  EXPECT_EQ(level->layer, 3);
  EXPECT_TRUE(Near(level->transform().Position(), {10, 0, -5}));
  EXPECT_TRUE(Near(level->transform().Forward(), {1, 0, 0})) << "a yaw of 90 degrees turns forward to +x";
  EXPECT_TRUE(Near(level->transform().LocalScale(), {2, 2, 2}));

  auto* gm = level->GetComponent<LevelManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->TestMode);
  EXPECT_EQ(gm->lives, 3);
  EXPECT_FLOAT_EQ(gm->LevelTime, 90);
  EXPECT_EQ(gm->title, "Savanna run");
  EXPECT_EQ(gm->offset, rt::Vec2(1.5f, -2));
  EXPECT_EQ(gm->home, rt::Vec3(1, 2, 3));
  EXPECT_EQ(gm->weights, rt::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
  // The rotation is judged by where it takes a vector, because a quaternion and its negation are
  // the same rotation and comparing components could fail on the sign alone.
  EXPECT_TRUE(Near(gm->facing * rt::vec::kForward, {0, 0, -1})) << "a Quat field is read as Euler degrees";
  EXPECT_EQ(gm->tint, (rt::Color{1, 0.5f, 0.25f, 1})) << "three channels: alpha is 1";
  // Channels written as bytes arrive divided by 255: 128 gives about 0.502 and 64 about 0.251.
  EXPECT_EQ(gm->glow, (rt::Color{1, 128 / 255.0f, 0, 64 / 255.0f}));
  EXPECT_EQ(gm->difficulty, Difficulty::Hard);
  EXPECT_EQ(gm->scores, (std::vector<int>{10, 20, 30}));

  // Nested records holding arrays of references.
  rt::GameObject* gazelle = engine.Find("Level1/Animals/Gazelle");
  // This path is relative to Level1's transform and so leaves out "Level1", unlike the gazelle's
  // path above.
  rt::Transform* zebra = level->transform().Find("Animals/Zebra");
  auto* message = Get<Label>("UI/Message");
  // Needed for the comparisons below to mean anything: an unresolved reference would equal an
  // object that was not found, since both are null.
  ASSERT_TRUE(gazelle && zebra && message);
  ASSERT_EQ(gm->level.size(), 2u);
  const LevelDetails& dawn = gm->level[0];
  EXPECT_EQ(dawn.title, "Dawn");
  EXPECT_FLOAT_EQ(dawn.LevelTime, 120.5f);
  EXPECT_EQ(dawn.difficulty, Difficulty::Easy);
  ASSERT_EQ(dawn.animals.size(), 2u);
  EXPECT_EQ(dawn.animals[0].Get(), gazelle) << "by path";
  EXPECT_EQ(dawn.animals[1].Get(), &zebra->gameObject()) << "by id, to an inactive object";
  ASSERT_EQ(dawn.labels.size(), 1u);
  EXPECT_EQ(dawn.labels[0].Get(), message) << "a component field takes the target's component of its type";
  const LevelDetails& dusk = gm->level[1];
  EXPECT_FLOAT_EQ(dusk.LevelTime, 60) << "fields a record leaves out keep their defaults";
  EXPECT_TRUE(dusk.animals.empty());
  ASSERT_EQ(dusk.labels.size(), 2u);
  EXPECT_EQ(dusk.labels[0].Get(), message);
  EXPECT_EQ(dusk.labels[1], nullptr);

  // References to objects and components.
  EXPECT_EQ(gm->MessageText.Get(), message);
  EXPECT_EQ(message->text, "Go!");
  EXPECT_EQ(message->colour, (rt::Color{0, 1, 0, 1}));
  EXPECT_EQ(gm->player.Get(), engine.Find("Player"));
  EXPECT_EQ(gm->spawnPoint.Get(), &engine.Find("Level1/Spawn")->transform()) << "by a path below an id";
  EXPECT_EQ(gm->nothing, nullptr);
  EXPECT_EQ(gm->anyBehaviour.Get(), Get<Spark>("BombA/Fuse"))
      << "a Ref<Behaviour> takes any behaviour, here one inside a placed template";

  // Active and enabled flags.
  EXPECT_FALSE(zebra->gameObject().ActiveSelf());
  // The zebra's recorder exists and can be read although its object is inactive: inactive objects
  // are still created in full, and only their callbacks are held back.
  EXPECT_FALSE(zebra->gameObject().GetComponent<Recorder>()->IsAwake()) << "an inactive object is not awoken";
  auto* quiet = engine.Find("UI/Message")->GetComponent<Recorder>();
  EXPECT_FALSE(quiet->IsEnabled());
  EXPECT_TRUE(quiet->IsAwake()) << "a disabled behaviour on an active object is awoken but not enabled";
  EXPECT_FALSE(quiet->IsActiveAndEnabled());

  // Assets: the same name is one shared copy.
  ASSERT_TRUE(gm->music);
  EXPECT_EQ(gm->music->name, "Drums");
  // Compares the data and not the names, because two separately loaded copies would also have
  // equal names. The next line ties the shared copy to the cache's entry.
  EXPECT_EQ(gm->music.data, gm->jingle.data);
  EXPECT_EQ(rt::AssetCache::Of(engine).Find("Sound", "Drums"), gm->music.data);
}

// Follows one template through its prototype in the store, its two placements in the scene and a
// copy made at run time, checking at each step that a change to one does not reach another.
TEST_F(SceneLoadTest, PlacedTemplatesAreIndependentCopiesWithTheirOverrides) {
  ASSERT_TRUE(scenes.LoadScene("GamePlay").Ok());
  // Prototypes live in a scene of their own, apart from the active one.
  rt::Scene& store = engine.TemplateScene();
  ASSERT_EQ(store.Roots().size(), 1u) << "one prototype for two placements and a field";
  rt::GameObject* prototype = store.Roots().front();
  EXPECT_EQ(prototype->name, "Bomb");
  EXPECT_FALSE(prototype->ActiveInHierarchy());
  EXPECT_FALSE(prototype->GetComponent<Mine>()->IsAwake()) << "template objects never run";

  rt::GameObject* a = engine.Find("BombA");
  rt::GameObject* b = engine.Find("BombB");
  ASSERT_TRUE(a && b);
  auto* mineA = a->GetComponent<Mine>();
  auto* mineB = b->GetComponent<Mine>();
  // The delays are chosen to differ, 2 and 7.5 here against 5 in the prototype, so a value shared
  // between copies or written back to the template would show.
  EXPECT_FLOAT_EQ(mineA->delay, 2);
  EXPECT_FLOAT_EQ(mineB->delay, 7.5f);
  EXPECT_EQ(mineA->damage, 40) << "fields not overridden come from the template";
  EXPECT_FLOAT_EQ(prototype->GetComponent<Mine>()->delay, 5) << "overrides do not touch the prototype";
  EXPECT_EQ(mineA->target.Get(), engine.Find("Player")) << "an override may refer to the scene around it";
  EXPECT_EQ(mineB->target, nullptr);
  // Each expected Spark is looked up under that bomb's own Fuse child, so a reference still
  // pointing at the prototype or at the other bomb fails.
  EXPECT_EQ(mineA->spark.Get(), a->transform().Find("Fuse")->gameObject().GetComponent<Spark>())
      << "a reference inside the template points into its own copy";
  EXPECT_EQ(mineB->spark.Get(), b->transform().Find("Fuse")->gameObject().GetComponent<Spark>());
  EXPECT_EQ(mineA->spark->colour, (rt::Color{1, 0, 0, 1}));
  EXPECT_EQ(mineB->spark->colour, (rt::Color{1, 1, 0, 1}));

  EXPECT_TRUE(Near(a->transform().Position(), {3, 0, 0})) << "the placement's position replaces the template's";
  EXPECT_TRUE(Near(b->transform().Position(), {0, 0.5f, 0})) << "without one the template's own is kept";
  EXPECT_EQ(a->tag, "Explosive");
  EXPECT_EQ(b->tag, "Dud");
  EXPECT_EQ(a->layer, 8);
  // Two children: the template's Fuse at index 0 and the one the placement adds at index 1.
  ASSERT_EQ(b->transform().ChildCount(), 2);
  EXPECT_EQ(b->transform().GetChild(1)->gameObject().GetComponent<Label>()->text, "B")
      << "a placement's own children come after the template's";
  // A reference from elsewhere in the scene to a placement resolves to the placed copy, not to the
  // prototype.
  EXPECT_EQ(engine.Find("Player")->GetComponent<Recorder>()->partner.Get(), b);

  // The field naming the template copies it at run time.
  auto* gm = engine.FindObjectOfType<LevelManager>();
  ASSERT_TRUE(gm->BombTemplate);
  EXPECT_EQ(gm->BombTemplate->Root(), prototype);
  rt::GameObject* thrown = rt::Instantiate(gm->BombTemplate, {0, 5, 0}, rt::Identity());
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->name, "Bomb(Clone)");
  // The copy joins the active scene although its source sits in the template store.
  EXPECT_EQ(thrown->GetScene(), &engine.ActiveScene());
  EXPECT_EQ(thrown->GetComponent<Mine>()->spark.Get(), thrown->transform().Find("Fuse")->gameObject().GetComponent<Spark>());
  // No frame has run since Instantiate, so the copy is awoken within the call itself.
  EXPECT_TRUE(thrown->GetComponent<Mine>()->IsAwake());
}

TEST_F(SceneLoadTest, EveryObjectIsCreatedBeforeAnyIsAwokenAndNoneStartsBeforeTheFrame) {
  ASSERT_TRUE(scenes.LoadScene("GamePlay").Ok());
  using Lines = std::vector<std::string>;
  // Awake and OnEnable come in pairs, object by object, not as one pass of Awake followed by one
  // of OnEnable.
  EXPECT_EQ(Journal(), (Lines{"Awake Level1", "OnEnable Level1", "Awake Gazelle", "OnEnable Gazelle", "Awake Quiet",
                              "Awake Player", "OnEnable Player"}))
      << "creation order; the inactive zebra waits and the disabled recorder is awoken only";
  // Cleared so that the next comparison sees only what the frame adds.
  Journal().clear();
  engine.Frame(0.02f);
  // Quiet is absent: it was awoken by the load, but a disabled behaviour gets no Start.
  EXPECT_EQ(Journal(), (Lines{"Start Level1", "Start Gazelle", "Start Player"}));
}

// The three errors sit in three different objects, so the list is complete only if checking goes
// on past the first one.
TEST_F(SceneLoadTest, ValidationReportsEveryErrorOfAFileInFileOrder) {
  std::vector<rt::SceneError> errors = rt::ValidateFile(kData / "Broken.json");
  std::vector<std::string> lines;
  for (const auto& e : errors) lines.push_back(e.Line());
  const std::string file = (kData / "Broken.json").string();
  EXPECT_EQ(lines, (std::vector<std::string>{
                       file + ": /objects/0/components/0/fields/text: expected string, found int 3",
                       file + ": /objects/1/components/0/type: expected a component type, found \"Labl\" (did you mean \"Label\"?)",
                       file + ": /objects/2/colour: expected an object key (name, id, tag, layer, active, position, rotation, "
                              "scale, components, children), found \"colour\"",
                   }));
  // An empty list is how a valid file is reported.
  EXPECT_TRUE(rt::ValidateFile(kData / "GamePlay.json").empty());
  EXPECT_TRUE(rt::ValidateFile(kData / "templates" / "Bomb.json").empty()) << "a file under templates/ is read as a template";
}

TEST_F(SceneLoadTest, ARefusedSceneLeavesTheCurrentSceneAndCreatesNothing) {
  ASSERT_TRUE(scenes.LoadScene("MainMenu").Ok());
  const size_t objects = engine.ObjectCount();
  const size_t handles = rt::HandleTable::LiveCount();
  const size_t assets = rt::AssetCache::Of(engine).Count();
  // MainMenu's own callbacks are dropped here, and the log capture starts only now, so both hold
  // nothing but what the refusals cause.
  Journal().clear();
  rt::LogCapture log;

  // Its template and its sound would load; a bad value elsewhere refuses the whole file.
  const std::string text = R"({"objects": [
      {"template": "Bomb"},
      {"name": "M", "components": [{"type": "LevelManager", "fields": {"music": "Flute", "lives": "many"}}]}]})";
  // The name is only a label for the text and becomes the prefix of the error line; no such file
  // is needed.
  rt::SceneReader reader(text, "inline.json", &engine);
  // Checks the text without building a scene from it. The single error that follows also shows
  // that "Bomb" and "Flute" were accepted.
  reader.CheckAll();
  ASSERT_EQ(reader.Errors().size(), 1u);
  EXPECT_EQ(reader.Errors()[0].Line(), "inline.json: /objects/1/components/0/fields/lives: expected int, found string \"many\"");

  rt::SceneLoadResult refused = scenes.LoadSceneFile(kData / "Broken.json");
  EXPECT_FALSE(refused.Ok());
  // Validating this file yields three errors, yet exactly one error line is logged, the same one
  // the result carries.
  EXPECT_EQ(log.Lines("error"), std::vector<std::string>{refused.Error()}) << "a refusal is logged with its first line";
  EXPECT_EQ(engine.ActiveScene().name, "MainMenu");
  EXPECT_EQ(engine.ObjectCount(), objects);
  EXPECT_EQ(rt::HandleTable::LiveCount(), handles);
  // Still zero even though the text checked above places Bomb, so checking leaves no prototype
  // behind.
  EXPECT_EQ(engine.TemplateScene().Roots().size(), 0u);
  EXPECT_EQ(rt::AssetCache::Of(engine).Count(), assets);
  EXPECT_TRUE(Journal().empty()) << "nothing was awoken or destroyed";
}

// Starts with no scene loaded by the test, so the prototype enters the store through LoadTemplate
// alone, and a scene loaded later has to find it there.
TEST_F(SceneLoadTest, TemplatesLoadByNameOutsideScenes) {
  std::string why;
  rt::Asset<rt::Template> bomb = rt::LoadTemplate("Bomb", &why);
  ASSERT_TRUE(bomb) << why;
  EXPECT_EQ(rt::LoadTemplate("Bomb").data, bomb.data) << "loaded once per engine";
  rt::GameObject* copy = rt::Instantiate(bomb, {1, 2, 3}, rt::Identity());
  EXPECT_TRUE(Near(copy->transform().Position(), {1, 2, 3}));

  // A scene placing a template already in the store copies that prototype.
  ASSERT_TRUE(scenes.LoadScene("GamePlay").Ok());
  // One root means the prototype outlived the scene load and was not built a second time; the next
  // line confirms that the scene's field holds the same data.
  EXPECT_EQ(engine.TemplateScene().Roots().size(), 1u);
  EXPECT_EQ(engine.FindObjectOfType<LevelManager>()->BombTemplate.data, bomb.data);

  rt::LogCapture log;
  // A missing template gives an empty asset. The reason goes both to the caller's string,
  // replacing what it held, and to the log.
  EXPECT_FALSE(rt::LoadTemplate("Missing", &why));
  EXPECT_EQ(why, "no file " + (kData / "templates" / "Missing.json").string());
  EXPECT_TRUE(log.Contains("Missing.json"));
}

}  // namespace
}  // namespace scenetest
