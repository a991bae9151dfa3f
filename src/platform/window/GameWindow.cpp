/*
 * Owns an SDL window together with its OpenGL context. Create sets up the SDL subsystems, window
 * and context in that order and returns null at the first step the game cannot do without. Each
 * frame then calls BeginDraw, draws, and calls Present. The cursor state is remembered, so SDL is
 * called only when it changes.
 */
#include "platform/window/GameWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace rt {

std::unique_ptr<GameWindow> GameWindow::Create(const std::string& title, int width, int height, std::string& whyNot) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    whyNot = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Without controller support the game still plays with keyboard and mouse.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  std::unique_ptr<GameWindow> made(new GameWindow());
  made->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (!made->window_) {
    whyNot = std::string("cannot open a window (") + SDL_GetError() + ")";
    // Returning destroys `made`, whose destructor skips the handles that are still null.
    return nullptr;
  }
  made->context_ = SDL_GL_CreateContext(made->window_);
  if (!made->context_) {
    whyNot = std::string("cannot make an OpenGL 3.3 core context for the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_GL_MakeCurrent(made->window_, made->context_);
  // Adaptive vsync first, plain vsync next; without either the loop runs as fast as it can.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  return made;
}

GameWindow::~GameWindow() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GameWindow::DrawableSize() const {
  glm::ivec2 size{0, 0};
  SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
  return size;
}

glm::ivec2 GameWindow::WindowSize() const {
  glm::ivec2 size{0, 0};
  SDL_GetWindowSize(window_, &size.x, &size.y);
  return size;
}

glm::ivec2 GameWindow::BeginDraw() {
  const glm::ivec2 size = DrawableSize();
  // Framebuffer 0 is the window's own; drawing to a texture may have left another one bound. The
  // viewport is set again each time because the window can be resized between frames.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, size.x, size.y);
  return size;
}

void GameWindow::Present() { SDL_GL_SwapWindow(window_); }

void GameWindow::SetCursor(bool locked, bool visible) {
  // The remembered flags start as unlocked and visible, so a first call asking for just that does
  // nothing.
  if (locked != locked_) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
  if (visible != visible_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  locked_ = locked;
  visible_ = visible;
}

uint32_t GameWindow::Id() const { return SDL_GetWindowID(window_); }

}  // namespace rt
