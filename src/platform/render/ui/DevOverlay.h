#pragma once
// The developer's overlay: a small translucent panel of rows (a label and a value each) in the
// bottom-left corner, drawn with Dear ImGui over whatever the bound framebuffer holds, after the
// scene and the widgets. It takes no input and writes no settings file.
//
// Use, once per drawn frame: Begin(width, height), any number of Row() calls, then Draw().
// The panel takes its size from the rows of the frame before, so the first frame only
// measures it and draws nothing.
// The overlay owns its own ImGui context and font atlas (DejaVu Sans; ImGui's built-in font
// when the file is missing); Begin makes its context ImGui's current one. Its GL objects are
// made at the first Draw and belong to the context current then: ReleaseGl() frees them
// while it is current, otherwise they end with it. After the first frames the overlay
// allocates nothing. Main thread only.

#include <memory>

namespace rt {

class DevOverlay {
 public:
  DevOverlay();
  ~DevOverlay();
  DevOverlay(const DevOverlay&) = delete;
  DevOverlay& operator=(const DevOverlay&) = delete;

  // Starts the panel for a target of width x height pixels.
  void Begin(int width, int height);
  // One row: `label`, then the value formatted as printf does.
  void Row(const char* label, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Draws the panel into the bound framebuffer; returns the draw calls made.
  int Draw();
  // Frees the GL objects; the context they were made in must be current.
  void ReleaseGl();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
