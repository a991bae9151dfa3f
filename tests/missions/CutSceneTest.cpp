// The cut-scene camera on a small scene run with 0.05 s frames: the travel, the wait for the
// proceed button on the first two levels, the circling of 360 frames and the hand-over 2 s
// later; and the bundled first two levels, which open with it.

#include "missions/CamMovScript.h"
#include "platform/ui/Button.h"
#include "support/BundledGame.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::MissionScene;
using rt::Vec3;

// One second is 20 frames at this length, so the travel takes 40 frames, the circling 18 s and the
// delay before the hand-over another 40 frames.
constexpr float kFrame = 0.05f;  // s
// The three points share x = 0: half-way along the travel is (0, 7, -21), and seen from above the
// circle round the focus has a radius of 12.
const Vec3 kFrom{0, 10, -30}, kTo{0, 4, -12}, kFocus{0, 1, 0};

// Level `levelNumber` of a mission whose record names a cut-scene camera travelling from
// kFrom to kTo in 2 s while it looks at kFocus, circling at 15 degrees/s; the third-person
// camera waits switched off, the level's two enemies hidden.
struct CutScene {
  MissionScene s;
  rt::GameObject* camera = nullptr;
  game::CamMovScript* script = nullptr;
  rt::GameObject* focus = nullptr;

  // Adds `levelNumber` levels and runs the last of them, so the cut-scene camera goes on
  // `records.back()`. With 3 there are three records and the manager runs index 2. The records and
  // the objects they point to are filled in before Build, because the manager starts its level
  // there.
  explicit CutScene(int levelNumber) {
    for (int i = 0; i < levelNumber; ++i) {
      game::LevelDetails& record = s.AddLevel(2);
      record.IsLevel1 = i == 0;
      // The first message is on show once the manager exists, so the next step brings "proceed
      // seen" and the one after it "hand-over". The tests read from the text how many steps were
      // taken.
      record.Message = {"opening", "proceed seen", "hand-over", "hunt"};
      record.ThirdPersonCam = s.CameraRig();
      record.GamePlayPanel = s.walkingControls;
    }
    focus = s.engine.CreateObject("Focus");
    focus->transform().SetPosition(kFocus);
    rt::GameObject* from = s.engine.CreateObject("From");
    from->transform().SetPosition(kFrom);
    rt::GameObject* to = s.engine.CreateObject("To");
    to->transform().SetPosition(kTo);
    camera = s.engine.CreateObject("CutSceneCamera");
    camera->transform().SetPosition(kFrom);
    s.records.back().CutSceneCam = camera->AddComponent<rt::Camera>();
    script = camera->AddComponent<game::CamMovScript>();
    script->targetObject = focus;
    script->Target1 = &from->transform();
    script->Target2 = &to->transform();
    // Progress along the travel grows by 0.5 per second, 0.025 a frame, and is complete after 2 s;
    // the half-way check at 1 s depends on it.
    script->lerpMultiplier = 0.5f;
    script->RotationSpeed = 15;
    s.Build([&](game::GameManager& gm) {
      gm.TestMode = true;
      gm.TestLevelNumber = levelNumber;
    });
    // Switched off after Build, so that finding the rig active later can be put down to the
    // hand-over.
    s.cameraRig->gameObject().SetActive(false);
  }

