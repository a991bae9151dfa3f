/*
 * Groups coloured segments by colour, as point pairs, and draws the groups from one shared vertex
 * buffer. Add fills the groups while shown_ is set, BeginFrame and SetShown empty them, and Draw
 * only reads them, so a second Draw in the same frame shows the same lines. The GL objects are
 * made together by the first Draw that has something to show; a non-zero program_ stands for all
 * of them.
 */
#include "platform/render/DebugLines.h"

#include "platform/core/Log.h"
#include "platform/render/internal/GlProgram.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <string>

namespace rt {

namespace {

// Lines along the scene's own edges (a box outline on its box) would flicker in and out of
// the surface they lie on; pulling them towards the eye by a hair of depth keeps them on top
// there without showing them through anything solid.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 uViewProjection;
void main() {
  gl_Position = uViewProjection * vec4(position, 1.0);
  gl_Position.z -= 2e-5 * gl_Position.w;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform vec4 uColour;
out vec4 outColour;
void main() { outColour = uColour; }
)";

}  // namespace

DebugLines::~DebugLines() = default;

void DebugLines::SetShown(bool shown) {
  shown_ = shown;
  Clear();
}

void DebugLines::Clear() {
  for (Batch& batch : batches_) batch.points.clear();
}

// Finds the group by a linear search on equal colour and appends a new one if there is none. Both
// ends go in together, so points keeps the even count that SegmentCount and GL_LINES rely on.
void DebugLines::Add(Vec3 from, Vec3 to, Color colour) {
  if (!shown_) return;
  auto batch = std::find_if(batches_.begin(), batches_.end(), [&](const Batch& b) { return b.colour == colour; });
  if (batch == batches_.end()) batch = batches_.insert(batches_.end(), Batch{colour, {}});
  batch->points.push_back(from);
  batch->points.push_back(to);
}

size_t DebugLines::SegmentCount() const {
  size_t count = 0;
  for (const Batch& batch : batches_) count += batch.points.size() / 2;
  return count;
}

void DebugLines::BeginFrame(float) {
  Clear();
}

int DebugLines::Draw(const Mat4& viewProjection, int width, int height) {
  const size_t segments = SegmentCount();
  // With nothing gathered, no GL call is made and the caller's state stays as it was. broken_
  // keeps a failed build from being retried and logged every frame.
  if (segments == 0 || broken_) return 0;
  if (!program_) {
    std::string whyNot;
    program_ = render::BuildProgram({kVertexShader}, {kFragmentShader}, "debug line", whyNot);
    if (!program_) {
      LogError(whyNot);
      broken_ = true;
      return 0;
    }
    viewProjectionAt_ = glGetUniformLocation(program_, "uViewProjection");
    colourAt_ = glGetUniformLocation(program_, "uColour");
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertices_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  }

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so an opaque target stays opaque: a line of alpha 0.5 over alpha 1
  // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniformMatrix4fv(viewProjectionAt_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  // The buffer only grows, so a frame with no more lines than before uploads in place.
  if (segments > capacity_) {
    capacity_ = segments;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 2 * sizeof(Vec3)), nullptr, GL_STREAM_DRAW);
  }
  int calls = 0;
  GLint first = 0;
  for (const Batch& batch : batches_) {
    if (batch.points.empty()) continue;
    const auto count = static_cast<GLsizei>(batch.points.size());
    // first counts vertices: after a group of 3 segments the next is uploaded at 6 * sizeof(Vec3)
    // and drawn from vertex 6, clear of the data already drawn.
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first) * static_cast<GLintptr>(sizeof(Vec3)),
                    static_cast<GLsizeiptr>(batch.points.size() * sizeof(Vec3)), batch.points.data());
    glUniform4f(colourAt_, batch.colour.r, batch.colour.g, batch.colour.b, batch.colour.a);
    glDrawArrays(GL_LINES, first, count);
    first += count;
    ++calls;
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  return calls;
}

void DebugLines::ReleaseGl() {
  if (!program_) return;
  glDeleteBuffers(1, &vertices_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
  program_ = vertexArray_ = vertices_ = 0;
  // The next Draw makes a new buffer that has no storage; a capacity of 0 forces it to allocate
  // before uploading.
  capacity_ = 0;
}

}  // namespace rt
