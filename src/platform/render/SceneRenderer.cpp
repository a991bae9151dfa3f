/*
 * Draws the engine's active and persistent scenes with OpenGL into the framebuffer bound when
 * Render is called. Each call walks the object trees into lists of opaque meshes, blended meshes
 * and terrains, noting the camera and light on the way. It then draws the shadow casters into a
 * depth map seen from the light, and after that the terrains, the opaque meshes and the blended
 * ones, farthest first. The GL objects and the reused lists live in Gpu, which belongs to one EGL
 * context and is rebuilt when Render finds another one current. Without a camera the target is
 * only cleared.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/camera/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/internal/GlProgram.h"
#include "platform/render/internal/MeshData.h"
#include "platform/terrain/Terrain.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace rt {

// Named rather than anonymous: SceneRenderer::Gpu holds these types.
namespace scenegpu {

constexpr int kShadowMapSize = 2048;               // texels along each side
constexpr Color kGrassGreen{0.36f, 0.55f, 0.24f, 1};  // terrains without a material
constexpr Color kUnpainted{0.8f, 0.8f, 0.8f, 1};      // renderers without a material
// Must equal the number of PrimitiveMesh values, since the enum's value indexes Gpu::ranges.
constexpr int kPrimitiveCount = 6;

// Placement shared by both passes: capsules lengthen along y without bending their caps
// (see MeshData.h), then the model matrix places the mesh in the world.
const char* const kPlacementSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform float uStretch;
vec4 WorldPosition() {
  vec3 p = aPosition;
  p.y += sign(p.y) * uStretch;
  return uModel * vec4(p, 1.0);
}
)";

// Compiled after kPlacementSource, which supplies the #version line, aPosition and
// WorldPosition().
const char* const kMainVertexShader = R"(
layout(location = 1) in vec3 aNormal;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  vec4 world = WorldPosition();
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * world;
}
)";

// The shadow lookup starts a little off the surface, along its normal, so a face does not shadow
// itself. Points outside the map's 0..1 cube stay lit. textureLod names the level outright because
// automatic level selection is undefined inside a branch like this one. With ambient 0.35, a face
// turned to the light gets 0.35 + 0.65 = 1 when lit and 0.35 when shadowed.
const char* const kMainFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uShadows;
uniform mat4 uShadowMatrix;
uniform float uShadowBias;
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  if (uShadows != 0 && diffuse > 0.0) {
    vec4 s = uShadowMatrix * vec4(vWorld + n * uShadowBias, 1.0);
    if (all(greaterThan(s.xyz, vec3(0.0))) && all(lessThan(s.xyz, vec3(1.0))))
      lit = textureLod(uShadowMap, s.xyz, 0.0);
  }
  vec3 light = uLightColor * (uAmbient + (1.0 - uAmbient) * diffuse * lit);
  fragColor = vec4(uColor.rgb * light, uColor.a);
}
)";

// Uses the same WorldPosition() as the main pass, so a stretched capsule casts a stretched shadow.
const char* const kShadowVertexShader = R"(
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * WorldPosition(); }
)";

// Nothing to output: the depth is written without the shader's help.
const char* const kShadowFragmentShader = R"(
void main() {}
)";

// The scene's programs; a driver that cannot build them leaves nothing to draw with.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
  std::string whyNot;
  GLuint program =
      render::BuildProgram({kPlacementSource, vertexSource}, {"#version 330 core\n", fragmentSource}, what, whyNot);
  if (!program) throw std::runtime_error("scene renderer: the " + whyNot);
  return program;
}

// A vertex array over one vertex buffer of MeshVertex and one index buffer.
struct MeshBuffers {
  GLuint vertexArray = 0, vertices = 0, indices = 0;

  // The vertex array records the index buffer binding and the attribute layouts, so it must be
  // bound before them. Locations 0 and 1 match aPosition and aNormal in the shaders.
  void Make() {
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex),
                          reinterpret_cast<void*>(offsetof(render::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(render::MeshVertex),
                          reinterpret_cast<void*>(offsetof(render::MeshVertex, normal)));
    glBindVertexArray(0);
  }
  // May be called again on the same buffers, as a changed terrain does: glBufferData replaces the
  // old storage. The vertex array is bound to reach its own index buffer; binding that buffer
  // directly would alter whichever vertex array was current.
  void Upload(const render::MeshData& mesh) const {
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(render::MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(vertexArray);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
  }
  // Called by hand, with the owning context current, since a destructor would free the buffers
  // whenever a vector moved its elements. The handles return to 0, which GL ignores on deletion.
  void Delete() {
    glDeleteBuffers(1, &indices);
    glDeleteBuffers(1, &vertices);
    glDeleteVertexArrays(1, &vertexArray);
    *this = {};
  }
};

// Where one primitive lies in the shared buffers.
struct PrimitiveRange {
  GLsizei indexCount = 0;
  size_t firstIndex = 0;
  // Added to each index at draw time, so a primitive's indices stay relative to its own first
  // vertex.
  GLint baseVertex = 0;
};

// One mesh to draw this frame.
struct DrawItem {
  Mat4 model;
  // The inverse transpose of the model's 3x3 part, which keeps normals perpendicular to their
  // surface under uneven scaling.
  glm::mat3 normalMatrix;
  Color color;
  float stretch;  // capsule lengthening in mesh units (see MeshData.h)
  int primitive;
  bool castsShadow;
  bool mirrored;   // a negative scale turns its triangles' winding round
  // Set just before sorting, for blended items only; 0 otherwise.
  float distance;  // from the camera (m), for back-to-front blending
};

// A terrain's grid on the GPU, remade when its samples change.
struct TerrainMesh {
  // Yields null once the terrain is gone, which is how DropGoneTerrains finds stale entries.
  Ref<Terrain> terrain;
  MeshBuffers buffers;
  GLsizei indexCount = 0;
  uint64_t checksum = 0;
};

// Changes to the samples or the size of a grid show in this (FNV-1a over their bits).
uint64_t GridChecksum(const TerrainCollider& grid) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(&grid.samplesX, sizeof grid.samplesX);
  mix(&grid.samplesZ, sizeof grid.samplesZ);
  mix(&grid.size, sizeof grid.size);
  // Hashes the samples byte by byte for each gathered terrain in each frame, so the cost grows
  // with the grid even when nothing has changed.
  mix(grid.heights.data(), grid.heights.size() * sizeof(float));
  return h;
}

Vec3 ToVec3(Color c) { return Vec3{c.r, c.g, c.b}; }

// The lighting of a frame: the scene's first enabled Light, or a default sun.
struct Sun {
  Vec3 direction = Normalized(Vec3{0.35f, -0.8f, 0.5f});  // the way the light travels (world)
  Vec3 color{1, 0.96f, 0.9f};                              // colour x intensity
  float ambient = 0.35f;
  bool shadows = true;
  float shadowDistance = 80;  // m
};

// The cameras and the light one frame's walk came across; valid during that frame only.
struct Sightings {
  const Camera* taggedCamera = nullptr;  // the first enabled one tagged "MainCamera"
  const Camera* firstCamera = nullptr;
  const Light* light = nullptr;
};

}  // namespace scenegpu

using namespace scenegpu;

struct SceneRenderer::Gpu {
  // The context that owns the GL names below; they mean nothing in another one.
  EGLContext context = EGL_NO_CONTEXT;

  GLuint mainProgram = 0, shadowProgram = 0;
  struct MainUniforms {
    // Filled by position in the constructor, so the order here and there must agree.
    GLint model, normalMatrix, viewProjection, stretch, color, toLight, lightColor, ambient, shadows, shadowMatrix,
        shadowBias, shadowMap;
  } main{};
  struct ShadowUniforms {
    GLint model, viewProjection, stretch;
  } shadow{};

  MeshBuffers primitives;
  std::array<PrimitiveRange, kPrimitiveCount> ranges{};
  GLuint shadowTexture = 0, shadowFramebuffer = 0;

  std::vector<TerrainMesh> terrains;
  render::MeshData scratch;  // CPU side of a terrain being remade

  // Gathered by the walk of each frame; kept to reuse their storage.
  std::vector<DrawItem> opaque, blended;
  struct TerrainDraw {
    // An index into terrains, because a pointer would dangle if a later terrain made that vector
    // grow.
    size_t mesh;
    Vec3 origin;
    Color color;
  };
  std::vector<TerrainDraw> terrainDraws;

  Gpu() {
    context = eglGetCurrentContext();
    mainProgram = LinkProgram(kMainVertexShader, kMainFragmentShader, "scene");
    shadowProgram = LinkProgram(kShadowVertexShader, kShadowFragmentShader, "shadow");
    // A name the linked program does not use gives -1, which the glUniform calls ignore.
    auto at = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
    main = {at(mainProgram, "uModel"),        at(mainProgram, "uNormalMatrix"), at(mainProgram, "uViewProjection"),
            at(mainProgram, "uStretch"),      at(mainProgram, "uColor"),        at(mainProgram, "uToLight"),
            at(mainProgram, "uLightColor"),   at(mainProgram, "uAmbient"),      at(mainProgram, "uShadows"),
            at(mainProgram, "uShadowMatrix"), at(mainProgram, "uShadowBias"),   at(mainProgram, "uShadowMap")};
    shadow = {at(shadowProgram, "uModel"), at(shadowProgram, "uViewProjection"), at(shadowProgram, "uStretch")};

    // Every primitive in one pair of buffers, each drawn from its own range.
    render::MeshData all, one;
    // Goes in enum order, so that ranges can be indexed by the PrimitiveMesh value. The ranges are
    // right only if BuildPrimitive replaces what `one` held.
    for (int p = 0; p < kPrimitiveCount; ++p) {
      render::BuildPrimitive(static_cast<PrimitiveMesh>(p), one);
      // Taken before appending, when the sizes so far are the new mesh's starting points. If the
      // first mesh had 24 vertices and 36 indices, the second would get firstIndex 36 and
      // baseVertex 24.
      ranges[static_cast<size_t>(p)] = {static_cast<GLsizei>(one.indices.size()), all.indices.size(),
                                        static_cast<GLint>(all.vertices.size())};
      all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
      all.indices.insert(all.indices.end(), one.indices.begin(), one.indices.end());
    }
    primitives.Make();
    primitives.Upload(all);

    // The shadow map compares in the sampler; outside it everything is lit.
    glGenTextures(1, &shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A sampler2DShadow needs this mode: a lookup then returns the result of the comparison, not
    // the depth. With GL_LEQUAL a point is lit when it is no farther from the light than the
    // stored surface.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Render creates Gpu before it reads the caller's framebuffer bindings, so they must be put
    // back here, or it would take the shadow framebuffer for its target.
    GLint drawn = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    // The framebuffer has depth but no colour attachment, so colour drawing and reading are turned
    // off to keep it complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawn));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));

    opaque.reserve(512);
    blended.reserve(64);
    terrainDraws.reserve(4);
    terrains.reserve(4);
  }

  // Frees the GL objects when their context is current; otherwise its end frees them.
  ~Gpu() {
    // In another context the same numbers may name unrelated objects, which deleting would
    // destroy.
    if (eglGetCurrentContext() != context) return;
    for (TerrainMesh& t : terrains) t.buffers.Delete();
    primitives.Delete();
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteTextures(1, &shadowTexture);
    glDeleteProgram(shadowProgram);
    glDeleteProgram(mainProgram);
  }

  void Gather(const Scene& scene, Sightings& seen) {
    for (GameObject* root : scene.Roots()) GatherObject(*root, seen);
  }

  // Visits a parent before its children, so the "first" camera or light is the first in that
  // order. An inactive object hides its whole subtree.
  void GatherObject(const GameObject& object, Sightings& seen) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
      const Component* c = component.get();
      if (const auto* mesh = dynamic_cast<const MeshRenderer*>(c)) {
        if (mesh->IsActiveAndEnabled()) AddMesh(*mesh);
      } else if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(c)) {
        // The bones may lie elsewhere in the hierarchy; without a rootBone the walk starts at the
        // renderer's own object.
        if (skinned->IsActiveAndEnabled()) AddLimbs(*skinned, skinned->rootBone.Get() ? *skinned->rootBone.Get() : skinned->transform());
      } else if (const auto* terrain = dynamic_cast<const Terrain*>(c)) {
        if (terrain->IsActiveAndEnabled()) AddTerrain(*terrain);
      } else if (const auto* camera = dynamic_cast<const Camera*>(c)) {
        if (!camera->IsActiveAndEnabled()) continue;
        // The same camera may fill both places; Render prefers the tagged one.
        if (!seen.firstCamera) seen.firstCamera = camera;
        if (!seen.taggedCamera && object.CompareTag("MainCamera")) seen.taggedCamera = camera;
      } else if (const auto* sun = dynamic_cast<const Light*>(c)) {
        // A disabled light is passed over, leaving the place free for a later one.
        if (!seen.light && sun->IsActiveAndEnabled()) seen.light = sun;
      }
    }
    for (const Transform* child : object.transform().Children()) GatherObject(child->gameObject(), seen);
  }

  // A renderer that names no material and has no copy of its own gets the unpainted colour.
  static Color ColorOf(const Renderer& r) {
    const Material* m = r.DrawnMaterial();
    return m ? m->color : kUnpainted;
  }

  void AddItem(const Mat4& model, Color color, int primitive, float stretch, bool castsShadow) {
    // A mesh squashed flat has no normals to light and covers no pixels.
    const float determinant = glm::determinant(glm::mat3(model));
    // Must come before the inverse below, which a zero determinant would make infinite. A size of
    // {1, 1, 0} gives 0 and is dropped.
    if (std::fabs(determinant) < 1e-12f) return;
    // A size of {-1, 1, 1} gives determinant -1, so the item is marked mirrored and drawItem flips
    // the front face for it.
    DrawItem item{model, glm::inverseTranspose(glm::mat3(model)), color, stretch, primitive, castsShadow, determinant < 0, 0};
    (color.a < 1 ? blended : opaque).push_back(item);
  }

  void AddMesh(const MeshRenderer& r) {
    // Read from the right: the size, rotation and offset place the mesh within the object, then
    // the object's own matrix places it in the world.
    const Mat4 model = r.transform().LocalToWorldMatrix() * TRS(r.offset, Euler(r.rotation), r.size);
    AddItem(model, ColorOf(r), static_cast<int>(r.mesh), 0, r.castShadows);
  }

  // A capsule from every bone to each active child bone, a sphere at bones without one.
  void AddLimbs(const SkinnedMeshRenderer& r, const Transform& bone) {
    const Color color = ColorOf(r);
    // The floor keeps the division by thickness below finite. It also keeps a joint's determinant,
    // 0.0002 cubed or 8e-12, above AddItem's cut-off.
    const float thickness = 2 * std::max(r.limbRadius, 1e-4f);  // m, the primitives' unit width
    const Vec3 from = bone.Position();
    bool leaf = true;
    for (const Transform* child : bone.Children()) {
      // Skips the child's whole branch; a bone whose children are all inactive counts as a leaf.
      if (!child->gameObject().ActiveInHierarchy()) continue;
      leaf = false;
      const Vec3 along = child->Position() - from;
      const float length = Magnitude(along);
      const Mat4 model = TRS(from + 0.5f * along, FromToRotation(vec::kUp, along), Vec3{thickness});
      // The unit capsule's cap centres lie at y = ±0.5, and the stretch moves them onto the two
      // bones. For thickness 0.12 m and length 0.48 m the stretch is 0.5 * (4 - 1) = 1.5, putting
      // the centres at ±2 units, or ±0.24 m from the middle. At -0.5 the caps would meet as a
      // sphere. Bones at nearly the same place get no capsule, but the walk still goes on to the
      // child.
      if (length > 1e-5f) AddItem(model, color, static_cast<int>(PrimitiveMesh::Capsule), std::max(-0.5f, 0.5f * (length / thickness - 1)), r.castShadows);
      AddLimbs(r, *child);
    }
    if (leaf) AddItem(TRS(from, Identity(), Vec3{thickness}), color, static_cast<int>(PrimitiveMesh::Sphere), 0, r.castShadows);
  }

  void AddTerrain(const Terrain& terrain) {
    const TerrainCollider* grid = terrain.Collider();
    // A single cell needs two samples along each side.
    if (!grid || grid->samplesX < 2 || grid->samplesZ < 2) return;
    Color color = kGrassGreen;
    for (const auto& component : terrain.gameObject().Components()) {
      const auto* r = dynamic_cast<const Renderer*>(component.get());
      // Only a component of exactly type Renderer colours the ground; a MeshRenderer on the same
      // object draws its own mesh instead. Such a Renderer without a material gives kUnpainted,
      // not the grass green.
      if (r && typeid(*r) == typeid(Renderer) && r->IsActiveAndEnabled()) {
        color = ColorOf(*r);
        break;
      }
    }
    const Terrain* key = &terrain;
    auto found = std::find_if(terrains.begin(), terrains.end(), [key](const TerrainMesh& t) { return t.terrain.Get() == key; });
    if (found == terrains.end()) {
      terrains.push_back({Ref<Terrain>(const_cast<Terrain*>(key)), {}, 0, 0});
      // push_back may have moved the elements, so the iterator is taken afresh.
      found = terrains.end() - 1;
      found->buffers.Make();
    }
    const uint64_t checksum = GridChecksum(*grid);
    // A count of 0 marks an entry just made, whose buffers are still empty.
    if (found->indexCount == 0 || found->checksum != checksum) {
      render::BuildHeightField(grid->samplesX, grid->samplesZ, grid->heights, grid->size, scratch);
      found->buffers.Upload(scratch);
      found->indexCount = static_cast<GLsizei>(scratch.indices.size());
      found->checksum = checksum;
    }
    // Only the terrain's position is passed on, so its object's rotation and scale do not affect
    // the drawing.
    terrainDraws.push_back({static_cast<size_t>(found - terrains.begin()), terrain.GetPosition(), color});
  }

  // Terrains that left the scene give their buffers back.
  void DropGoneTerrains() {
    // Goes backwards so that erasing an entry does not shift those still to be checked. It must
    // run before the walk, because terrainDraws refers to entries by index.
    for (size_t i = terrains.size(); i-- > 0;) {
      if (terrains[i].terrain.Get()) continue;
      terrains[i].buffers.Delete();
      terrains.erase(terrains.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  // Needs the primitives' vertex array bound. The offset is in bytes, so firstIndex 36 becomes
  // 144.
  void Draw(const PrimitiveRange& range) const {
    glDrawElementsBaseVertex(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                             reinterpret_cast<void*>(range.firstIndex * sizeof(uint32_t)), range.baseVertex);
  }
};

SceneRenderer::SceneRenderer(Engine& engine) : engine_(engine) {}

// Defined here, where Gpu is a complete type, as deleting it requires.
SceneRenderer::~SceneRenderer() = default;

// Needs a current EGL context. The draw-call count covers both passes, the triangle count only the
// main one.
SceneRenderer::Stats SceneRenderer::Render(int width, int height) {
  Stats stats;
  // Keeps the aspect ratio's division away from zero.
  width = std::max(1, width);
  height = std::max(1, height);
  // The old Gpu sees that its context is not current and frees no GL objects. Switching between
  // two contexts therefore rebuilds everything at each switch.
  if (gpu_ && gpu_->context != eglGetCurrentContext()) gpu_.reset();
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& g = *gpu_;

  g.opaque.clear();
  g.blended.clear();
  g.terrainDraws.clear();
  g.DropGoneTerrains();
  Sightings seen;
  engine_.Settle();
  g.Gather(engine_.ActiveScene(), seen);
  // Walked second, so a camera or light in the active scene wins over one of equal standing here.
  g.Gather(engine_.PersistentScene(), seen);
  const Camera* camera = seen.taggedCamera ? seen.taggedCamera : seen.firstCamera;

  GLint drawnFramebuffer = 0, readFramebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawnFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  // glClear obeys the scissor and the write masks, so what a caller left set could otherwise leave
  // part of the target uncleared.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);

  const Color sky = camera ? camera->backgroundColor : Camera::kDefaultBackground;
  // LastView reports this, so after a frame without a camera the older matrix is not handed out.
  viewed_ = camera != nullptr;
  if (!camera) {
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, sky.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return stats;
  }

  Sun sun;
  if (const Light* light = seen.light) {
    sun.direction = light->transform().Forward();
    sun.color = ToVec3(light->color) * light->intensity;
    sun.ambient = Clamp01(light->ambient);
    // A distance of 0 would make the 1 / half below infinite, so it turns shadows off instead.
    sun.shadows = light->shadows && light->shadowDistance > 0;
    sun.shadowDistance = light->shadowDistance;
  }

  // The view, with the target's aspect ratio unless the camera fixes its own.
  const float aspect = camera->aspect > 0 ? camera->aspect : static_cast<float>(width) / static_cast<float>(height);
  Mat4 projection = camera->ProjectionMatrix();
  // Sets the horizontal scale from the vertical one. At 1920 x 1080 a vertical scale of 1.732
  // becomes 1.732 / 1.778 = 0.974.
  projection[0][0] = projection[1][1] / aspect;
  const Mat4 viewProjection = projection * camera->WorldToCameraMatrix();
  lastView_ = viewProjection;
  const Vec3 eye = camera->transform().Position();
  const Vec3 ahead = camera->transform().Forward();

  // The shadow map: an orthographic view along the light over a square `shadowDistance`
  // wide just ahead of the camera, moved in whole texels so shadow edges do not crawl.
  Mat4 shadowMatrix(1.0f);
  float shadowBias = 0;
  if (sun.shadows) {
    const float half = 0.5f * sun.shadowDistance;
    const float depth = std::max(100.0f, 2.0f * sun.shadowDistance);  // m either side of the focus
    // With the light within about 8 degrees of vertical, the usual up vector would be nearly
    // parallel to it and fix no orientation, so another is used.
    const Quat facing = LookRotation(sun.direction, std::fabs(sun.direction.y) > 0.99f ? vec::kForward : vec::kUp);
    // For the default 80 m this is 80 / 2048, about 0.039 m.
    const float texel = 2 * half / kShadowMapSize;
    // Turned into the light's axes, where x and y run along the map's texels. There an x of 10.03
    // m is 256.77 texels and snaps to 256, or 10.0 m.
    Vec3 focus = Inverse(facing) * (eye + ahead * half);
    focus.x = std::floor(focus.x / texel) * texel;
    focus.y = std::floor(focus.y / texel) * texel;
    Mat4 ortho(1.0f);
    // Maps x and y within ±half, and z within ±depth, to -1..1. z keeps its sign because it
    // already grows along the light.
    ortho[0][0] = 1 / half;
    ortho[1][1] = 1 / half;
    ortho[2][2] = 1 / depth;
    const Mat4 lightViewProjection = ortho * glm::inverse(TRS(facing * focus, facing, vec::kOne));
    // Halves, then shifts by 0.5, taking -1..1 to the 0..1 the shadow lookup expects.
    const Mat4 toTexture = glm::translate(Mat4(1.0f), Vec3{0.5f}) * glm::scale(Mat4(1.0f), Vec3{0.5f});
    shadowMatrix = toTexture * lightViewProjection;
    shadowBias = 1.5f * texel;

    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFramebuffer);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both sides of a face cast, so planes and mirrored meshes need no care about winding here.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the light, more on steep slopes, which together with
    // shadowBias keeps surfaces from shadowing themselves.
    glPolygonOffset(1.5f, 4.0f);
    glUseProgram(g.shadowProgram);
    glUniformMatrix4fv(g.shadow.viewProjection, 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    glUniform1f(g.shadow.stretch, 0);
    for (const Gpu::TerrainDraw& t : g.terrainDraws) {
      const TerrainMesh& mesh = g.terrains[t.mesh];
      glUniformMatrix4fv(g.shadow.model, 1, GL_FALSE, glm::value_ptr(glm::translate(Mat4(1.0f), t.origin)));
      glBindVertexArray(mesh.buffers.vertexArray);
      glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
    }
    glBindVertexArray(g.primitives.vertexArray);
    // Blended meshes are not in this list, so they cast no shadow whatever their castShadows says.
    for (const DrawItem& item : g.opaque) {
      if (!item.castsShadow) continue;
      glUniformMatrix4fv(g.shadow.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glUniform1f(g.shadow.stretch, item.stretch);
      g.Draw(g.ranges[static_cast<size_t>(item.primitive)]);
      ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Restored separately, since the caller may draw to one framebuffer and read from another.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawnFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  }

  glViewport(0, 0, width, height);
  glClearColor(sky.r, sky.g, sky.b, sky.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // see MeshData.h
  glUseProgram(g.mainProgram);
  glUniformMatrix4fv(g.main.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // The shader wants the way towards the light, the opposite of its travel.
  const Vec3 toLight = -Normalized(sun.direction);
  glUniform3f(g.main.toLight, toLight.x, toLight.y, toLight.z);
  glUniform3f(g.main.lightColor, sun.color.x, sun.color.y, sun.color.z);
  glUniform1f(g.main.ambient, sun.ambient);
  glUniform1i(g.main.shadows, sun.shadows ? 1 : 0);
  glUniformMatrix4fv(g.main.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform1f(g.main.shadowBias, shadowBias);
  glUniform1i(g.main.shadowMap, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.shadowTexture);

  // Mirrors the glFrontFace setting made above, so drawItem changes it only when the winding
  // differs from the last item's.
  bool mirrored = false;
  auto drawItem = [&](const DrawItem& item) {
    if (item.mirrored != mirrored) {
      mirrored = item.mirrored;
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    glUniformMatrix4fv(g.main.model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(g.main.normalMatrix, 1, GL_FALSE, glm::value_ptr(item.normalMatrix));
    glUniform4f(g.main.color, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform1f(g.main.stretch, item.stretch);
    const PrimitiveRange& range = g.ranges[static_cast<size_t>(item.primitive)];
    g.Draw(range);
    ++stats.drawCalls;
    stats.triangles += range.indexCount / 3;
  };

  glUniform1f(g.main.stretch, 0);
  // Terrains are only moved, never turned or scaled, so their normals need no change.
  const glm::mat3 unturned(1.0f);
  glUniformMatrix3fv(g.main.normalMatrix, 1, GL_FALSE, glm::value_ptr(unturned));
  for (const Gpu::TerrainDraw& t : g.terrainDraws) {
    const TerrainMesh& mesh = g.terrains[t.mesh];
    glUniformMatrix4fv(g.main.model, 1, GL_FALSE, glm::value_ptr(glm::translate(Mat4(1.0f), t.origin)));
    // Alpha is forced to 1: terrain is drawn as solid even with a see-through material.
    glUniform4f(g.main.color, t.color.r, t.color.g, t.color.b, 1);
    glBindVertexArray(mesh.buffers.vertexArray);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += mesh.indexCount / 3;
  }
  glBindVertexArray(g.primitives.vertexArray);
  for (const DrawItem& item : g.opaque) drawItem(item);

  // See-through meshes last, the farthest first, over what is already drawn.
  for (DrawItem& item : g.blended) item.distance = Distance(Vec3(item.model[3]), eye);
  // Sorts by each mesh's origin, not by triangle, so meshes that cross each other may still blend
  // in the wrong order.
  std::sort(g.blended.begin(), g.blended.end(), [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  // Alpha has its own source factor so that a solid target stays solid: 0.5 over 1 gives 0.5 + 0.5
  // = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended meshes are still hidden by solid ones in front, but do not hide one another.
  glDepthMask(GL_FALSE);
  for (const DrawItem& item : g.blended) drawItem(item);

  // Leave nothing of this pass behind for the next one.
  glDepthMask(GL_TRUE);
  // These return to GL's defaults, not to the caller's earlier settings.
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFrontFace(GL_CCW);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  return stats;
}

// Leaves viewProjection untouched when it returns false.
bool SceneRenderer::LastView(Mat4& viewProjection) const {
  if (viewed_) viewProjection = lastView_;
  return viewed_;
}

}  // namespace rt
