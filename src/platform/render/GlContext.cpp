/*
 * Sets up OpenGL without a window through EGL, gives it a framebuffer to draw into, and copies
 * pixels back to memory. Create goes through display, API, config and context in that order, since
 * each step needs the one before. A RenderTarget makes GL calls from constructor to destructor, so
 * it must be created, used and destroyed while its context is current. Its Read shares ReadPixels
 * with callers that read other framebuffers.
 */
#include "platform/render/GlContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace rt {

std::unique_ptr<HeadlessGl> HeadlessGl::Create(std::string& whyNot) {
  // An EGL extension function, so its address has to be asked for at run time and may be null.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    whyNot = "EGL has no eglGetPlatformDisplayEXT (install libegl-mesa0)";
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    whyNot = "EGL's surfaceless platform cannot be opened (install libegl-mesa0 and libgl1-mesa-dri)";
    return nullptr;
  }
  // EGL starts each thread on OpenGL ES; without this call eglCreateContext would make an ES
  // context, not a desktop one.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    eglTerminate(display);
    whyNot = "EGL offers no desktop OpenGL";
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  eglChooseConfig(display, configAttributes, &config, 1, &configs);
  const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // configs stays 0 when nothing matches; the context is then asked for without a config, which
  // can work because it never gets an EGL surface.
  EGLContext context = eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    whyNot = "no OpenGL 3.3 core context could be made";
    return nullptr;
  }
  std::unique_ptr<HeadlessGl> gl(new HeadlessGl());
  gl->display_ = display;
  gl->context_ = context;
  gl->MakeCurrent();
  return gl;
}

HeadlessGl::~HeadlessGl() {
  // The display stays initialised: EGL hands every caller the same display, so terminating it
  // would pull it from under other contexts, and it would unload the driver with what it
  // keeps for the process.
  auto display = static_cast<EGLDisplay>(display_);
  // A context that is still current would only be marked for destruction, so it is released first.
  // The thread is left with no current context, and another HeadlessGl needs MakeCurrent before it
  // draws again.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, static_cast<EGLContext>(context_));
}

// With no surface attached there is no usable default framebuffer, so drawing has to go into a
// RenderTarget.
void HeadlessGl::MakeCurrent() {
  eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
}

std::string HeadlessGl::Renderer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text ? text : "";
}

// Sizes below 1 are raised to 1, as an attachment of zero size would make the framebuffer
// incomplete: 0 x 480 becomes 1 x 480. The new framebuffer is left bound.
RenderTarget::RenderTarget(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

RenderTarget::~RenderTarget() {
  glDeleteRenderbuffers(1, &depth_);
  glDeleteRenderbuffers(1, &colour_);
  glDeleteFramebuffers(1, &framebuffer_);
}

void RenderTarget::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // The viewport belongs to the context, not to the framebuffer, so it has to follow each change
  // of target.
  glViewport(0, 0, width_, height_);
}

Picture RenderTarget::Read() const { return ReadPixels(framebuffer_, width_, height_); }

Picture ReadPixels(uint32_t framebuffer, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  GLint found = 0;
  // Only the read binding is changed and put back, so the caller's draw target is untouched.
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &found);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // GL_BACK names a buffer of the default framebuffer only; on a framebuffer object it would be a
  // GL error.
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<Rgba8> bottomUp(picture.pixels.size());
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(found));
  // GL rows run from the bottom; pictures from the top.
  for (int y = 0; y < height; ++y) {
    // Flips the rows: with height 3, GL rows 0, 1, 2 land in picture rows 2, 1, 0.
    std::copy_n(bottomUp.begin() + static_cast<ptrdiff_t>(y) * width, width,
                picture.pixels.begin() + static_cast<ptrdiff_t>(height - 1 - y) * width);
  }
  return picture;
}

}  // namespace rt
