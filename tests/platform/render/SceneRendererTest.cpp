// The frame renderer draws small scenes built here into a headless target; the pictures land
// in the test's build folder (scene-*.png) for a person to look at.

#include "platform/camera/Camera.h"
#include "platform/core/WorldHash.h"
#include "platform/render/GlContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/terrain/Terrain.h"
#include "support/CountingAllocator.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The default picture size, 4:3 on purpose: a square drawn without regard to the aspect ratio
// would come out a third wider than tall.
constexpr int kWidth = 160, kHeight = 120;

// Each call makes a new material, so two renderers share one only when they are given the same
// result.
rt::Asset<rt::MaterialAsset> MaterialOf(const std::string& name, rt::Color color) {
  return {name, std::make_shared<rt::MaterialAsset>(rt::MaterialAsset{name, color})};
}

// Sum of the differences in red, green and blue, from 0 to 765; alpha is left out. The tests take
// up to 3 as the same colour, which allows for rounding.
int Difference(rt::Rgba8 a, rt::Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Rounds each channel to the nearest step, so 0.5 gives 127.5 + 0.5 = 128. The channels must lie
// between 0 and 1, or the cast to eight bits would not fit.
rt::Rgba8 Eight(rt::Color c) {
  auto to = [](float v) { return static_cast<uint8_t>(v * 255 + 0.5f); };
  return {to(c.r), to(c.g), to(c.b), to(c.a)};
}

// A headless context, an engine and a target; the camera sits 6 m behind the origin looking
// along +z, the sun shines down and forwards.
struct Stage {
  // Declared first so that it is destroyed last: the target and the engine end while the context
  // they drew with still exists.
  std::unique_ptr<rt::HeadlessGl> gl;
  rt::Engine engine;
  std::unique_ptr<rt::RenderTarget> target;
  // Owned by the engine's camera object and valid as long as the engine; tests move, retag or
  // disable the camera through it.
  rt::Camera* camera = nullptr;
  // Counts from the latest Take; a test that calls Render itself keeps its own.
  rt::SceneRenderer::Stats stats;
  int width, height;

  explicit Stage(int pictureWidth = kWidth, int pictureHeight = kHeight) : width(pictureWidth), height(pictureHeight) {
    std::string whyNot;
    gl = rt::HeadlessGl::Create(whyNot);
    // A constructor cannot use ASSERT, so a missing context is thrown and GoogleTest reports it as
    // a failure of the test.
    if (!gl) throw std::runtime_error(whyNot);
    target = std::make_unique<rt::RenderTarget>(width, height);
    rt::GameObject* eye = engine.CreateObject("Camera");
    eye->tag = "MainCamera";
    eye->transform().SetPosition({0, 0, -6});
    camera = eye->AddComponent<rt::Camera>();
    // At reads the result of WorldToScreenPoint as pixels of the picture, so the camera must know
    // the target's size.
    camera->pixelWidth = width;
    camera->pixelHeight = height;
    rt::GameObject* sun = engine.CreateObject("Sun");
    sun->transform().SetEulerAngles({50, 20, 0});
    sun->AddComponent<rt::Light>();
  }

  // Adds an object with a mesh of the given size in metres; the transform's scale is left alone.
  // The renderer is returned for further changes and stays owned by the engine.
  rt::MeshRenderer* Mesh(const std::string& name, rt::PrimitiveMesh mesh, rt::Vec3 position, rt::Vec3 size,
                         const rt::Asset<rt::MaterialAsset>& material) {
    rt::GameObject* o = engine.CreateObject(name);
    o->transform().SetPosition(position);
    auto* r = o->AddComponent<rt::MeshRenderer>();
    r->mesh = mesh;
    r->size = size;
    r->sharedMaterialAsset = material;
    return r;
  }

  // Draws a frame and keeps its picture as scene-NAME.png.
  rt::Picture Take(const std::string& name) {
    // Render draws into whatever framebuffer is bound, so the target is bound anew for every
    // picture.
    target->Bind();
    stats = rt::SceneRenderer::Of(engine).Render(width, height);
    rt::Picture picture = target->Read();
    std::string whyNot;
    EXPECT_TRUE(rt::WritePng(picture, "scene-" + name + ".png", whyNot)) << whyNot;
    return picture;
  }
  // The pixel showing a world point (picture rows run from the top).
  rt::Rgba8 At(const rt::Picture& picture, rt::Vec3 world) const {
    // Screen y counts up from the bottom and picture rows count down from the top: at height 120 a
    // screen y of 30.4 is row 119 - 30 = 89. The point has to fall inside the picture.
    const rt::Vec3 screen = camera->WorldToScreenPoint(world);
    return picture.At(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
  }
};

TEST(SceneRendererTest, OneBoxShowsItsLitColourInTheMiddleAndTheSkyInTheCorners) {
  Stage stage;
  stage.Mesh("Box", rt::PrimitiveMesh::Box, {0, 0, 0}, {2, 2, 2}, MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1}));
  // The hash covers the state of the world, so a renderer that changed an object while drawing
  // would show up here.
  const uint64_t before = rt::WorldHash(stage.engine);
  const rt::Picture picture = stage.Take("one-box");
  EXPECT_EQ(rt::WorldHash(stage.engine), before) << "drawing reads the scene only";

  const rt::Rgba8 sky = Eight(rt::Camera::kDefaultBackground);
  const rt::Rgba8 middle = picture.At(kWidth / 2, kHeight / 2);
  // Compares channels with each other, not with the material's exact red, because lighting changes
  // the brightness.
  EXPECT_GT(middle.r, middle.g + 60) << "the lit box is red";
  EXPECT_GT(middle.r, middle.b + 60);
  EXPECT_GT(Difference(middle, sky), 100);
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
    EXPECT_LE(Difference(picture.At(x, y), sky), 3) << "corner " << x << "," << y << " shows the clear colour";
  }
  EXPECT_GE(stage.stats.drawCalls, 1);
  // Six faces of two triangles each.
  EXPECT_EQ(stage.stats.triangles, 12) << "one box in view";

  // A wider target keeps the box square: the camera takes the target's aspect ratio.
  int left = kWidth, right = 0, top = kHeight, bottom = 0;
  // Finds the smallest rectangle around all pixels that are not sky. The limits start reversed, so
  // the first such pixel sets all four.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (Difference(picture.At(x, y), sky) <= 3) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_NEAR(right - left, bottom - top, 3) << "the box's front face is as wide as it is tall";
}

