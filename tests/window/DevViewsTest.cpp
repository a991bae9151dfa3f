// What the play window shows a developer: the frame's timing record, the debug lines (the
// collection, the depth-tested pass over a drawn scene, and the running scene's collider
// outlines and agents' paths) and the overlay panel, in small scenes run with a fixed frame
// time and drawn headless. Pictures land in the test's build folder (dev-*.png).

#include "platform/camera/Camera.h"
#include "platform/core/WorldHash.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/DebugLines.h"
#include "platform/render/GlContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/debug/SceneLines.h"
#include "platform/render/ui/DevOverlay.h"
#include "support/CountingAllocator.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using rt::Vec3;

// The tests build small worlds in code, step them with this fixed frame time, and check the timing
// record, the gathered line segments or the drawn pixels. BusyScene supplies a running world with
// physics and navigation at work, while the drawing tests render into an off-screen target through
// the shared context and read the picture back. Segments are dropped when the next frame begins,
// so lines are added after the frame that sets up the world and inspected or drawn before another
// one runs. Objects that hold GL resources give them back while the context still exists.
constexpr float kFrame = 1.0f / 20;  // s: two or three fixed steps a frame

// One headless context for the whole program, as the painter tests share theirs.
bool HaveGl() {
  // Both statics are set once, on the first call. The reason is static too, so if creation failed,
  // a later test that calls this still fails with the same message.
  static std::string whyNot;
  // Releasing the pointer leaves the context alive until the process ends, so no test can destroy
  // it under another.
  static rt::HeadlessGl* gl = rt::HeadlessGl::Create(whyNot).release();
  EXPECT_NE(gl, nullptr) << whyNot;
  return gl != nullptr;
}

// The path is relative, so the picture lands in the working directory. A failed write fails the
// test with its reason but lets the remaining checks run.
void Keep(const rt::Picture& picture, const std::string& name) {
  std::string whyNot;
  EXPECT_TRUE(rt::WritePng(picture, "dev-" + name + ".png", whyNot)) << whyNot;
}

// A flat 30 m square of ground with its centre at the origin.
void Ground(rt::Engine& engine) {
  rt::GameObject* o = engine.CreateObject("Ground");
  // The heights spread from the object's position towards +x and +z, so moving it by half of the
  // 30 m size puts the centre at the origin: -15 to 15 on both axes.
  o->transform().SetPosition({-15, 0, -15});
  constexpr int kSamples = 9;
  const std::vector<float> flat(kSamples * kSamples, 0.0f);
  o->AddComponent<rt::TerrainCollider>()->SetHeights(kSamples, kSamples, flat, {30, 1, 30});
}

// No Rigidbody is added, so the box is static. With size {12, 2, 1} at {0, 1, 0}, as BusyScene's
// wall, it covers x -6 to 6, y 0 to 2 and z -0.5 to 0.5.
rt::GameObject* Box(rt::Engine& engine, const std::string& name, Vec3 position, Vec3 size) {
  rt::GameObject* o = engine.CreateObject(name);
  o->transform().SetPosition(position);
  o->AddComponent<rt::BoxCollider>()->SetSize(size);
  return o;
}

// A ball dropped on the ground and an agent walking round a wall, both busy for seconds.
struct BusyScene {
  rt::Engine engine;
  // Points into the engine above, so it is valid only as long as this scene is.
  rt::NavMeshAgent* agent = nullptr;

  BusyScene() {
    Ground(engine);
    Box(engine, "Wall", {0, 1, 0}, {12, 2, 1});
    rt::GameObject* ball = engine.CreateObject("Ball");
    ball->transform().SetPosition({5, 8, 5});
    ball->AddComponent<rt::SphereCollider>();
    ball->AddComponent<rt::Rigidbody>();
    rt::GameObject* walker = engine.CreateObject("Walker");
    walker->transform().SetPosition({0, 0, -8});
    agent = walker->AddComponent<rt::NavMeshAgent>();
    // The first frame takes in the new objects before the agent is given a destination; the second
    // lets the path be found, which the path test relies on straight after construction.
    engine.Frame(kFrame);
    // The straight way from z -8 to z 8 at x 0 runs into the wall, so the path has to bend round
    // one of its ends.
    agent->SetDestination({0, 0, 8});
    engine.Frame(kFrame);
  }
};

