#include "platform/render/ui/DevOverlay.h"

#include "platform/core/Log.h"
#include "platform/render/ui/internal/DrawListGl.h"
#include "platform/render/ui/internal/TextFont.h"

#include <imgui.h>

#include <cstdarg>
#include <filesystem>
#include <string>

namespace rt {

namespace {

constexpr float kFontPx = 18;          // text height (px)
constexpr float kMarginPx = 10;        // panel's distance from the corner (px)
constexpr float kValueColumnPx = 110;  // where the values start, from the panel's left edge (px)
// The panel sizes itself to the last frame's rows; a width that fits the usual values keeps a
// value that just grew from being cut for a frame.
constexpr float kLeastWidthPx = 360;

}  // namespace

struct DevOverlay::Impl {
  ImGuiContext* context = nullptr;
  DrawListGl gl;
  uint32_t fontTexture = 0;
  bool broken = false;  // the program did not build: draw nothing
  int width = 0, height = 0;
  bool open = false;  // between Begin and Draw

  bool SetupGl() {
    std::string whyNot;
    if (!gl.Create(whyNot)) {
      LogError(whyNot);
      broken = true;
      return false;
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    fontTexture = MakeTexture(pixels, w, h);
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture)));
    return true;
  }
};

DevOverlay::DevOverlay() : impl_(std::make_unique<Impl>()) {
  impl_->context = ImGui::CreateContext();
  ImGui::SetCurrentContext(impl_->context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing about the panel is kept between runs
  io.LogFilename = nullptr;
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  std::error_code error;
  if (std::filesystem::is_regular_file(ui::kTextFontFile, error)) {
    io.Fonts->AddFontFromFileTTF(ui::kTextFontFile, kFontPx);
  } else {
    io.Fonts->AddFontDefault();
  }
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 4;
  style.WindowBorderSize = 0;
}

DevOverlay::~DevOverlay() {
  ImGui::DestroyContext(impl_->context);
}

void DevOverlay::Begin(int width, int height) {
  Impl& o = *impl_;
  ImGui::SetCurrentContext(o.context);
  o.width = width;
  o.height = height;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = 1.0f / 60.0f;  // the panel has no animation that this would pace
  // The atlas is built here, before the first frame, whether or not GL is ready yet.
  if (!io.Fonts->IsBuilt()) io.Fonts->Build();
  ImGui::NewFrame();
  // The game's own displays hold the top corners; the panel keeps to the bottom-left one.
  ImGui::SetNextWindowPos(ImVec2(kMarginPx, static_cast<float>(height) - kMarginPx), ImGuiCond_Always, ImVec2(0, 1));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::SetNextWindowSizeConstraints(ImVec2(kLeastWidthPx, 0),
                                      ImVec2(static_cast<float>(width), static_cast<float>(height)));
  ImGui::Begin("overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  o.open = true;
}

void DevOverlay::Row(const char* label, const char* format, ...) {
  if (!impl_->open) return;
  ImGui::TextUnformatted(label);
  ImGui::SameLine(kValueColumnPx);
  va_list values;
  va_start(values, format);
  ImGui::TextV(format, values);
  va_end(values);
}

int DevOverlay::Draw() {
  Impl& o = *impl_;
  if (!o.open) return 0;
  ImGui::SetCurrentContext(o.context);
  ImGui::End();
  ImGui::Render();
  o.open = false;
  if (o.broken || (!o.gl.Ready() && !o.SetupGl())) return 0;
  const ImDrawData* data = ImGui::GetDrawData();
  int calls = 0;
  for (int i = 0; data && i < data->CmdListsCount; ++i) calls += o.gl.Draw(*data->CmdLists[i], o.width, o.height);
  return calls;
}

void DevOverlay::ReleaseGl() {
  Impl& o = *impl_;
  o.gl.Release();
  DeleteTexture(o.fontTexture);
  o.fontTexture = 0;
}

}  // namespace rt
