#pragma once
// Debug lines: coloured segments in the world, drawn over the 3D scene, for what a developer
// wants to see and the game does not show (collider outlines, paths, a sensor's sight cone).
//
// The collection is an engine system. It gathers segments only while the lines are shown
// (SetShown, which the window's F2 toggles): while hidden, Add does nothing, so game code may
// add its segments every frame at no cost, and may skip working them out when Shown() is
// false. Segments added during a frame, or after it before it is drawn, are drawn after that
// frame and dropped as the next one begins: a caller adds its segments in every frame it wants
// them seen.
//
// Draw() draws them 1 px wide through a view-projection matrix (usually the scene renderer's
// LastView) into the bound framebuffer, depth-tested against what is already in its depth
// buffer (so the scene hides what lies behind it) without writing depth, one draw call per
// colour. It leaves depth testing off, depth writes on and no program, vertex array or buffer
// bound. Its GL objects are made at the first Draw and belong to the context current then:
// ReleaseGl() frees them while it is current, otherwise they end with it. Once a frame has
// held as many segments and colours as the ones before, a frame allocates nothing.
// Main thread only.

#include "platform/core/Engine.h"

#include <cstdint>
#include <vector>

namespace rt {

class DebugLines : public System {
 public:
  static DebugLines& Of(Engine& e) { return e.Get<DebugLines>(); }
  DebugLines() = default;
  ~DebugLines() override;
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  bool Shown() const { return shown_; }
  // Showing or hiding drops what was gathered so far.
  void SetShown(bool shown);

  // A segment from `from` to `to` (world, m) in `colour` (alpha blends it over the scene),
  // for this frame; nothing while the lines are hidden.
  void Add(Vec3 from, Vec3 to, Color colour);
  size_t SegmentCount() const;
  // Calls visit(from, to, colour) for every segment gathered, colour by colour.
  template <class Visit>
  void ForEachSegment(Visit&& visit) const {
    for (const Batch& batch : batches_) {
      for (size_t i = 0; i + 1 < batch.points.size(); i += 2) visit(batch.points[i], batch.points[i + 1], batch.colour);
    }
  }

  void BeginFrame(float unscaledDeltaTime) override;

  // Draws the segments seen through `viewProjection` (world to clip space) into the bound
  // framebuffer, width x height pixels; a context must be current. Returns the draw calls.
  int Draw(const Mat4& viewProjection, int width, int height);
  void ReleaseGl();

 private:
  struct Batch {
    Color colour;
    std::vector<Vec3> points;  // two per segment (world, m)
  };
  void Clear();

  bool shown_ = false;
  std::vector<Batch> batches_;  // one per colour, kept (emptied) from frame to frame
  size_t capacity_ = 0;         // segments the vertex buffer holds
  uint32_t program_ = 0, vertexArray_ = 0, vertices_ = 0;
  int viewProjectionAt_ = -1, colourAt_ = -1;
  bool broken_ = false;  // the program did not build: draw nothing
};

}  // namespace rt