TEST(SceneRendererTest, EveryPrimitiveCoversItsPlaceTurnedAndSizedByItsRenderer) {
  Stage stage(480, 240);
  struct Case {
    rt::PrimitiveMesh mesh;
    rt::Vec3 position, rotation, size;
    rt::Color color;
    rt::Vec3 inside, outside;  // points (world, m) the mesh covers and leaves free
  };
  // The pairs of points bracket each shape's size. The plane is 1 m wide and turned to face the
  // camera, so 0.4 m from its centre is covered and 0.6 m is free. The cylinder with size.y 0.5
  // must cover a point 0.4 m above its centre and leave one at 0.8 m free.
  const Case cases[] = {
      {rt::PrimitiveMesh::Box, {-3, 1.2f, 0}, {0, 45, 0}, {1, 1, 1}, {0.9f, 0.2f, 0.2f, 1}, {-3, 1.2f, 0}, {-2.2f, 1.2f, 0}},
      {rt::PrimitiveMesh::Sphere, {0, 1.2f, 0}, {0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.2f, 0.9f, 0.2f, 1}, {-0.3f, 1.5f, 0}, {0.6f, 1.9f, 0}},
      {rt::PrimitiveMesh::Capsule, {3, 1.2f, 0}, {0, 0, 90}, {0.6f, 0.6f, 0.6f}, {0.2f, 0.2f, 0.9f, 1}, {3.2f, 1.2f, 0}, {3.75f, 1.2f, 0}},
      {rt::PrimitiveMesh::Cylinder, {-3, -1.2f, 0}, {0, 0, 0}, {1, 0.5f, 1}, {0.9f, 0.9f, 0.2f, 1}, {-3, -0.8f, 0}, {-3, -0.4f, 0}},
      {rt::PrimitiveMesh::Cone, {0, -2, 0}, {0, 0, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.2f, 0.9f, 1}, {0, -1.5f, 0}, {0.6f, -0.7f, 0}},
      {rt::PrimitiveMesh::Plane, {3, -1.2f, 0}, {-90, 0, 0}, {1, 1, 1}, {0.2f, 0.9f, 0.9f, 1}, {3.4f, -0.8f, 0}, {3.6f, -1.2f, 0}},
  };
  int index = 0;
  for (const Case& c : cases) {
    rt::MeshRenderer* r = stage.Mesh("Mesh" + std::to_string(index++), c.mesh, c.position, c.size, MaterialOf("M", c.color));
    // material() gives this renderer its own copy, so the colour set here reaches no other mesh.
    r->material()->color = c.color;
    // The renderer's own rotation turns the mesh, while the object's transform stays unturned.
    r->rotation = c.rotation;
  }
  const rt::Picture picture = stage.Take("primitives");
  const rt::Rgba8 sky = Eight(rt::Camera::kDefaultBackground);
  for (const Case& c : cases) {
    const rt::Rgba8 in = stage.At(picture, c.inside);
    // Uses the enum value as an index, which needs the entries to be listed in the order of their
    // values, starting at 0.
    const std::string name(rt::EnumEntries(c.mesh)[static_cast<size_t>(c.mesh)].name);
    EXPECT_GT(Difference(in, sky), 60) << name << " covers its place";
    // A mesh with its triangles wound the wrong way would show its unlit inside and come out
    // darker than this sum.
    EXPECT_GT(in.r + in.g + in.b, 140) << name << " faces the camera lit, not from inside";
    EXPECT_LE(Difference(stage.At(picture, c.outside), sky), 3) << name << " stays within its size";
  }
}