TEST(FrameTiming, OffItReadsNoClockOnItSharesTheFrameOutAndItNeverChangesTheRun) {
  BusyScene timed, untimed;
  timed.engine.RunFrames(3, kFrame);
  EXPECT_EQ(timed.engine.Stats().frameMs, 0) << "timing is off until a reader turns it on";
  EXPECT_EQ(timed.engine.Stats().fixedSteps, 0);

  timed.engine.SetTiming(true);
  rt::PhysicsWorld& physics = timed.engine.Get<rt::PhysicsWorld>();
  for (int frame = 0; frame < 5; ++frame) {
    // A 0.05 s frame does not hold the same number of fixed steps every time, so the expected
    // number is taken from the physics world's own counter, before and after the frame.
    const int64_t stepsBefore = physics.StepCount();
    timed.engine.Frame(kFrame);
    const rt::FrameStats& stats = timed.engine.Stats();
    EXPECT_EQ(stats.fixedSteps, physics.StepCount() - stepsBefore) << "the record counts this frame's steps only";
    EXPECT_GT(stats.physicsMs, 0) << "a falling ball is simulated";
    EXPECT_GT(stats.navigationMs, 0) << "an agent is walking";
    EXPECT_GE(stats.frameMs, stats.physicsMs + stats.navigationMs) << "both happen within the frame";
  }

  timed.engine.SetTiming(false);
  // Held by value: a reference could follow the engine's record, and the check below would then
  // compare the record with itself.
  const rt::FrameStats last = timed.engine.Stats();
  timed.engine.RunFrames(2, kFrame);
  EXPECT_EQ(timed.engine.Stats().frameMs, last.frameMs) << "turned off, the record keeps what it held";

  // The hashes can only match after equal runs: the timed scene ran 3 + 5 + 2 = 10 frames since
  // construction, so this one runs 10 as well.
  untimed.engine.RunFrames(10, kFrame);
  EXPECT_EQ(rt::WorldHash(timed.engine), rt::WorldHash(untimed.engine)) << "timing must not change the run";
}

