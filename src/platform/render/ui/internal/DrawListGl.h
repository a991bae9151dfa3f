#pragma once
// A tiny OpenGL 3.3 program that draws one Dear ImGui draw list into the bound framebuffer:
// textured, vertex-coloured triangles with straight-alpha blending, each command clipped by
// the scissor. ImGui's coordinates are pixels from the top-left corner.
//
// Create() and every call after it need the same context current; the GL objects belong to
// that context. Release() frees them (while it is current); otherwise they end with it.

#include <cstdint>
#include <string>

struct ImDrawList;

namespace rt {

class DrawListGl {
 public:
  // False with `whyNot` when the program does not build.
  bool Create(std::string& whyNot);
  bool Ready() const { return program_ != 0; }
  // Sets the state it needs (viewport, blend, no depth test or culling, scissor per command),
  // draws, and leaves blend and scissor off and no program, vertex array or texture bound;
  // the framebuffer binding is not touched. Returns the draw calls made.
  int Draw(const ImDrawList& list, int width, int height);
  void Release();

 private:
  uint32_t program_ = 0, vertexArray_ = 0, vertices_ = 0, indices_ = 0;
  int projection_ = -1, texture_ = -1;
};

// A texture from RGBA8 pixels, top row first; linear filtering, edges clamped.
uint32_t MakeTexture(const unsigned char* rgba, int width, int height);
void DeleteTexture(uint32_t texture);

}  // namespace rt