TEST(SceneRendererTest, ASteadyFrameDrawsTheSamePictureAndAllocatesNothing) {
  Stage stage;
  stage.Mesh("Box", rt::PrimitiveMesh::Box, {0, 0, 0}, {2, 2, 2}, MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1}));
  // A half-transparent sphere and a skinned body join the solid box, so the frame without
  // allocations covers these kinds of drawing too.
  stage.Mesh("Glass", rt::PrimitiveMesh::Sphere, {1, 0, -2}, {1, 1, 1}, MaterialOf("Glass", {0.2f, 0.2f, 1, 0.5f}));
  rt::GameObject* body = stage.engine.CreateObject("Body");
  rt::GameObject* arm = stage.engine.CreateObject("Arm", &body->transform());
  arm->transform().SetLocalPosition({1, 1, 0});
  body->AddComponent<rt::SkinnedMeshRenderer>();
  // The first frame may allocate; it fills the storage that the second one has to reuse.
  const rt::Picture first = stage.Take("steady");
  rt::SceneRenderer::Stats stats;
  long allocations = 0;
  {
    // Counts within this block only. Bind and Render are called directly because Take also reads
    // the picture and writes a PNG, which need memory of their own.
    testsupport::AllocationCounter counter;
    stage.target->Bind();
    stats = rt::SceneRenderer::Of(stage.engine).Render(kWidth, kHeight);
    allocations = counter.Count();
  }
  EXPECT_EQ(allocations, 0) << "the second frame reuses the first one's storage";
  EXPECT_EQ(stats.drawCalls, stage.stats.drawCalls);
  EXPECT_EQ(stage.target->Read().pixels, first.pixels) << "the same scene draws the same picture";
}

