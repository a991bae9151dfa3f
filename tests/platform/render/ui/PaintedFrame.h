#pragma once
// An off-screen target that widgets are painted into, cleared to black first, and the
// picture read back; pictures are also written to the test's build folder so a person can
// look at them. All frames share one headless context that lives as long as the program:
// the GL driver then stays loaded until the end, and each test does not pay for a context.

#include "platform/core/Engine.h"
#include "platform/render/GlContext.h"
#include "platform/render/ui/WidgetPainter.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace painttest {

struct PaintedFrame {
  std::unique_ptr<rt::RenderTarget> target;
  int width, height;

  PaintedFrame(int w, int h) : width(w), height(h) {
    static std::string whyNot;
    static rt::HeadlessGl* gl = rt::HeadlessGl::Create(whyNot).release();
    EXPECT_NE(gl, nullptr) << whyNot;
    if (gl) target = std::make_unique<rt::RenderTarget>(w, h);
  }
  bool Ready() const { return target != nullptr; }

  // Paints the engine's widgets over black; `calls` receives the painter's draw calls.
  rt::Picture Paint(rt::Engine& engine, int* calls = nullptr) {
    target->Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int made = rt::WidgetPainter::Of(engine).Paint(width, height);
    if (calls) *calls = made;
    return target->Read();
  }

  // Writes the picture next to the test program, and says where.
  static void Keep(const rt::Picture& picture, const std::string& name) {
    std::string whyNot;
    const std::string file = (std::filesystem::current_path() / name).string();
    EXPECT_TRUE(rt::WritePng(picture, file, whyNot)) << whyNot;
  }

  // A canvas rectangle in picture pixels (x from the left, y from the top).
  struct Box {
    int left, top, right, bottom;  // right and bottom excluded
  };
  Box ToPicture(const rt::UiRect& r, const rt::Canvas& canvas) const {
    const rt::Vec2 s = rt::Vec2{static_cast<float>(width), static_cast<float>(height)} / canvas.referenceResolution;
    return Box{static_cast<int>(r.min.x * s.x + 0.5f), static_cast<int>(height - r.max.y * s.y + 0.5f),
               static_cast<int>(r.max.x * s.x + 0.5f), static_cast<int>(height - r.min.y * s.y + 0.5f)};
  }
};

// The share (0..1) of a box's pixels that satisfy `is`.
inline double Share(const rt::Picture& p, const PaintedFrame::Box& b, const std::function<bool(rt::Rgba8)>& is) {
  int hits = 0, all = 0;
  for (int y = b.top; y < b.bottom; ++y) {
    for (int x = b.left; x < b.right; ++x) {
      ++all;
      if (is(p.At(x, y))) ++hits;
    }
  }
  return all ? static_cast<double>(hits) / all : 0.0;
}

inline bool Near(rt::Rgba8 a, rt::Rgba8 b, int tolerance = 3) {
  auto close = [&](uint8_t u, uint8_t v) { return std::abs(int(u) - int(v)) <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace painttest
