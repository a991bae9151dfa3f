// The bundled hunting level: a herd of twelve gazelles on generated hills, loaded from the
// gameplay scene as the menu would start it.

#include "animals/CustomAI.h"
#include "menu/MainMenuManager.h"
#include "missions/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/WorldHash.h"
#include "platform/nav/NavSystem.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/StandardSystems.h"
#include "platform/shooter/HitEffect.h"
#include "platform/shooter/Projectile.h"
#include "platform/terrain/Terrain.h"

#include "support/BundledGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using game::CustomAI;
using rt::Vec3;

// Plays whole levels of the bundled game at 1/30 s a frame and checks the results on the live
// objects. A Hunt loads a level, the tests advance it with Seconds or single engine frames, then
// read the herd, terrain, navigation, mission manager and log. Kills go through HitEffect and show
// up in the manager's kill count, and the completion checks come a few frames later, so the order
// of hits and waits matters. The last test plays one level twice and compares world hashes.
constexpr float kFrame = 1.0f / 30;

// The bundled gameplay scene on one level, at the animals' frame time.
struct Hunt : testsupport::BundledGame {
  game::GameManager* manager = nullptr;
  // The frame time is set before PlayLevel, so it is in place while the level loads. levelNumber
  // counts from 1, while the manager's CurrentLevel counts from 0: level 4 reads back as 3.
  explicit Hunt(int levelNumber) {
    frame = kFrame;
    manager = PlayLevel(levelNumber);
  }
  void Seconds(float s) { RunFor(s); }
  // Asks the engine afresh on each call, so it gives the animals that exist now. A vector saved
  // earlier does not shrink when animals are removed.
  std::vector<CustomAI*> Herd() const { return engine.FindObjectsOfType<CustomAI>(); }
};

TEST(HuntingLevelTest, TheHerdLeavesItsContainerScattersMarkersAndWandersOverTheHills) {
  Hunt hunt(4);
  ASSERT_NE(hunt.manager, nullptr);
  EXPECT_EQ(hunt.manager->CurrentLevel, 3);
  // 0.5 s is 15 frames, enough for each animal to place its five markers at one a frame.
  hunt.Seconds(0.5f);
  std::vector<CustomAI*> herd = hunt.Herd();
  ASSERT_EQ(herd.size(), 12u);
  rt::Terrain* hills = rt::Terrain::Active();
  ASSERT_NE(hills, nullptr);
  EXPECT_EQ(hills->gameObject().Path(), "Level4/Terrain");
  std::vector<Vec3> start;
  for (CustomAI* ai : herd) {
    EXPECT_EQ(ai->transform().Parent(), nullptr) << ai->Name() << " left Herd4";
    EXPECT_EQ(ai->GetLevelNumber(), 4);
    EXPECT_EQ(ai->TargetsForAI.size(), 5u) << "five markers, one a frame";
    EXPECT_TRUE(ai->GetComponent<rt::NavMeshAgent>()->IsOnNavMesh());
    start.push_back(ai->transform().Position());
  }
  EXPECT_EQ(hunt.manager->listeners.size(), 12u);

  hunt.Seconds(20);
  int moved = 0;
  float worst = 0;
  for (size_t i = 0; i < herd.size(); ++i) {
    const Vec3 p = herd[i]->transform().Position();
    // The comparison adds 0 or 1. Only x and z count, so sliding up or down a slope is not taken
    // for walking.
    moved += std::hypot(p.x - start[i].x, p.z - start[i].z) > 3;
    worst = std::max(worst, std::abs(p.y - hills->SampleHeight(p)));
  }
  EXPECT_GE(moved, 10) << "the wanderers walk towards their markers";
  EXPECT_LT(worst, 0.4f) << "on the hills' surface";

}

