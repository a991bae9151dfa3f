// The lifecycle the engine enforces: creation before first frames, execution order, enable
// and disable on (de)activation, destruction at the end of the frame.

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using testsupport::EarlyRecorder;
using testsupport::Journal;
using testsupport::Recorder;
using Lines = std::vector<std::string>;

namespace {

// Each test gets a fresh engine, but the journal is reached through a free function and outlives
// it, so SetUp empties it; otherwise lines from the test before would break the exact comparisons
// below.
class LifecycleTest : public testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  rt::Engine engine;

  // The label is set only after AddComponent has returned. Outside a batch the component has
  // already awoken by then, so its Awake and OnEnable lines don't carry the label, and tests that
  // compare the whole journal clear it after adding.
  Recorder* Add(rt::GameObject* o, const std::string& label) {
    auto* r = o->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
};

TEST_F(LifecycleTest, SceneBatchAwakesEverythingByOrderBeforeAnyStart) {
  engine.BeginCreation();
  rt::GameObject* a = engine.CreateObject("A");
  rt::GameObject* b = engine.CreateObject("B", &a->transform());
  Add(a, "A");
  Add(b, "B");
  // Added last and to the child object, so neither creation order nor hierarchy can explain it
  // coming first in the journal; only the type's execution order can.
  b->AddComponent<EarlyRecorder>()->label = "Early";
  rt::GameObject* hidden = engine.CreateObject("Hidden");
  // Switched off before the component is added, so the component has never been active when the
  // batch ends and its Awake is still owed.
  hidden->SetActive(false);
  Add(hidden, "Hidden");
  EXPECT_TRUE(Journal().empty()) << "nothing is awoken while the batch is being built";
  engine.EndCreation();

  // Awake and OnEnable run as a pair for one component before the next one is awoken. Code in an
  // Awake therefore can't count on later components of the same batch being awake.
  EXPECT_EQ(Journal(), (Lines{"Awake Early", "OnEnable Early", "Awake A", "OnEnable A", "Awake B", "OnEnable B"}))
      << "the early type is created first, then creation order; the inactive object waits";

  Journal().clear();
  // Start waits for the first frame and keeps the order of the awakenings. No update lines appear
  // because recordFrames was not switched on here.
  engine.Frame(0.02f);
  EXPECT_EQ(Journal(), (Lines{"Start Early", "Start A", "Start B"}));

  Journal().clear();
  hidden->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"Awake Hidden", "OnEnable Hidden"})) << "first activation awakes at once";
  engine.Frame(0.02f);
  EXPECT_EQ(Journal().back(), "Start Hidden");
}

