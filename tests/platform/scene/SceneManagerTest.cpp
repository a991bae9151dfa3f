// The scene manager: asynchronous loads over several frames while the current scene runs,
// replacement at the end of a frame, survivors across loads, refusals that change nothing.

#include "SceneFixture.h"

#include <algorithm>

using testsupport::Journal;
using testsupport::Recorder;
using Lines = std::vector<std::string>;

namespace scenetest {
namespace {

constexpr float kDt = 0.02f;

// Asks for a synchronous load from inside its Update, then keeps using itself.
class SceneSwitch : public rt::Behaviour {
  RT_COMPONENT(SceneSwitch, rt::Behaviour)
 public:
  std::string next;
  int updatesAfterAsking = 0;
  void Update() override {
    if (next.empty()) return;
    // The name is moved out and the field cleared before the load is asked for, so one assignment
    // to next gives one request. clear() is needed because a moved-from string has no guaranteed
    // content, and the empty string is what the check above reads as no request.
    std::string target = std::move(next);
    next.clear();
    rt::SceneManager::Current().LoadScene(target);
    ++updatesAfterAsking;  // still alive: the scene is replaced at the end of the frame
  }
};
RT_REGISTER(SceneSwitch) { RT_FIELD(next); }

class SceneManagerTest : public SceneFixture {
 protected:
  // Counts whole lines only, over what has been written since the journal was last cleared, so a
  // test clears it before the stretch it wants to measure.
  size_t Count(const std::string& line) const { return static_cast<size_t>(std::count(Journal().begin(), Journal().end(), line)); }