TEST(DebugLines, SegmentsAreGatheredOnlyWhileShownAndLastUntilTheNextFrame) {
  rt::Engine engine;
  rt::DebugLines& lines = rt::DebugLines::Of(engine);
  // Nothing has been shown yet, so this segment must be dropped at once and not kept for when the
  // lines are switched on.
  lines.Add({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  EXPECT_EQ(lines.SegmentCount(), 0u) << "hidden lines cost nothing";

  lines.SetShown(true);
  lines.Add({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  lines.Add({0, 0, 0}, {0, 1, 0}, {1, 0, 0, 1});
  EXPECT_EQ(lines.SegmentCount(), 2u);
  engine.Frame(kFrame);
  EXPECT_EQ(lines.SegmentCount(), 0u) << "a frame's segments are dropped as the next begins";
  lines.Add({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
  lines.SetShown(false);
  EXPECT_EQ(lines.SegmentCount(), 0u) << "hiding drops what was gathered";
}

// Whether a pixel within one of (x, y) (from the top-left) is close to `colour`.
bool ColourNear(const rt::Picture& picture, int x, int y, rt::Rgba8 colour) {
  // The 3 by 3 search allows for a line being rasterised a pixel away from its projected point.
  // Clamping keeps the reads inside the picture at its edges.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int px = std::clamp(x + dx, 0, picture.width - 1), py = std::clamp(y + dy, 0, picture.height - 1);
      const rt::Rgba8 p = picture.At(px, py);
      // The three channel differences are summed and alpha is ignored. Against pure red, (240, 10,
      // 10) differs by 15 + 10 + 10 = 35 and matches, while (230, 10, 10) differs by 45 and does
      // not.
      if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) < 40) return true;
    }
  }
  return false;
}

TEST(DebugLines, DrawnOverTheSceneTheyHideBehindItWithOneDrawCallPerColour) {
  if (!HaveGl()) return;
  constexpr int kWidth = 200, kHeight = 150;
  rt::Engine engine;
  rt::GameObject* eye = engine.CreateObject("Camera");
  eye->tag = "MainCamera";
  eye->transform().SetPosition({0, 0, -6});
  rt::Camera* camera = eye->AddComponent<rt::Camera>();
  // The camera's pixel size equals the target's, so the screen points it computes further down are
  // pixels of the picture read back.
  camera->pixelWidth = kWidth;
  camera->pixelHeight = kHeight;
  rt::GameObject* box = engine.CreateObject("Box");
  auto* mesh = box->AddComponent<rt::MeshRenderer>();
  mesh->mesh = rt::PrimitiveMesh::Box;
  mesh->size = {2, 2, 2};

  rt::DebugLines& lines = rt::DebugLines::Of(engine);
  lines.SetShown(true);
  const rt::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  // The box fills -1 to 1 on each axis and the camera looks at it from z -6. Seen from there its
  // front face reaches x/distance = 1/5 = 0.2; the blue line reaches 0.5/8, about 0.06, and is
  // covered, while the green one lies at 2.5/6, about 0.42, and is clear of it.
  const struct {
    Vec3 from, to;
    rt::Color colour;
    bool seen;
  } segments[] = {
      {{-0.5f, 0.5f, -2}, {0.5f, 0.5f, -2}, red, true},  // in front of the box
      {{-0.5f, -0.5f, -1.5f}, {0.5f, -0.5f, -1.5f}, red, true},
      {{-0.5f, 0, 2}, {0.5f, 0, 2}, blue, false},  // behind it
      {{2.5f, -1, 0}, {2.5f, 1, 0}, green, true},  // beside it, in the open
  };
  rt::RenderTarget target(kWidth, kHeight);
  // The order matters: the target is bound first, the scene then fills the depth buffer and
  // records its view, and the lines are drawn last with that same view, so they are tested against
  // the scene's depth. Returns the number of draw calls the lines took.
  auto draw = [&] {
    for (const auto& s : segments) lines.Add(s.from, s.to, s.colour);
    target.Bind();
    rt::SceneRenderer& scene = rt::SceneRenderer::Of(engine);
    scene.Render(kWidth, kHeight);
    rt::Mat4 view;
    EXPECT_TRUE(scene.LastView(view));
    return lines.Draw(view, kWidth, kHeight);
  };
  // Four segments make three calls because the two red ones share one.
  EXPECT_EQ(draw(), 3) << "three colours, three draw calls";
  const rt::Picture picture = target.Read();
  Keep(picture, "lines-depth");
  for (const auto& s : segments) {
    // The middle of each segment is sampled. Screen points count y from the bottom and picture
    // rows from the top, hence the flip: y 75 of 150 becomes row 74.
    const Vec3 at = camera->WorldToScreenPoint((s.from + s.to) * 0.5f);
    const rt::Rgba8 colour{static_cast<uint8_t>(s.colour.r * 255), static_cast<uint8_t>(s.colour.g * 255),
                           static_cast<uint8_t>(s.colour.b * 255), 255};
    EXPECT_EQ(ColourNear(picture, static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y), colour), s.seen)
        << "segment at z " << s.from.z << (s.seen ? " should show" : " should be hidden by the box");
  }
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites) << "the pass leaves depth writes on for whoever draws next";

  // The same lines again: the storage and the buffer are reused.
  engine.Frame(kFrame);
  // Counting starts after the frame, so it covers gathering and drawing the lines but not the
  // engine's own work. The scene is not rendered again; the view from the earlier render is used.
  testsupport::AllocationCounter counter;
  for (const auto& s : segments) lines.Add(s.from, s.to, s.colour);
  rt::Mat4 view;
  rt::SceneRenderer::Of(engine).LastView(view);
  lines.Draw(view, kWidth, kHeight);
  EXPECT_EQ(counter.Count(), 0) << "a frame like the last allocates nothing";
  lines.ReleaseGl();
}