TEST_F(LifecycleTest, FramePhasesRunInOrderAndOnlyForLiveBehaviours) {
  rt::GameObject* a = engine.CreateObject("A");
  Recorder* r = Add(a, "A");
  // Without this flag the recorder writes no frame calls, and the phase order could not be
  // checked.
  r->recordFrames = true;
  Journal().clear();

  engine.Frame(0.02f);
  EXPECT_EQ(Journal(), (Lines{"Start A", "FixedUpdate A", "Update A", "LateUpdate A"}));

  Journal().clear();
  // Disabled across a whole frame and enabled again after it: the two switches are journaled,
  // nothing in between, and Start does not run a second time in the later frames.
  r->SetEnabled(false);
  engine.Frame(0.02f);
  r->SetEnabled(true);
  EXPECT_EQ(Journal(), (Lines{"OnDisable A", "OnEnable A"})) << "a disabled behaviour gets no frame calls";

  Journal().clear();
  engine.Frame(0.05f);
  EXPECT_EQ(Journal(), (Lines{"FixedUpdate A", "FixedUpdate A", "Update A", "LateUpdate A"}))
      << "0.05 s of frame time holds two fixed steps of 0.02 s";
  Journal().clear();
  // The frame before used 2 x 0.02 s of its 0.05 s and left 0.01 s. With this 0.01 s the sum
  // reaches 0.02 s, which pays for exactly one fixed step; without the carry there would be none.
  engine.Frame(0.01f);
  EXPECT_EQ(Journal(), (Lines{"FixedUpdate A", "Update A", "LateUpdate A"})) << "the accumulator carries 0.01 s over";
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesItsSubtreeAndReactivatingEnablesIt) {
  rt::GameObject* parent = engine.CreateObject("P");
  rt::GameObject* child = engine.CreateObject("C", &parent->transform());
  Add(parent, "P");
  Add(child, "C");
  Journal().clear();

  // The child's own flag stays true while its state in the hierarchy turns false. That is how
  // reactivating the parent knows to enable the child again. The parent is called before the child
  // in both directions.
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  parent->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"OnDisable P", "OnDisable C", "OnEnable P", "OnEnable C"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadMissing) {
  rt::GameObject* a = engine.CreateObject("A");
  rt::GameObject* child = engine.CreateObject("Child", &a->transform());
  Recorder* r = Add(a, "A");
  Add(child, "Child");
  // Three kinds of reference are taken: to the object, to a component on it and to the Transform
  // of a child. Destroying the one object has to make them all read as missing.
  rt::Ref<rt::GameObject> refA = a;
  rt::Ref<Recorder> refR = r;
  rt::Ref<rt::Transform> refChild = &child->transform();
  // Lets both Start calls happen before the journal is cleared, so that only the lines of the
  // destruction are left to compare.
  engine.Frame(0.02f);
  Journal().clear();

  engine.Destroy(a);
  EXPECT_TRUE(refA) << "destruction waits for the end of the frame";
  engine.Frame(0.02f);
  // The whole subtree is disabled before the first OnDestroy runs, so an OnDestroy here finds its
  // relatives already disabled but not yet all destroyed.
  EXPECT_EQ(Journal(), (Lines{"OnDisable A", "OnDisable Child", "OnDestroy A", "OnDestroy Child"}));
  EXPECT_FALSE(refA);
  EXPECT_EQ(refR, nullptr);
  EXPECT_EQ(refChild.Get(), nullptr) << "children go with their parent";
  EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ARefToADestroyedObjectStaysMissingWhenItsSlotIsReused) {
  rt::GameObject* a = engine.CreateObject("A");
  Recorder* r = Add(a, "A");
  rt::Ref<rt::GameObject> refA = a;
  rt::Ref<rt::Transform> refTransform = &a->transform();
  rt::Ref<Recorder> refR = r;
  // The handles are copied while the object lives, because the raw pointers must not be followed
  // once it is destroyed.
  const rt::Handle old[] = {refA.handle(), refTransform.handle(), refR.handle()};
  engine.Destroy(a);
  engine.Frame(0.02f);

  // Objects made afterwards take the freed slots, sooner or later.
  bool reused = false;
  // Which slot a new object takes is left open, so the loop keeps creating until one of the old
  // slots turns up and gives up after 1000 objects. None of them is destroyed, so they go on
  // taking further slots.
  for (int i = 0; i < 1000 && !reused; ++i) {
    rt::GameObject* o = engine.CreateObject("New");
    for (const rt::Object* part : {static_cast<const rt::Object*>(o), static_cast<const rt::Object*>(&o->transform()),
                                   static_cast<const rt::Object*>(Add(o, "New"))}) {
      // Only the index is compared, since an equal index is what reuse means. The references
      // checked below must tell the old object from the new one by more than that index.
      for (rt::Handle h : old) reused = reused || part->handle().index == h.index;
    }
  }
  ASSERT_TRUE(reused) << "a thousand new objects should reuse a slot of the destroyed one";
  EXPECT_EQ(refA.Get(), nullptr) << "the reused slot holds another object now";
  EXPECT_EQ(refTransform.Get(), nullptr);
  EXPECT_EQ(refR.Get(), nullptr);
}

TEST_F(LifecycleTest, DelayedDestructionWaitsForGameTime) {
  rt::GameObject* a = engine.CreateObject("A");
  rt::Ref<rt::GameObject> ref = a;
  engine.Destroy(a, 1.0f);
  // 49 x 0.02 s gives 0.98 s, so the object must still be there; the single frame after it brings
  // the sum to 1.00 s.
  engine.RunFrames(49, 0.02f);
  EXPECT_TRUE(ref) << "0.98 s is not yet 1 s";
  engine.Frame(0.02f);
  EXPECT_FALSE(ref) << "destroyed at the end of the frame that reaches 1 s";
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
  rt::GameObject* a = engine.CreateObject("A");
  Recorder* r = Add(a, "A");
  rt::Ref<Recorder> ref = r;
  engine.Destroy(r);
  engine.Frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(a->Components().size(), 1u) << "only the Transform remains";
}