  // Runs frames until `op` is done; returns the progress seen after each frame.
  std::vector<float> RunUntilDone(const std::shared_ptr<rt::SceneLoadOperation>& op, int limit = 50) {
    std::vector<float> progress;
    // The limit keeps a load that never finishes from hanging the test. The vector does not tell
    // the two endings apart, so callers check IsDone() themselves. An operation that is already
    // done runs no frame and gives an empty vector.
    for (int i = 0; i < limit && !op->IsDone(); ++i) {
      engine.Frame(kDt);
      progress.push_back(op->Progress());
    }
    return progress;
  }
};

TEST_F(SceneManagerTest, MenuToGameAndBackAsynchronouslyWithASurvivor) {
  rt::LogCapture log;
  ASSERT_TRUE(scenes.LoadScene("MainMenu").Ok());
  engine.Frame(kDt);
  rt::GameObject* music = engine.Find("Music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->GetScene(), &engine.PersistentScene()) << "the survivor keeps itself on its first Awake";

  // Drops the lines of the first menu load, so that the counts and the order checked below belong
  // to this load.
  Journal().clear();
  auto toGame = scenes.LoadSceneAsync("GamePlay");
  EXPECT_FALSE(toGame->IsDone());
  EXPECT_EQ(toGame->Progress(), 0.0f);
  std::vector<float> progress = RunUntilDone(toGame);
  ASSERT_TRUE(toGame->IsDone());
  EXPECT_FALSE(toGame->Failed()) << toGame->Error();
  EXPECT_GE(progress.size(), 4u) << "read, parse, structure and values each take a frame";
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GT(progress[0], 0.0f);
  EXPECT_LT(progress[progress.size() - 2], 1.0f) << "progress is reported before the last frame";
  EXPECT_EQ(progress.back(), 1.0f);
  // RunUntilDone adds one progress value per frame and the menu writes one line per Update, so the
  // two numbers match only if no frame of the load skipped the menu.
  EXPECT_EQ(Count("Update Menu"), progress.size()) << "the menu keeps running in every frame of the load";
  EXPECT_EQ(toGame->SceneName(), "GamePlay");

  // The replacement at the end of the last frame: the menu goes, the game is created whole.
  auto menuGone = std::find(Journal().begin(), Journal().end(), "OnDestroy Menu");
  auto gameAwake = std::find(Journal().begin(), Journal().end(), "Awake Level1");
  // The journal is in call order, so an earlier iterator means an earlier call; the comparison
  // below needs menuGone to be a real entry.
  ASSERT_NE(menuGone, Journal().end());
  EXPECT_LT(menuGone, gameAwake) << "the old scene is destroyed before the new one is awoken";
  EXPECT_EQ(std::find(Journal().begin(), Journal().end(), "Start Level1"), Journal().end())
      << "nothing of the new scene starts in the frame that built it";
  EXPECT_EQ(engine.ActiveScene().name, "GamePlay");
  EXPECT_EQ(engine.Find("Menu"), nullptr);
  EXPECT_EQ(engine.Find("Music"), music) << "the survivor stays across the load";

  engine.Frame(kDt);
  EXPECT_EQ(Count("Start Level1"), 1u);

  auto toMenu = scenes.LoadSceneAsync("MainMenu");
  RunUntilDone(toMenu);
  ASSERT_TRUE(toMenu->IsDone() && !toMenu->Failed()) << toMenu->Error();
  engine.Frame(kDt);
  EXPECT_EQ(engine.ActiveScene().name, "MainMenu");
  // Loading the menu again creates a second Survivor. Its Awake finds instance already set and
  // destroys its own object, which leaves the first one, while awakes has counted both.
  EXPECT_EQ(engine.FindObjectsOfType<Survivor>().size(), 1u) << "the second menu's music removed itself";
  EXPECT_EQ(engine.Find("Music"), music);
  EXPECT_EQ(Survivor::awakes, 2) << "process-wide values survive loads";
  EXPECT_EQ(engine.FindObjectOfType<LevelManager>(), nullptr);
  EXPECT_EQ(log.Lines("scene"), (Lines{"loaded MainMenu", "loaded GamePlay", "loaded MainMenu"}));
}

TEST_F(SceneManagerTest, ARefusedAsynchronousLoadEndsFailedAndTheSceneRunsOn) {
  ASSERT_TRUE(scenes.LoadScene("MainMenu").Ok());
  engine.Frame(kDt);
  // Taken after the menu has run a frame, as the number that both refused loads must leave
  // unchanged.
  const size_t objects = engine.ObjectCount();
  rt::LogCapture log;
  Journal().clear();

  // Both loads are asked for before a frame runs, so two operations are outstanding at once. The
  // error lines are later expected in the order of asking.
  auto op = scenes.LoadSceneAsync("Broken");
  auto missing = scenes.LoadSceneAsync("NoSuchScene");
  RunUntilDone(op);
  RunUntilDone(missing);
  ASSERT_TRUE(op->IsDone() && missing->IsDone());
  EXPECT_TRUE(op->Failed());
  // Three errors from one file show that checking goes on after the first one and gathers the
  // rest.
  EXPECT_EQ(op->Result().errors.size(), 3u);
  EXPECT_EQ(missing->Error(), (kData / "NoSuchScene.json").string() + ": expected a scene file, found no file");
  EXPECT_EQ(log.Lines("error"), (Lines{op->Error(), missing->Error()}));
  EXPECT_EQ(engine.ActiveScene().name, "MainMenu");
  EXPECT_EQ(engine.ObjectCount(), objects);
  EXPECT_EQ(Count("OnDestroy Menu"), 0u);
  EXPECT_GT(Count("Update Menu"), 4u);
  EXPECT_FALSE(scenes.Loading());
}

TEST_F(SceneManagerTest, ALoadAskedForDuringUpdateReplacesTheSceneAtTheEndOfTheFrame) {
  rt::GameObject* switcher = engine.CreateObject("Switch");
  auto* s = switcher->AddComponent<SceneSwitch>();
  s->next = "MainMenu";
  // The Ref turns null when its object is destroyed, so it can be compared after the frame; the
  // plain pointer s must not be used from there on.
  rt::Ref<SceneSwitch> ref = s;
  engine.Frame(kDt);
  EXPECT_EQ(engine.ActiveScene().name, "MainMenu");
  EXPECT_EQ(ref, nullptr) << "the old scene's objects are gone after the frame";
  EXPECT_NE(engine.Find("Menu"), nullptr);
  // SceneSwitch writes nothing to the journal, so the first line has to come from the scene that
  // replaced it.
  EXPECT_EQ(Journal().front(), "Awake Menu");
}

}  // namespace
}  // namespace scenetest