TEST(SceneRendererTest, AFrameLeavesTheFramebufferAsFoundAndNoProgramVertexArrayOrBlendingBehind) {
  Stage stage;
  stage.Mesh("Glass", rt::PrimitiveMesh::Sphere, {2, 0, -1}, {1, 1, 1}, MaterialOf("Glass", {0.2f, 0.2f, 1, 0.5f}));
  rt::MeshRenderer* box = stage.Mesh("Box", rt::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1}, MaterialOf("Blue", {0.1f, 0.1f, 1, 1}));
  // A negative scale on one axis reverses the winding of the triangles, so a renderer that ignored
  // it would cull the outside and show the inside.
  box->transform().SetLocalScale({-1, 1, 1});  // mirrored: still drawn from outside
  stage.target->Bind();
  // The program and vertex array start at -1, so a query that wrote nothing could not pass for the
  // expected 0.
  GLint bound = 0, program = -1, vertexArray = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const rt::Picture picture = stage.Take("state");
  GLint drawn = -1, read = -1;
  GLboolean depthWrites = GL_FALSE;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  // Depth writes must be on again after the transparent sphere, since glClear leaves the depth
  // buffer alone while they are off.
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_EQ(drawn, bound) << "the shadow pass's framebuffer is not left bound";
  EXPECT_EQ(read, bound);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(vertexArray, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(depthWrites, GL_TRUE);
  // The box alone covers the middle; the glass sphere sits to the right.
  const rt::Rgba8 middle = picture.At(kWidth / 2, kHeight / 2);
  EXPECT_GT(middle.b, 150) << "the mirrored box shows its lit front face, not its shaded far side from inside";
}

TEST(SceneRendererTest, ASharedMaterialChangesEveryRendererThatUsesItButNotAnOwnCopy) {
  Stage stage;
  const auto red = MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1});
  rt::MeshRenderer* left = stage.Mesh("Left", rt::PrimitiveMesh::Box, {-2, 0, 0}, {1, 1, 1}, red);
  stage.Mesh("Middle", rt::PrimitiveMesh::Box, {0, 0, 0}, {1, 1, 1}, red);
  rt::MeshRenderer* right = stage.Mesh("Right", rt::PrimitiveMesh::Box, {2, 0, 0}, {1, 1, 1}, red);
  // Calling it is enough: the renderer leaves the shared material even though nothing is changed
  // on the copy.
  right->material();  // its own copy from now on
  // The middle of each front face: the boxes are 1 m deep and centred on z = 0, so the side
  // towards the camera is at z = -0.5.
  const rt::Vec3 centres[] = {{-2, 0, -0.5f}, {0, 0, -0.5f}, {2, 0, -0.5f}};

  const rt::Picture solid = stage.Take("shared-solid");
  // Changed through the left renderer only; the middle box has to follow because it holds the same
  // material.
  left->sharedMaterial()->color.a = 0.3f;
  const rt::Picture faded = stage.Take("shared-faded");
  const rt::Rgba8 sky = Eight(rt::Camera::kDefaultBackground);
  for (int i = 0; i < 2; ++i) {
    const rt::Rgba8 before = stage.At(solid, centres[i]), after = stage.At(faded, centres[i]);
    // At alpha 0.3 about 70 % of the colour is sky, so the distance to the sky shrinks to roughly
    // a third, for example from 300 to 90.
    EXPECT_LT(Difference(after, sky), Difference(before, sky) - 60)
        << "box " << i << " shares the material: at alpha 0.3 the sky shows through";
    EXPECT_GT(after.r, sky.r + 10) << "box " << i << " still tints the sky red";
  }
  // Exact equality is fair here, because nothing that reaches this pixel has changed between the
  // two frames.
  EXPECT_EQ(stage.At(faded, centres[2]), stage.At(solid, centres[2])) << "the box with its own copy stays solid";
}