TEST_F(LifecycleTest, NamedMessageReachesEveryReceiverOfTheObject) {
  rt::GameObject* a = engine.CreateObject("A");
  rt::GameObject* source = engine.CreateObject("Gun");
  Add(a, "first");
  Add(a, "second");
  rt::GameObject* mute = engine.CreateObject("Rock");
  Journal().clear();
  // Has to exist before the messages are sent, as it is asked afterwards for what was logged.
  rt::LogCapture log;

  a->SendMessage("Hear", rt::Ref<rt::GameObject>(source));
  EXPECT_EQ(Journal(), (Lines{"Hear Gun first", "Hear Gun second"}));
  mute->SendMessage("Hear", rt::Ref<rt::GameObject>(source));
  EXPECT_TRUE(log.Contains("SendMessage Hear has no receiver on Rock"));
}

TEST_F(LifecycleTest, SearchesFollowHierarchyOrderAndActiveState) {
  rt::GameObject* root = engine.CreateObject("Root");
  rt::GameObject* a = engine.CreateObject("A", &root->transform());
  rt::GameObject* a1 = engine.CreateObject("A1", &a->transform());
  rt::GameObject* b = engine.CreateObject("B", &root->transform());
  Recorder* ra1 = Add(a1, "a1");
  Recorder* rb = Add(b, "b");
  // A's own component search result depends on this: A1 stays active in itself but is now inactive
  // in the hierarchy, while its sibling branch B is untouched.
  a->SetActive(false);

  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rb) << "inactive descendants are skipped";
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), ra1) << "unless asked, then depth first";
  // The upward search starts at the object itself and finds the component although A1 is inactive
  // in the hierarchy.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>(), ra1);
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{rb}));
  EXPECT_EQ(engine.Find("Root/B"), b);
  EXPECT_EQ(engine.Find("A1"), nullptr) << "Find sees active objects only";
  // Unlike the engine's Find, a Transform's Find takes a path relative to itself and also reaches
  // inactive objects.
  EXPECT_EQ(root->transform().Find("A/A1"), &a1->transform());
}

TEST_F(LifecycleTest, InstantiateCopiesFieldsAndPointsInternalReferencesAtTheCopy) {
  rt::GameObject* original = engine.CreateObject("Bomb");
  original->tag = "Enemy";
  rt::GameObject* fuse = engine.CreateObject("Fuse", &original->transform());
  fuse->transform().SetLocalPosition({0, 1, 0});
  Recorder* r = Add(original, "orig");
  r->recordFrames = true;
  // One reference points into the hierarchy being copied and the one on the fuse points out of it,
  // so both rules for references are tried by a single copy.
  r->partner = fuse;
  rt::GameObject* outside = engine.CreateObject("Outside");
  Recorder* onFuse = Add(fuse, "fuse");
  onFuse->partner = outside;
  Journal().clear();

  rt::GameObject* copy = engine.Instantiate(*original, {5, 0, 0}, rt::Euler(0, 90, 0));
  EXPECT_EQ(copy->name, "Bomb(Clone)");
  EXPECT_EQ(copy->tag, "Enemy");
  // The fuse sits one unit up and the copy is turned about the vertical axis, so its height stays
  // 1 whatever the yaw.
  EXPECT_NEAR(copy->transform().Find("Fuse")->Position().y, 1.0f, 1e-5f);
  EXPECT_NEAR(copy->transform().Position().x, 5.0f, 1e-5f);
  auto* rc = copy->GetComponent<Recorder>();
  ASSERT_NE(rc, nullptr);
  EXPECT_NE(rc, r);
  EXPECT_EQ(rc->label, "orig");
  EXPECT_TRUE(rc->recordFrames);
  EXPECT_EQ(rc->partner.Get(), &copy->transform().Find("Fuse")->gameObject()) << "a reference inside the copy is remapped";
  EXPECT_EQ(copy->transform().Find("Fuse")->gameObject().GetComponent<Recorder>()->partner.Get(), outside)
      << "a reference outside the copied hierarchy is kept";
  // The copied labels already show in the Awake lines, so fields are filled in before anything in
  // the copy awakes. The parent's component comes before the child's.
  EXPECT_EQ(Journal(), (Lines{"Awake orig", "OnEnable orig", "Awake fuse", "OnEnable fuse"}));
}

}  // namespace