// The distance from `p` to the segment from `a` to `b`.
float ToSegment(Vec3 p, Vec3 a, Vec3 b) {
  // Projects p onto the line and clamps to the ends: for a segment from x 0 to 4 and p at x 5, t
  // is 1.25, clamped to 1, and the distance is 1. A segment of no length gives t 0, which avoids
  // dividing by zero and measures to a.
  const Vec3 ab = b - a;
  const float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

TEST(SceneLines, OutlinesLieOnTheShapesThePhysicsWorldBuildsAndAreColouredByKind) {
  struct Case {
    const char* name;
    std::function<rt::Collider*(rt::GameObject&)> make;
    rt::Color colour;
    // How far an outline point lies from the shape's surface (m), for the placed object.
    std::function<float(Vec3, const rt::GameObject&, const rt::Collider&)> offSurface;
  };
  // A turn and three unequal scales, so an outline that ignored the rotation or mixed up the axes
  // would miss the shape.
  const Vec3 position{1, 2, 3}, euler{0, 30, 0}, scale{2, 1, 1.5f};
  auto world = [](const rt::GameObject& o, Vec3 local) {
    return Vec3(o.transform().LocalToWorldMatrix() * glm::vec4(local, 1));
  };
  const Case cases[] = {
      {"static box",
       [](rt::GameObject& o) {
         auto* c = o.AddComponent<rt::BoxCollider>();
         c->SetCenter({0, 0.5f, 0});
         c->SetSize({1, 2, 3});
         return c;
       },
       rt::SceneLines::kStatic,
       [&](Vec3 p, const rt::GameObject& o, const rt::Collider&) {
         // The nearest of the box's corners: outlines run corner to corner.
         float nearest = 1e9f;
         // The three bits of i choose the side on x, y and z. For i = 5 the local corner is (0.5,
         // -0.5, 1.5): half of the size {1, 2, 3} either way from the centre at y 0.5.
         for (int i = 0; i < 8; ++i) {
           const Vec3 local{(i & 1) ? 0.5f : -0.5f, 0.5f + ((i & 2) ? 1.0f : -1.0f), (i & 4) ? 1.5f : -1.5f};
           nearest = std::min(nearest, glm::length(p - world(o, local)));
         }
         return nearest;
       }},
      {"sphere on a body",
       [](rt::GameObject& o) {
         // Kinematic, so the body counts as moving but does not fall during the frame, and the
         // expected centre stays put.
         o.AddComponent<rt::Rigidbody>()->SetIsKinematic(true);
         auto* c = o.AddComponent<rt::SphereCollider>();
         c->SetCenter({0, 1, 0});
         c->SetRadius(0.5f);
         return c;
       },
       rt::SceneLines::kMoving,
       [&](Vec3 p, const rt::GameObject& o, const rt::Collider&) {
         return std::abs(glm::length(p - world(o, {0, 1, 0})) - 0.5f * 2);  // the largest scale
       }},
      {"trigger capsule along z",
       [](rt::GameObject& o) {
         auto* c = o.AddComponent<rt::CapsuleCollider>();
         c->SetIsTrigger(true);
         c->SetDirection(2);
         c->SetRadius(0.5f);
         c->SetHeight(4);
         return c;
       },
       rt::SceneLines::kTrigger,
       [&](Vec3 p, const rt::GameObject& o, const rt::Collider&) {
         // Radius 0.5 x 2 (the larger scale across z), length 4 x 1.5 in all: the axis runs
         // 2 m either side of the centre less the radius.
         const Vec3 axis = o.transform().Rotation() * Vec3{0, 0, 1};
         const Vec3 centre = o.transform().Position();
         // Distance to the axis segment less the radius is zero on the round side and on both end
         // caps, so one formula covers the whole capsule.
         return std::abs(ToSegment(p, centre - axis * 2.0f, centre + axis * 2.0f) - 1.0f);
       }},
      {"mesh as its bounds",
       [](rt::GameObject& o) {
         auto* c = o.AddComponent<rt::MeshCollider>();
         const std::vector<Vec3> points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
         c->SetPoints(points);
         return c;
       },
       rt::SceneLines::kStatic,
       [&](Vec3 p, const rt::GameObject&, const rt::Collider& c) {
         // The expected corners come from the collider's own world bounds, so this case checks
         // that the outline follows those bounds, not that the bounds fit the points.
         const rt::Bounds b = c.bounds();
         float nearest = 1e9f;
         for (int i = 0; i < 8; ++i) {
           const Vec3 corner{(i & 1) ? b.Max().x : b.Min().x, (i & 2) ? b.Max().y : b.Min().y,
                             (i & 4) ? b.Max().z : b.Min().z};
           nearest = std::min(nearest, glm::length(p - corner));
         }
         return nearest;
       }},
  };
  // A fresh engine for each case keeps other colliders' outlines out of the count and the colour
  // check.
  for (const Case& c : cases) {
    rt::Engine engine;
    rt::GameObject* o = engine.CreateObject(c.name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    o->transform().SetLocalScale(scale);
    rt::Collider* collider = c.make(*o);
    engine.Frame(kFrame);  // the physics world builds the shapes

    rt::DebugLines& lines = rt::DebugLines::Of(engine);
    lines.SetShown(true);
    rt::SceneLines outlines;
    outlines.Add(engine, lines);
    // Without this check an empty outline would pass, since worst would stay 0.
    EXPECT_GT(lines.SegmentCount(), 0u) << c.name;
    float worst = 0;
    lines.ForEachSegment([&](Vec3 from, Vec3 to, rt::Color colour) {
      EXPECT_EQ(colour, c.colour) << c.name;
      // Only the ends of a segment are measured: the middle of a box edge is far from any corner,
      // and a chord of a circle runs inside the curve.
      worst = std::max({worst, c.offSurface(from, *o, *collider), c.offSurface(to, *o, *collider)});
    });
    EXPECT_LT(worst, 1e-3f) << c.name << ": outline points should lie on the shape";

    // Switched off, a collider has no outline.
    collider->SetEnabled(false);
    // The frame also drops the segments gathered above, so the count below is of the second Add
    // alone.
    engine.Frame(kFrame);
    outlines.Add(engine, lines);
    EXPECT_EQ(lines.SegmentCount(), 0u) << c.name << " disabled";
  }
}

TEST(SceneLines, AnAgentsPathRunsFromWhereItStandsRoundTheWallToItsEndAndTheGroundHasNoOutline) {
  BusyScene scene;
  ASSERT_TRUE(scene.agent->HasPath());
  // Without the wall and the ball (the mesh and the path stay as they were) only the ground is left.
  scene.engine.Find("Wall")->SetActive(false);
  // No frame runs after this, so the agent's path is still the one found with the wall in place.
  scene.engine.Find("Ball")->SetActive(false);
  rt::DebugLines& lines = rt::DebugLines::Of(scene.engine);
  lines.SetShown(true);
  rt::SceneLines().Add(scene.engine, lines);

  std::vector<std::pair<Vec3, Vec3>> path;
  lines.ForEachSegment([&](Vec3 from, Vec3 to, rt::Color colour) {
    if (colour == rt::SceneLines::kPath) path.emplace_back(from, to);
  });
  // Equal counts mean that no segment had any other colour.
  EXPECT_EQ(path.size(), lines.SegmentCount()) << "the terrain draws no outline; only the path is left";
  // Stops the test here if there is too little path, since front and back below need a segment to
  // read.
  ASSERT_GE(path.size(), 2u) << "the way round the wall has a corner";
  // The path is drawn raised by this much, so the expected ends are raised too. The lift is the
  // same at both ends of a segment and does not alter the length summed below.
  const Vec3 lift{0, rt::SceneLines::kPathLift, 0};
  EXPECT_LT(glm::length(path.front().first - (scene.agent->NextPosition() + lift)), 0.01f) << "it starts at the agent";
  EXPECT_LT(glm::length(path.back().second - (scene.agent->Destination() + lift)), 0.01f)
      << "and ends at its destination";
  float length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(glm::length(path[i].first - path[i - 1].second), 1e-4f) << "one unbroken line";
    }
    length += glm::length(path[i].second - path[i].first);
  }
  EXPECT_NEAR(length, scene.agent->RemainingDistance(), 0.05f);
}