TEST(SceneRendererTest, HiddenRenderersDrawNothing) {
  struct Case {
    const char* what;
    // Gets only the renderer, so the case that needs a new parent reaches the stage's engine
    // through Engine::Current().
    void (*hide)(rt::MeshRenderer&);
  };
  const Case cases[] = {
      {"a disabled renderer", [](rt::MeshRenderer& r) { r.SetEnabled(false); }},
      {"an inactive object", [](rt::MeshRenderer& r) { r.gameObject().SetActive(false); }},
      {"a child of an inactive object",
       [](rt::MeshRenderer& r) {
         rt::GameObject* parent = rt::Engine::Current().CreateObject("Parent");
         r.transform().SetParent(&parent->transform());
         // The box's own active flag stays set; it must vanish because of its parent alone.
         parent->SetActive(false);
       }},
  };
  for (const Case& c : cases) {
    // A new stage for every case, so one way of hiding cannot mask a failure of the next.
    Stage stage;
    rt::MeshRenderer* box = stage.Mesh("Box", rt::PrimitiveMesh::Box, {0, 0, 0}, {2, 2, 2}, MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1}));
    c.hide(*box);
    const rt::Picture picture = stage.Take("hidden");
    EXPECT_EQ(stage.stats.drawCalls, 0) << c.what;
    EXPECT_LE(Difference(picture.At(kWidth / 2, kHeight / 2), Eight(rt::Camera::kDefaultBackground)), 3) << c.what;
  }
}

TEST(SceneRendererTest, TheCameraTaggedMainIsUsedBeforeTheFirstOneAndNoCameraShowsTheClearColourOnly) {
  Stage stage;
  stage.Mesh("Box", rt::PrimitiveMesh::Box, {0, 0, 0}, {2, 2, 2}, MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1}));
  stage.camera->gameObject().tag = "Untagged";
  // Black here and green on the other camera, so the colour in the middle tells which one drew the
  // frame.
  stage.camera->backgroundColor = {0, 0, 0, 1};
  rt::GameObject* other = stage.engine.CreateObject("Other");
  other->transform().SetPosition({0, 0, 6});  // behind the box, looking away from it
  other->tag = "MainCamera";
  auto* main = other->AddComponent<rt::Camera>();
  main->backgroundColor = {0, 1, 0, 1};
  // Pure green is possible only if the second camera was chosen: it looks away from the box and
  // sees nothing but its background.
  EXPECT_EQ(stage.Take("tagged-camera").At(kWidth / 2, kHeight / 2), (rt::Rgba8{0, 255, 0, 255}));

  other->tag = "Untagged";
  const rt::Rgba8 first = stage.Take("first-camera").At(kWidth / 2, kHeight / 2);
  EXPECT_GT(first.r, first.g + 60) << "untagged, the first camera looks at the box";

  // With both cameras off the frame must still be cleared, to the default colour and not to either
  // camera's own.
  stage.camera->SetEnabled(false);
  main->SetEnabled(false);
  const rt::Picture none = stage.Take("no-camera");
  EXPECT_EQ(stage.stats.drawCalls, 0);
  EXPECT_EQ(none.At(kWidth / 2, kHeight / 2), Eight(rt::Camera::kDefaultBackground));
}

