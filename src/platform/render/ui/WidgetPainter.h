#pragma once
// Draws the user interface: every active canvas's widgets over the bound framebuffer, in
// screen space, after the 3D pass.
//
// Canvases draw by sort order (higher on top), then in hierarchy order; within a canvas,
// widgets draw in hierarchy order, children over their parents, each object's graphics in
// component order. Every canvas is stretched over the target, and widgets are laid out by
// the same code the event system hit-tests with (platform/ui/WidgetLayout.h), so a click
// on a drawn widget reaches it when the event system's screen size is the target's size.
//
// What is drawn: Images (colour, sprite picture or a flat placeholder with a thin border
// when the sprite has no file, fills), Texts in DejaVu Sans at their size, alignment and
// colour (wrapped at their rectangle's width), the state tint of Buttons and Dropdowns on
// their Image, an open Dropdown's list of options under it (on top of its canvas), the
// viewport clip of paged scrollers, and mini-maps (a disc with its markers and the followed
// object's arrow, platform/services/MiniMap.h). A Typewriter's label shows what it has
// revealed so far.
//
// The painter reads the scene only. Paint() needs an OpenGL 3.3 context current; the GL
// objects (program, buffers, font atlas, sprite textures) are made on the first Paint and
// belong to that context: ReleaseGl() frees them while it is current, otherwise they end
// with it. A missing font file or an unreadable sprite picture is reported once, in one log
// line naming the file; text then draws in ImGui's built-in font and the sprite as a
// placeholder. Main thread only.

#include "platform/core/Engine.h"

#include <memory>

namespace rt {

class WidgetPainter : public System {
 public:
  explicit WidgetPainter(Engine& engine);
  ~WidgetPainter() override;
  static WidgetPainter& Of(Engine& e) { return e.Get<WidgetPainter>(); }

  // Draws every active canvas's widgets over the bound framebuffer (width x height pixels)
  // in screen space; returns its draw calls. A context must be current. Reads the scene only.
  int Paint(int width, int height);
  // Frees the GL objects; the context they were made in must be current.
  void ReleaseGl();

 private:
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
