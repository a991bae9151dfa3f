#pragma once
// An OpenGL 3.3 core context without a window, for pictures of frames (tests, benchmarks,
// `wildrun run --picture`): EGL's surfaceless platform (Mesa; software rendering where there
// is no GPU), drawing into a RenderTarget. The window front end makes its own context
// instead; everything that draws only needs some 3.3 context to be current.
//
// Create() makes the context current on this thread; it stays current until destroyed.
// Several may live at once; they share EGL's one surfaceless display, which stays open for
// the rest of the process. Main thread only.

#include "platform/render/Picture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rt {

class HeadlessGl {
 public:
  // A current context, or null with `whyNot` saying what failed.
  static std::unique_ptr<HeadlessGl> Create(std::string& whyNot);
  ~HeadlessGl();
  HeadlessGl(const HeadlessGl&) = delete;
  HeadlessGl& operator=(const HeadlessGl&) = delete;
  void MakeCurrent();
  std::string Renderer() const;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"

 private:
  HeadlessGl() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

// An off-screen colour and depth buffer of a fixed size to draw into and read back.
class RenderTarget {
 public:
  RenderTarget(int width, int height);  // needs a current context
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  void Bind();  // draw into it, over its whole size
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Its pixels, top row first.
  Picture Read() const;

 private:
  int width_, height_;
  uint32_t framebuffer_ = 0, colour_ = 0, depth_ = 0;
};

// The pixels of `framebuffer` (0: the window's, its back buffer before it is shown), width x
// height from the bottom-left corner, top row first. A context must be current.
Picture ReadPixels(uint32_t framebuffer, int width, int height);

}  // namespace rt
