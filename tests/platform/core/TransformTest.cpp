// World placement through the hierarchy and re-parenting.

#include "platform/core/Engine.h"

#include <gtest/gtest.h>

namespace {

// Compares each axis on its own within 0.0001, for results that pass through rotations and so
// carry rounding errors. Tests that promise identical numbers use exact comparison instead.
void ExpectNear(rt::Vec3 got, rt::Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(TransformTest, WorldPlacementFollowsTheParentChain) {
  rt::Engine engine;
  rt::GameObject* parent = engine.CreateObject("Parent");
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(rt::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  rt::GameObject* child = engine.CreateObject("Child", &parent->transform());
  child->transform().SetLocalPosition({0, 0, 1});

  // The local (0, 0, 1) is doubled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0), and
  // added to the parent's (10, 0, 0).
  ExpectNear(child->transform().Position(), {12, 0, 0}, "one metre ahead of a yawed, doubled parent is 2 m to its right");
  ExpectNear(child->transform().Forward(), {1, 0, 0}, "the child faces where the parent faces");
  ExpectNear(child->transform().LossyScale(), {2, 2, 2}, "scale multiplies down the chain");

  // The way back: the offset from the parent is (0, 0, -4), undoing the yaw makes it (4, 0, 0),
  // and halving it for the parent's scale gives (2, 0, 0).
  child->transform().SetPosition({10, 0, -4});
  ExpectNear(child->transform().LocalPosition(), {2, 0, 0}, "setting a world position solves for the local one");
  ExpectNear(parent->transform().InverseTransformPoint({10, 0, -4}), {2, 0, 0}, "and InverseTransformPoint agrees");

  // Position and rotation written together leave the very numbers the two writes one after
  // the other leave (replays and the physics write-back depend on it), under a parent and on top.
  const rt::Vec3 where{3.3f, -1.7f, 0.9f};
  const rt::Quat turn = rt::Euler(12.5f, -33.1f, 71.9f);
  // One helper serves both rounds, first for a child of the parent and then for a top-level
  // object, so it must not carry the first parent's frame over to the second.
  rt::SiblingFrames frames;
  // The null entry stands for no parent; its cast gives both entries of the list the same type.
  for (rt::Transform* under : {&parent->transform(), static_cast<rt::Transform*>(nullptr)}) {
    rt::Transform& one = engine.CreateObject("One", under)->transform();
    rt::Transform& both = engine.CreateObject("Both", under)->transform();
    rt::Transform& sibling = engine.CreateObject("Sibling", under)->transform();
    // The position is written first and the rotation second. The combined writes are measured
    // against this order, and exactly, because even a difference in the last bit would count.
    one.SetPosition(where);
    one.SetRotation(turn);
    both.SetPositionAndRotation(where, turn);
    frames.SetPositionAndRotation(sibling, where, turn);
    for (const rt::Transform* t : {&both, &sibling}) {
      EXPECT_EQ(t->LocalPosition(), one.LocalPosition()) << t->Name() << (under ? " under the parent" : " on top");
      EXPECT_EQ(t->LocalRotation(), one.LocalRotation()) << t->Name() << (under ? " under the parent" : " on top");
    }
    EXPECT_EQ(sibling.RotationUnkept(), sibling.Rotation())
        << "a rotation read without keeping it, " << (under ? "under the parent" : "on top");
  }
}

TEST(TransformTest, ReparentingKeepsOrResetsTheWorldPlacement) {
  rt::Engine engine;
  rt::GameObject* a = engine.CreateObject("A");
  a->transform().SetPosition({5, 0, 0});
  rt::GameObject* b = engine.CreateObject("B");
  b->transform().SetPosition({1, 2, 3});

  b->transform().SetParent(&a->transform(), true);
  ExpectNear(b->transform().Position(), {1, 2, 3}, "kept world position");
  // A stands at (5, 0, 0) without rotation or scale, so x becomes 1 - 5 = -4 and the other axes
  // stay as they were.
  ExpectNear(b->transform().LocalPosition(), {-4, 2, 3}, "new local position");
  // B has left the list of top-level objects, so only A remains.
  EXPECT_EQ(engine.ActiveScene().Roots().size(), 1u);

  b->transform().SetParent(nullptr, true);
  ExpectNear(b->transform().Position(), {1, 2, 3}, "detached, still in place");
  EXPECT_EQ(engine.ActiveScene().Roots().back(), b) << "a detached object becomes the last top-level object";

  // While detached, B's local position equals its world position, (1, 2, 3). Keeping those local
  // numbers under A adds 5 to x.
  b->transform().SetParent(&a->transform(), false);
  ExpectNear(b->transform().Position(), {6, 2, 3}, "kept local position moves it with the parent");

  // B hangs under A at this point, so accepting this would close the hierarchy into a loop. The
  // call refuses and reports it by returning false.
  EXPECT_FALSE(a->transform().SetParent(&b->transform())) << "an object cannot go under its own descendant";
}

// Objects keep their world frames between reads; a write anywhere above must show below at
// once, to the bit, as if nothing had been kept. Each case writes into two like chains: one
// read all over just before the write (its frames kept), one never read before it.
TEST(TransformTest, KeptWorldFramesFollowEveryWriteAboveThem) {
  struct Case {
    const char* write;
    // A plain function pointer is enough because the cases capture nothing; each gets the chain it
    // acts on as arguments, so the same write can be made to both chains.
    void (*apply)(rt::Transform& top, rt::Transform& middle, rt::Transform& other);
  };
  const Case cases[] = {
      {"top moved", [](rt::Transform& t, rt::Transform&, rt::Transform&) { t.SetLocalPosition({1, -2, 7}); }},
      {"top turned", [](rt::Transform& t, rt::Transform&, rt::Transform&) { t.Rotate({10, 20, 30}); }},
      {"top scaled", [](rt::Transform& t, rt::Transform&, rt::Transform&) { t.SetLocalScale({1, 3, 0.5f}); }},
      {"middle placed in the world",
       [](rt::Transform&, rt::Transform& m, rt::Transform&) { m.SetPositionAndRotation({4, 4, 4}, rt::Euler(0, 45, 0)); }},
      {"middle moved under another",
       [](rt::Transform&, rt::Transform& m, rt::Transform& o) { m.SetParent(&o, false); }},
      {"middle moved under another, kept in place",
       [](rt::Transform&, rt::Transform& m, rt::Transform& o) { m.SetParent(&o, true); }},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so that no write or re-parenting from the case before is left in
    // the chains.
    rt::Engine engine;
    rt::Transform* ends[2];
    rt::Transform* tops[2];
    rt::Transform* middles[2];
    rt::Transform* others[2];
    // Both chains are built by the same calls with the same numbers. That is what allows exact
    // comparison later: any difference must come from the earlier reads, not from rounding.
    for (int k = 0; k < 2; ++k) {
      rt::Transform& top = engine.CreateObject("Top")->transform();
      top.SetPositionAndRotation({3, 0, -1}, rt::Euler(0, 30, 10));
      rt::Transform& middle = engine.CreateObject("Middle", &top)->transform();
      middle.SetLocalPosition({0, 1, 2});
      middle.SetLocalRotation(rt::Euler(5, 0, 60));
      // Scale and rotation in the middle make the end's frame depend on the whole chain, so a
      // stale link anywhere above it changes the result.
      middle.SetLocalScale({2, 2, 2});
      rt::Transform& end = engine.CreateObject("End", &middle)->transform();
      end.SetLocalPosition({0.5f, 0, 1});
      end.SetLocalRotation(rt::Euler(0, -20, 0));
      // Takes part only in the two cases that move the middle under another parent, but is built
      // and read in all of them.
      rt::Transform& other = engine.CreateObject("Other")->transform();
      other.SetPositionAndRotation({-6, 2, 0}, rt::Euler(90, 0, 0));
      tops[k] = &top, middles[k] = &middle, ends[k] = &end, others[k] = &other;
    }
    // Only the first chain is read before the write.
    (void)ends[0]->Position();
    (void)ends[0]->Rotation();
    (void)middles[0]->LocalToWorldMatrix();
    (void)others[0]->Position();
    for (int k = 0; k < 2; ++k) c.apply(*tops[k], *middles[k], *others[k]);
    // A frame wrongly kept from before the write can exist only in the first chain, since the
    // second had nothing to keep. The second therefore gives the expected value.
    EXPECT_EQ(ends[0]->Position(), ends[1]->Position()) << "after '" << c.write << "' the end's position";
    EXPECT_EQ(ends[0]->Rotation(), ends[1]->Rotation()) << "after '" << c.write << "' the end's rotation";
    EXPECT_EQ(ends[0]->LocalToWorldMatrix(), ends[1]->LocalToWorldMatrix()) << "after '" << c.write << "' the end's frame";
    // The middle is checked as well, since in some cases it is the object written and in others it
    // only hangs below the write.
    EXPECT_EQ(middles[0]->Position(), middles[1]->Position()) << "after '" << c.write << "' the middle's position";
  }
}

TEST(TransformTest, AWriteOfTheHeldValuesKeepsTheStamp) {
  // The same values written again change nothing, so the object and those below it keep their
  // stamps and kept frames; any other value stamps, down to the sign of a zero.
  struct Case {
    const char* write;
    void (*apply)(rt::Transform& t);
    bool moves;
  };
  // The last value in each row tells whether the write counts as a move. The zero with a minus
  // sign is there because -0.0f == 0.0f is true, so an ordinary comparison would take it for the
  // held value. The world pose can be written back exactly because the object has no parent, so no
  // conversion rounds it.
  const Case cases[] = {
      {"the same local position", [](rt::Transform& t) { t.SetLocalPosition({1, 0, 2}); }, false},
      {"the same local rotation", [](rt::Transform& t) { t.SetLocalRotation(rt::Euler(0, 40, 0)); }, false},
      {"the same local scale", [](rt::Transform& t) { t.SetLocalScale({1, 1, 1}); }, false},
      {"the same world pose", [](rt::Transform& t) { t.SetPositionAndRotation(t.Position(), t.Rotation()); }, false},
      {"-0 for 0 in the local position", [](rt::Transform& t) { t.SetLocalPosition({1, -0.0f, 2}); }, true},
      {"another local rotation", [](rt::Transform& t) { t.SetLocalRotation(rt::Euler(0, 41, 0)); }, true},
      {"another local scale", [](rt::Transform& t) { t.SetLocalScale({1, 2, 1}); }, true},
  };
  for (const Case& c : cases) {
    rt::Engine engine;
    rt::Transform& top = engine.CreateObject("Top")->transform();
    rt::Transform& child = engine.CreateObject("Child", &top)->transform();
    child.SetLocalPosition({0, 1, 0});
    top.SetLocalPosition({1, 0, 2});
    top.SetLocalRotation(rt::Euler(0, 40, 0));
    // Read before the write, so the child has a frame to keep and its place can be compared
    // afterwards.
    const rt::Vec3 before = child.Position();
    // Taken after the setup, whose writes would otherwise count as moves.
    const uint64_t tick = rt::Transform::Clock();
    c.apply(top);
    EXPECT_EQ(top.MovedSince(tick), c.moves) << "after writing " << c.write << ", whether the object moved";
    // The child itself is never written, so its answer has to come from the parent above it. It
    // follows the write, not the outcome: turning the parent from 40 to 41 degrees about the
    // vertical leaves a child at (0, 1, 0) in place, yet it counts as moved.
    EXPECT_EQ(child.MovedSince(tick), c.moves) << "after writing " << c.write << ", whether the child moved";
    if (!c.moves) {
      EXPECT_EQ(child.Position(), before) << "after writing " << c.write << ", the child's place";
    }
  }
}

// A held frame stands for the object's own until the object or an ancestor is written, on top
// as under a parent, and what hangs below is placed against it.
TEST(TransformTest, AHeldFrameStandsUntilTheChainIsWritten) {
  rt::Engine engine;
  rt::Transform& top = engine.CreateObject("Top")->transform();
  rt::Transform& middle = engine.CreateObject("Middle", &top)->transform();
  rt::Transform& end = engine.CreateObject("End", &middle)->transform();
  top.SetPositionAndRotation({3, 0, -1}, rt::Euler(0, 30, 10));
  middle.SetLocalPosition({0, 1, 2});
  end.SetLocalPosition({0.5f, 0, 1});
  // The top has no parent and the middle has one, so a frame is held once in each position. Each
  // round ends its own hold, so the second starts from ordinary frames.
  for (rt::Transform* held : {&top, &middle}) {
    // The frame, the rotation and the end's place are all recorded before the move, as they are
    // what must show again once the frame is held.
    const rt::Mat4 then = held->LocalToWorldMatrix();
    const rt::Quat turned = held->Rotation();
    const rt::Vec3 endThen = end.Position();
    held->SetLocalPosition(held->LocalPosition() + rt::Vec3{1, 2, 3});
    // The true frame after the move, read before holding, since from then on the object shows the
    // old one.
    const rt::Mat4 now = held->LocalToWorldMatrix();
    held->HoldFrame(then, turned);
    EXPECT_EQ(held->LocalToWorldMatrix(), then) << held->Name() << "'s frame while held";
    EXPECT_EQ(held->RotationUnkept(), held->Rotation()) << held->Name() << "'s rotation while held, kept or not";
    EXPECT_EQ(end.Position(), endThen) << "the end's place while " << held->Name() << "'s frame is held";
    held->SetLocalPosition(held->LocalPosition());  // the same values: still held
    EXPECT_EQ(held->LocalToWorldMatrix(), then) << held->Name() << "'s frame after a write of its own values";
    // The rotation goes to 31 degrees and back to 30. Writing 30 alone would repeat the held value
    // and end nothing; two real changes end the hold and leave the chain with the numbers it had
    // when the true frame was read. For the middle, the write is to its ancestor, which must end
    // the hold too.
    top.SetLocalRotation(rt::Euler(0, 31, 10));
    top.SetLocalRotation(rt::Euler(0, 30, 10));
    EXPECT_EQ(held->LocalToWorldMatrix(), now) << held->Name() << "'s frame once the chain is written";
  }
}

TEST(TransformTest, MovingUnderAnInactiveParentDeactivatesInHierarchy) {
  rt::Engine engine;
  rt::GameObject* off = engine.CreateObject("Off");
  off->SetActive(false);
  rt::GameObject* b = engine.CreateObject("B");
  // B is active and at the top level until this call. Re-parenting alone must change its state in
  // the hierarchy, while its own flag stays set for the day the parent is switched on or left.
  b->transform().SetParent(&off->transform());
  EXPECT_TRUE(b->ActiveSelf());
  EXPECT_FALSE(b->ActiveInHierarchy());
}

}  // namespace
