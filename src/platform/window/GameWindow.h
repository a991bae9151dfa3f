#pragma once
// The game's desktop window: an SDL2 window, resizable, with an OpenGL 3.3 core context
// (double-buffered, 24-bit depth, vsync when the driver offers it) that is current on the
// creating thread for the window's whole life. Everything that draws only needs that context
// current; BeginDraw() binds the window's own framebuffer over its whole drawable area.
//
// The video driver is SDL's choice, so SDL_VIDEODRIVER is respected. Create() returns null
// with one line in `whyNot` when there is no display or no such context. Sizes are in
// drawable pixels, which differ from window units on high-density screens. Main thread only.

#include "platform/math/Math.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace rt {

class GameWindow {
 public:
  // A shown window `width` x `height` window units in size, titled `title`.
  static std::unique_ptr<GameWindow> Create(const std::string& title, int width, int height, std::string& whyNot);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // The drawable area (pixels).
  glm::ivec2 DrawableSize() const;
  // The window's size in window units, the units of SDL's pointer positions.
  glm::ivec2 WindowSize() const;
  // Binds the window's framebuffer and returns its size (pixels).
  glm::ivec2 BeginDraw();
  // Shows what was drawn (waits for the display's refresh under vsync).
  void Present();
  // Hides the pointer and reports relative motion while `locked`; shows or hides the pointer.
  void SetCursor(bool locked, bool visible);
  uint32_t Id() const;  // SDL's window id, as window events name it

 private:
  GameWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool locked_ = false, visible_ = true;
};

}  // namespace rt