TEST(DevOverlay, ItsPanelSitsInTheBottomLeftCornerOverWhatIsDrawn) {
  if (!HaveGl()) return;
  constexpr int kWidth = 640, kHeight = 360;
  rt::RenderTarget target(kWidth, kHeight);
  target.Bind();
  // On a black background any pixel with a non-zero channel must come from the overlay, which is
  // what the counting below relies on.
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  rt::DevOverlay overlay;
  int calls = 0;
  for (int frame = 0; frame < 2; ++frame) {  // the panel is sized by its first frame's rows
    overlay.Begin(kWidth, kHeight);
    overlay.Row("frame", "%.1f ms", 16.7);
    overlay.Row("objects", "%d", 42);
    overlay.Row("goal", "%s", "kill 2 (0 so far)");
    calls = overlay.Draw();
  }
  EXPECT_GT(calls, 0);
  const rt::Picture picture = target.Read();
  Keep(picture, "overlay");
  // Counts pixels that are not black in a rectangle whose right and bottom edges are excluded,
  // with rows from the top. The sum is taken before the comparison, so a pixel adds 0 or 1,
  // however bright it is.
  auto lit = [&](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += picture.At(x, y).r + picture.At(x, y).g + picture.At(x, y).b > 0;
    }
    return count;
  };
  // The rectangle holds 200 x 80 = 16000 pixels, of which more than 1000 must be lit, so a few
  // stray pixels are not enough.
  EXPECT_GT(lit(0, kHeight - 80, 200, kHeight), 1000) << "the panel and its text, bottom left";
  EXPECT_EQ(lit(0, 0, kWidth, kHeight / 2), 0) << "nothing in the top half, where the game shows its own";
  // Checks the full height from column 380 to the right edge, which leaves the panel 60 pixels of
  // room past the middle.
  EXPECT_EQ(lit(kWidth / 2 + 60, 0, kWidth, kHeight), 0) << "nor on the right";
  overlay.ReleaseGl();
}

}  // namespace