TEST(HuntingLevelTest, AShotScaresTheHerdAndSixGazellesAndTwoPoachersCompleteTheMission) {
  Hunt hunt(4);
  hunt.Seconds(1);
  std::vector<CustomAI*> herd = hunt.Herd();
  ASSERT_EQ(herd.size(), 12u);
  Vec3 middle{0, 0, 0};
  // Adding a twelfth of each position gives the herd's centre; the divisor relies on the size
  // check just above.
  for (CustomAI* ai : herd) middle += ai->transform().Position() / 12.0f;

  rt::GameObject* bullet = hunt.engine.CreateObject("Bullet");
  // The bullet is inactive while it is placed and given its Projectile, so it comes to life at the
  // herd's centre and not where it was created. No frame runs between SetActive(true) and the
  // checks below: the herd has to hear the shot during activation.
  bullet->SetActive(false);
  bullet->transform().SetPosition(middle + Vec3(0, 1, 0));
  bullet->AddComponent<rt::Projectile>();
  bullet->SetActive(true);
  for (CustomAI* ai : herd) {
    // The same point as the bullet's, 1 m above the centre. An animal exactly at its hearing
    // radius counts as having heard.
    const bool heard = rt::Distance(ai->transform().Position(), middle + Vec3(0, 1, 0)) <= ai->HearingRadius;
    EXPECT_EQ(ai->isFleeing, heard) << ai->Name();
  }
  hunt.Seconds(2);
  float fastest = 0;
  for (CustomAI* ai : herd) fastest = std::max(fastest, rt::Magnitude(ai->GetComponent<rt::NavMeshAgent>()->Velocity()));
  EXPECT_GT(fastest, 6.0f) << "fleeing gazelles run";

  rt::HitEffect* effects = hunt.engine.CreateObject("Effects")->AddComponent<rt::HitEffect>();
  for (int k = 0; k < 6; ++k) {
    // The hit lands on the Head child while isDead sits on the animal above it, so this also
    // checks that a hit on a child reaches its owner.
    rt::GameObject& head = herd[static_cast<size_t>(k)]->transform().Find("Head")->gameObject();
    EXPECT_EQ(effects->Apply({&head, nullptr, head.transform().Position(), {0, 0, -1}, 30}), 1);
    EXPECT_TRUE(herd[static_cast<size_t>(k)]->isDead);
  }
  EXPECT_EQ(hunt.manager->KilledByPlayer, 6);
  // Three frames in which the manager could complete the mission; without them the check below
  // would prove little.
  hunt.Seconds(0.1f);
  EXPECT_FALSE(hunt.manager->GameCompleted) << "the two poachers are still out";

  // The poachers' deaths count too; the one that reaches the goal lights the flare.
  for (const char* name : {"Level4/Poachers/Poacher1", "Level4/Poachers/Poacher2"}) {
    rt::GameObject* poacher = hunt.engine.Find(name);
    ASSERT_NE(poacher, nullptr) << name;
    EXPECT_EQ(effects->Apply({poacher, nullptr, poacher->transform().Position(), {0, 0, -1}, 100}), 1) << name;
  }
  EXPECT_EQ(hunt.manager->KilledByPlayer, 8);
  EXPECT_NE(hunt.engine.Find("Level4/Flare"), nullptr) << "the additional goal is shown";
  EXPECT_TRUE(hunt.log.Contains("Poacher2====== death event called 2"));
  EXPECT_FALSE(hunt.log.Contains("Poacher1====== death event called 2")) << "the first poacher fell short of the goal";
  hunt.Seconds(0.1f);
  EXPECT_TRUE(hunt.manager->GameCompleted);
  hunt.Seconds(2.1f);
  EXPECT_TRUE(hunt.log.Contains("completed level 4"));
  // Since the gazelles fell, 0.1 + 0.1 + 2.1 + 3 = 5.3 s have run, just past the 5 s after which
  // the dead are removed: 12 - 6 = 6 remain.
  hunt.Seconds(3);
  EXPECT_EQ(hunt.Herd().size(), 6u) << "the dead are gone 5 s after they fell";
}

TEST(HuntingLevelTest, OtherLevelsLeaveTheHillsUnbaked) {
  Hunt hunt(2);
  hunt.Seconds(0.5f);
  EXPECT_EQ(hunt.engine.Find("Level4"), nullptr);
  EXPECT_EQ(hunt.Herd().size(), 3u) << "only the second level's own gazelles";
  ASSERT_NE(rt::Terrain::Active(), nullptr);
  EXPECT_EQ(rt::Terrain::Active()->gameObject().Path(), "Level2/Terrain");
  const auto* nav = hunt.engine.Find<rt::NavSystem>();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->Stats().bakes, 1) << "the level's own flat ground is baked, not the hills";
}

TEST(HuntingLevelTest, TwoHuntsAreTheSameFrameByFrame) {
  std::vector<uint64_t> first;
  {
    // The inner block destroys the first game before the second is created, so the two never exist
    // side by side.
    Hunt hunt(4);
    for (int f = 0; f < 90; ++f) {
      hunt.engine.Frame(kFrame);
      first.push_back(rt::WorldHash(hunt.engine));
    }
  }
  Hunt hunt(4);
  for (int f = 0; f < 90; ++f) {
    hunt.engine.Frame(kFrame);
    // ASSERT stops at the first frame that differs, which is the useful one, since later frames
    // build on it.
    ASSERT_EQ(rt::WorldHash(hunt.engine), first[static_cast<size_t>(f)]) << "frame " << f + 1;
  }
}

}  // namespace