  void Frames(int n) { s.engine.RunFrames(n, kFrame); }
  // Rounds instead of truncating: 1.9 / 0.05 in float can come out just below 38, and a plain cast
  // would then run 37 frames.
  void RunFor(float seconds) { Frames(static_cast<int>(std::lround(seconds / kFrame))); }
  void Proceed() { s.manager->DoProceed(); }
  // Whether the camera looks straight at the focus.
  bool LooksAtFocus() const {
    // Both vectors have length 1, so the dot product is the cosine of the angle between them;
    // above 0.9999 means less than about 0.8 degrees off.
    return rt::Dot(camera->transform().Forward(), rt::Normalized(kFocus - camera->transform().Position())) > 0.9999f;
  }
  // Frames until the circling has started, at most `limit`.
  int FramesUntilCircling(int limit) {
    // Gives 0 if the circling is already on and `limit` if it did not start, so a caller must
    // compare the result with a time well below the limit.
    int n = 0;
    while (!script->startRotation && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
};

// Runs the circling, begun at the end of the travel, to its end and checks what every level
// shares: 360 frames round the focus at the circling speed, looking at it, and the hand-over
// 2 s later.
void CircleAndHandOver(CutScene& c) {
  const Vec3 start = kTo;
  const float radius = rt::Distance(Vec3{start.x, 0, start.z}, Vec3{kFocus.x, 0, kFocus.z});
  // Frames of circling may have run before this call, so the count begins with those already
  // spent: with 358 left it starts at 2 and still has to end at 360.
  int frames = 360 - static_cast<int>(c.script->CirclingFramesLeft());
  bool onCircle = true, looking = true;
  // The cap of 1000 turns a circling that does not finish into a failed count instead of an
  // endless loop.
  while (c.script->CirclingFramesLeft() > 0 && frames < 1000) {
    c.Frames(1);
    ++frames;
    const Vec3 p = c.camera->transform().Position();
    // One bad frame makes the flag false for good, so the whole circle is judged by a single
    // expectation after the loop. Distance is measured on the ground plane, height separately.
    onCircle = onCircle && std::abs(rt::Distance(Vec3{p.x, 0, p.z}, Vec3{kFocus.x, 0, kFocus.z}) - radius) < 1e-2f &&
               std::abs(p.y - start.y) < 1e-4f;
    looking = looking && c.LooksAtFocus();
  }
  EXPECT_EQ(frames, 360) << "the circling lasts 360 frames";
  EXPECT_TRUE(onCircle) << "round the focus at a constant radius and height";
  EXPECT_TRUE(looking) << "looking at the focus all the way";
  const float covered = 15.0f * 360 * kFrame;  // 270 degrees
  const Vec3 expected = rt::RotateAround(start, kFocus, rt::vec::kUp, covered);
  // At radius 12 one frame of 0.75 degrees moves the camera about 0.16, so a tolerance of 0.05
  // still notices a single frame too many or too few.
  EXPECT_LT(rt::Distance(c.camera->transform().Position(), expected), 0.05f)
      << "it covered the circling speed times the circling time (" << covered << " degrees)";

  // 38 frames here and 4 more below put the two checks on either side of the 40th frame, when the
  // switch is due.
  c.RunFor(1.9f);
  EXPECT_TRUE(c.camera->ActiveSelf()) << "1.9 s after the circling the camera is still on";
  EXPECT_FALSE(c.s.cameraRig->gameObject().ActiveSelf());
  c.RunFor(0.2f);
  EXPECT_FALSE(c.camera->ActiveSelf()) << "2 s after the circling the camera switched itself off";
  EXPECT_TRUE(c.s.cameraRig->gameObject().ActiveSelf()) << "and the third-person camera took over";
}

TEST(CutSceneTest, TravelsLookingAtItsTarget) {
  CutScene c(3);
  c.RunFor(1);
  EXPECT_LT(rt::Distance(c.camera->transform().Position(), (kFrom + kTo) * 0.5f), 1e-3f) << "half-way after 1 s";
  EXPECT_TRUE(c.LooksAtFocus());
  c.RunFor(1);
  EXPECT_LT(rt::Distance(c.camera->transform().Position(), kTo), 1e-4f) << "at its end point after 2 s";
}

TEST(CutSceneTest, OnTheTrainingLevelTheFirstPressShowsAMessageAndTheSecondStartsTheCircling) {
  CutScene c(1);
  // The travel ends after 2 s, which leaves 5 s of waiting in which a circling that started by
  // itself would show.
  c.RunFor(7);
  EXPECT_LT(rt::Distance(c.camera->transform().Position(), kTo), 1e-4f) << "after the travel it waits at its end point";
  EXPECT_FALSE(c.script->startRotation);

  c.Proceed();
  c.Frames(1);
  EXPECT_EQ(c.s.messageText->text, "proceed seen") << "the first press shows the next message";
  // Ten times the 0.5 s delay that follows the second press, so a circling merely delayed by the
  // first press would be caught.
  c.RunFor(5);
  EXPECT_FALSE(c.script->startRotation) << "and nothing else: the camera waits for the second press";
  EXPECT_FALSE(c.s.levels[0].enemies[0]->ActiveSelf());

  c.Proceed();
  // 0.5 s is 10 frames, and the tolerance of one frame accepts 9 to 11. Without a start the result
  // is 100 frames, or 5 s, and the check fails.
  const int frames = c.FramesUntilCircling(100);
  EXPECT_NEAR(frames * kFrame, 0.5f, kFrame + 1e-4f) << "the second press starts the circling 0.5 s later";
  // The enemies get one more frame to appear. CircleAndHandOver copes with it, since it takes the
  // frames already circled from the script's counter.
  c.Frames(1);
  EXPECT_TRUE(c.s.levels[0].enemies[0]->ActiveSelf() && c.s.levels[0].enemies[1]->ActiveSelf())
      << "the level's enemies appear with the circling";

  CircleAndHandOver(c);
  EXPECT_EQ(c.s.messageText->text, "hand-over") << "the hand-over shows the next message";
  EXPECT_FALSE(c.s.levels[0].enemies[0]->ActiveSelf() || c.s.levels[0].enemies[1]->ActiveSelf())
      << "and puts the enemies away again";
}

TEST(CutSceneTest, OnTheSecondLevelTheFirstPressShowsAMessageAndTheCirclingFollowsByItself) {
  CutScene c(2);
  c.RunFor(7);
  EXPECT_FALSE(c.script->startRotation) << "after the travel the camera waits for the proceed button";
  // Controls and box are put by hand into the opposite of the state expected later, so the checks
  // below cannot pass on what was there from the start.
  c.s.walkingControls->SetActive(false);
  c.s.messageBox->SetActive(true);

  c.Proceed();
  const int frames = c.FramesUntilCircling(100);
  EXPECT_EQ(c.s.messageText->text, "proceed seen") << "the press shows the next message";
  EXPECT_FALSE(c.s.messageBox->ActiveSelf()) << "and the camera closes the box itself";
  // 11 frames are expected: one in which the press is taken up and 10 for the delay.
  EXPECT_NEAR(frames * kFrame, 0.55f, kFrame + 1e-4f) << "the circling starts 0.5 s after the frame after the press";
  EXPECT_FALSE(c.s.manager->Proceed) << "no press is left over";

  CircleAndHandOver(c);
  EXPECT_TRUE(c.s.walkingControls->ActiveSelf()) << "the hand-over gives the in-play controls back";
}

TEST(CutSceneTest, OnOtherLevelsItKeepsLookingAndCirclesOnlyWhenToldTo) {
  CutScene c(3);
  c.RunFor(3);
  c.Proceed();
  c.RunFor(5);
  EXPECT_FALSE(c.script->startRotation) << "the proceed button does not start it";
  EXPECT_LT(rt::Distance(c.camera->transform().Position(), kTo), 1e-4f);
  EXPECT_TRUE(c.LooksAtFocus());
  // An untouched counter shows that no circling frame has run, which the start flag alone would
  // not prove.
  EXPECT_EQ(c.script->CirclingFramesLeft(), 360);

  c.script->Invoke("StartRotation", 0);
  c.Frames(1);
  // Stops the test here on failure, because the helper below would otherwise run its full 1000
  // frames without any circling.
  ASSERT_TRUE(c.script->startRotation) << "StartRotation called by name starts it";
  CircleAndHandOver(c);
}

// The bundled first two levels open with their cut-scene and hand over to the walking player;
// their clock waits for the hand-over.
TEST(CutSceneTest, TheBundledFirstTwoLevelsOpenWithTheCutScene) {
  for (int level : {1, 2}) {
    SCOPED_TRACE("level " + std::to_string(level));
    testsupport::BundledGame game;
    game.frame = 1.0f / 60;
    ASSERT_NE(game.PlayLevel(level), nullptr);
    game.RunFor(game.frame);
    const std::string root = "Level" + std::to_string(level);
    rt::GameObject* camera = game.engine.Find(root + "/CutScene/Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(rt::Camera::Main(), nullptr);
    EXPECT_EQ(rt::Camera::Main(), camera->GetComponent<rt::Camera>()) << "the opening is seen through the cut-scene camera";
    EXPECT_EQ(game.engine.Find("CameraRig"), nullptr);
    auto* script = camera->GetComponent<game::CamMovScript>();

    game::GameManager& manager = *game::GameManager::Instance().Get();
    const float levelTime = manager.Level().LevelTime;
    ASSERT_TRUE(manager.Level().isTimeLevel);

    // Looks the button up again for each click, so no pointer to it is kept across the frames in
    // between.
    auto proceed = [&] { game.engine.Find("UI/ProceedButton")->GetComponent<rt::Button>()->Click(); };
    game.RunFor(10);
    EXPECT_FALSE(script->startRotation) << "it waits for the proceed button";
    // Exact equality is meant: not even one frame's subtraction may have happened.
    EXPECT_EQ(manager.TimeLeft, levelTime) << "10 s into the cut-scene the clock has not started";
    proceed();
    // Long enough for the second level to pass its half-second delay and start, and for the first
    // level to show that it does not.
    game.RunFor(3);
    if (level == 1) {
      EXPECT_FALSE(script->startRotation) << "the training level waits for a second press";
      proceed();
      game.RunFor(1);
    }
    EXPECT_TRUE(script->startRotation) << "it circles";
    // At 60 frames a second the circling and the 2 s after it need about 480 frames, so the cap of
    // 1000 ends the loop only if the hand-over fails to come.
    for (int frames = 0; !game.engine.Find("CameraRig") && frames < 1000; ++frames) game.RunFor(game.frame);
    EXPECT_EQ(game.engine.Find(root + "/CutScene/Camera"), nullptr) << "and hands over";
    EXPECT_NE(game.engine.Find("CameraRig"), nullptr) << "to the third-person camera";
    EXPECT_NE(game.engine.Find("Player"), nullptr);
    // The loop notices the hand-over at the end of a frame in which the clock may already have
    // run, hence the allowance of one and a half frames.
    EXPECT_NEAR(manager.TimeLeft, levelTime, 1.5f * game.frame) << "the whole time is left at the hand-over";
    game.RunFor(1);
    EXPECT_NEAR(manager.TimeLeft, levelTime - 1, 2.5f * game.frame) << "and from then on the clock runs";
    EXPECT_EQ(game.log.Lines("error").size(), 0u);
  }
}

}  // namespace