TEST(SceneRendererTest, LimbsJoinBonesAndEndInJointSpheres) {
  Stage stage;
  // The local offsets add up to hip (0, 0, 0), knee (2, 0, 0) and foot (2, -2, 0), an L with one
  // limb along x and one straight down.
  rt::GameObject* hip = stage.engine.CreateObject("Hip");
  auto* skin = hip->AddComponent<rt::SkinnedMeshRenderer>();
  skin->sharedMaterialAsset = MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1});
  skin->limbRadius = 0.2f;
  rt::GameObject* knee = stage.engine.CreateObject("Knee", &hip->transform());
  knee->transform().SetLocalPosition({2, 0, 0});
  rt::GameObject* foot = stage.engine.CreateObject("Foot", &knee->transform());
  foot->transform().SetLocalPosition({0, -2, 0});
  const rt::Picture picture = stage.Take("limbs");
  EXPECT_GT(stage.stats.triangles, 0);
  const rt::Rgba8 sky = Eight(rt::Camera::kDefaultBackground);
  // The first two points lie on the near side of the limbs, 0.2 m in front of the bones. The third
  // is below the foot, where the limb has ended: it is about 0.18 m from the joint, so only a
  // sphere of radius 0.2 covers it.
  for (rt::Vec3 on : {rt::Vec3{1, 0, -0.2f}, rt::Vec3{2, -1, -0.2f}, rt::Vec3{2, -2.1f, -0.15f}}) {
    EXPECT_GT(Difference(stage.At(picture, on), sky), 60) << "a limb or joint covers " << on.x << "," << on.y;
  }
  for (rt::Vec3 off : {rt::Vec3{1, -1, 0}, rt::Vec3{-0.5f, -1, 0}, rt::Vec3{2, -2.5f, 0}}) {
    EXPECT_LE(Difference(stage.At(picture, off), sky), 3) << "nothing covers " << off.x << "," << off.y;
  }
}

TEST(SceneRendererTest, TerrainIsGrassGreenUnlessItsObjectNamesAMaterialAndCatchesShadows) {
  Stage stage;
  rt::GameObject* ground = stage.engine.CreateObject("Ground");
  // A corner of the 40 m square, which puts the world's origin in the middle of the terrain.
  ground->transform().SetPosition({-20, -1, -20});
  auto* terrain = ground->AddComponent<rt::Terrain>();
  terrain->size = {40, 4, 40};
  terrain->resolution = 17;
  terrain->octaves = 0;  // flat at y = -1
  // The settings above are applied to the ground by this call.
  terrain->Rebuild();
  stage.Mesh("Block", rt::PrimitiveMesh::Box, {0, 1, 0}, {1, 1, 1}, MaterialOf("Red", {0.9f, 0.1f, 0.1f, 1}));
  // Raised so that the ground under the block is visible: the line of sight to (0, -1, 0) passes
  // the height of the block's underside, y = 0.5, at about z = -1.7, well in front of the block.
  stage.camera->transform().SetPosition({0, 6, -8});
  stage.camera->transform().LookAt({0, -1, 0});
  stage.engine.FindObjectOfType<rt::Light>()->transform().SetEulerAngles({90, 0, 0});  // straight down

  const rt::Picture grass = stage.Take("terrain");
  const rt::Rgba8 lit = stage.At(grass, {3, -1, 0}), shaded = stage.At(grass, {0, -1, 0});
  EXPECT_GT(lit.g, lit.r + 30) << "grass green";
  EXPECT_GT(lit.g, lit.b + 30);
  // Measured against the lit ground in the same picture, so the check does not depend on how
  // bright the sun is.
  EXPECT_LT(shaded.g, lit.g * 0.6) << "the block's shadow lies straight under it";
  EXPECT_GT(stage.At(grass, {-3, -1, 3}).g, lit.g * 0.9) << "beside the shadow the ground is lit";

  // A plain renderer without a mesh, there only to carry the material for the terrain on the same
  // object.
  auto* paint = ground->AddComponent<rt::Renderer>();
  paint->sharedMaterialAsset = MaterialOf("Sand", {0.9f, 0.8f, 0.2f, 1});
  const rt::Rgba8 sand = stage.At(stage.Take("terrain-sand"), {3, -1, 0});
  EXPECT_GT(sand.r, sand.b + 60) << "the terrain object's material colours it";
}

}  // namespace
