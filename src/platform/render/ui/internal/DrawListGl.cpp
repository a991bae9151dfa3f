/*
 * Uploads a finished ImGui draw list and replays its commands as indexed triangles through one
 * small shader. Create builds the program and records the vertex layout in a vertex array; Draw
 * refills both buffers on each call and sets clip and texture per command; Release returns the
 * object to its unready state. A non-zero program name marks readiness, and Draw and Release do
 * nothing without it. The texture helpers are independent of the class and leave no texture bound.
 */
#include "platform/render/ui/internal/DrawListGl.h"

#include "platform/render/internal/GlProgram.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstddef>

namespace rt {

namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
uniform mat4 projection;
out vec2 fragUv;
out vec4 fragColour;
void main() {
  fragUv = uv;
  fragColour = colour;
  gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The vertex colour multiplies the texel, so a white texel gives the plain colour and a white
// vertex the plain picture.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 fragUv;
in vec4 fragColour;
uniform sampler2D picture;
out vec4 outColour;
void main() { outColour = fragColour * texture(picture, fragUv); }
)";

}  // namespace

bool DrawListGl::Create(std::string& whyNot) {
  GLuint program = render::BuildProgram({kVertexShader}, {kFragmentShader}, "widget", whyNot);
  if (!program) return false;
  program_ = program;
  projection_ = glGetUniformLocation(program, "projection");
  texture_ = glGetUniformLocation(program, "picture");

  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &vertices_);
  glGenBuffers(1, &indices_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  // The vertex array remembers the index buffer binding. That is why the vertex array is unbound
  // first at the end, and why the index buffer is not unbound at all.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Normalised bytes: 0 to 255 arrive in the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

int DrawListGl::Draw(const ImDrawList& list, int width, int height) {
  if (!program_ || list.CmdBuffer.Size == 0 || list.IdxBuffer.Size == 0) return 0;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour uses straight alpha, while alpha adds up as coverage: 0.5 over 0.5 stores 0.5 + 0.5 *
  // 0.5 = 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program_);
  // Pixels from the top-left corner onto clip space.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Column by column, as OpenGL reads it. For a width of 800, x = 0, 400 and 800 map to -1, 0 and
  // 1; y = 0 maps to 1 and y = h to -1, which puts the origin at the top.
  const float projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glUniform1i(texture_, 0);
  glActiveTexture(GL_TEXTURE0);
  // Also brings back the index buffer binding, which the index upload below depends on.
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
               list.VtxBuffer.Data, GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
               list.IdxBuffer.Data, GL_STREAM_DRAW);
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  int calls = 0;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    // User callbacks are skipped, not run.
    if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
    const ImVec4& clip = cmd.ClipRect;
    // An inverted rectangle would give glScissor a negative size, which is a GL error.
    if (clip.z <= clip.x || clip.w <= clip.y) continue;
    // The scissor counts from the bottom: in a target 600 high, a clip from y 100 to 150 starts at
    // 450 and is 50 high.
    glScissor(static_cast<GLint>(clip.x), static_cast<GLint>(h - clip.w), static_cast<GLsizei>(clip.z - clip.x),
              static_cast<GLsizei>(clip.w - clip.y));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
    // The base vertex lets 16-bit indices reach past 65535 vertices; WidgetPainter's
    // AllowVtxOffset flag relies on it.
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                             reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                             static_cast<GLint>(cmd.VtxOffset));
    ++calls;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  return calls;
}

void DrawListGl::Release() {
  if (!program_) return;
  glDeleteBuffers(1, &indices_);
  glDeleteBuffers(1, &vertices_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
  // Zeroing the names makes Ready() false and a second Release harmless.
  program_ = vertexArray_ = vertices_ = indices_ = 0;
}

uint32_t MakeTexture(const unsigned char* rgba, int width, int height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter needs mipmaps, and none are made here, so without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // RGBA8 rows are whole words, so any unpack alignment reads them right.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

void DeleteTexture(uint32_t texture) {
  GLuint t = texture;
  // Zero stands for "no texture", as kept for unreadable sprites.
  if (t) glDeleteTextures(1, &t);
}

}  // namespace rt
