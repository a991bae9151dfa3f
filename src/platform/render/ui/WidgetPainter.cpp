/*
 * Turns the active canvases of an engine into one ImGui draw list and hands that list to
 * DrawListGl in a single call. Paint builds the GL objects on demand, resets the list, gathers and
 * sorts the canvases, and walks each object tree parent first, so later geometry covers earlier.
 * Positions stay in canvas units with y up until ToScreen or EmitFan turns them into target pixels
 * with y down. The scale, target size, hovered object and engine pointer are per-paint state that
 * the helpers read from Impl, so the helpers work only inside a Paint call. Open drop-downs are
 * queued during the walk and painted after it.
 */
#include "platform/render/ui/WidgetPainter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/ui/ImageFill.h"
#include "platform/render/ui/internal/DrawListGl.h"
#include "platform/render/ui/internal/TextFont.h"
#include "platform/services/MiniMap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetLayout.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

namespace {

constexpr float kSmallFontPx = 20;          // baked sizes (screen px); texts scale the nearer one
constexpr float kLargeFontPx = 56;
constexpr float kPlaceholderBorderPx = 2;   // outline of a sprite without a picture (screen px)
constexpr float kOptionPaddingPx = 12;      // text inset in an open drop-down's rows (canvas px)
constexpr int kDefaultOptionFontSize = 14;  // canvas px, when the drop-down has no caption label
constexpr float kMiniMapRimPx = 3;          // the radar's edge (canvas px)
constexpr float kMiniMapInset = 0.9f;       // share of the radius the markers use; the rim keeps the rest

ImU32 Pack(Color c) {
  // Out-of-range channels are clamped before rounding, so 1.2 packs as 255 and 0.5 (127.5) as 128.
  auto channel = [](float v) { return static_cast<ImU32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

Color Multiply(Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Carries the GL texture name inside ImGui's opaque handle; DrawListGl::Draw undoes it with the
// opposite casts, so the two must change together.
ImTextureID TextureId(uint32_t texture) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)); }

// The largest rectangle of that width-to-height ratio centred in `r`.
UiRect FitAspect(const UiRect& r, float aspect) {
  // A 200 x 100 rectangle with aspect 1 is wider than the ratio (2 > 1), so the height decides and
  // the result is 100 x 100. With aspect 4 the width decides, giving 200 x 50. The caller must
  // rule out a zero height or aspect, since both are divided by.
  Vec2 size = r.Size();
  Vec2 fitted = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
  Vec2 centre = r.Center();
  return UiRect{centre - fitted * 0.5f, centre + fitted * 0.5f};
}

// Components that are not Behaviours have no enabled switch to ask, so they count as live.
bool IsLive(const Component& c) {
  auto* b = dynamic_cast<const Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

}  // namespace

// The list keeps the address of `shared`, and `shared` points at a font of `atlas`, so the three
// must live together and never move; holding Impl behind a pointer ensures that.
struct WidgetPainter::Impl {
  DrawListGl gl;
  bool broken = false;  // the program did not build: paint nothing
  ImFontAtlas atlas;
  ImFont* smallFont = nullptr;
  ImFont* largeFont = nullptr;
  uint32_t fontTexture = 0;
  ImDrawListSharedData shared;
  ImDrawList list{&shared};
  std::map<std::string, uint32_t, std::less<>> spriteTextures;  // picture file -> texture (0: unreadable)

  // Per paint; kept to reuse their storage.
  std::vector<Canvas*> canvases;
  // Filled by PaintGraphics during the walk of one canvas and emptied by PaintCanvas once the
  // lists are painted.
  std::vector<const Dropdown*> openLists;
  // Begin and end pointers into the text PaintLabel is working on; they mean nothing once that
  // call returns.
  std::vector<std::pair<const char*, const char*>> lines;
  std::vector<MiniMap::Blip> blips;
  Engine* engine = nullptr;  // the engine being painted, during a paint
  const GameObject* hovered = nullptr;  // what a resting pointer is on
  Vec2 scale{1, 1};     // screen px per canvas px
  float targetWidth = 0, targetHeight = 0;  // px

  bool Setup();
  void Release();
  void PaintCanvas(const Canvas& canvas);
  void PaintObject(const GameObject& object, bool canvasRoot);
  void PaintGraphics(const GameObject& object);
  void PaintImage(const Image& image, Color tint, const UiRect& area);
  void PaintOptionList(const Dropdown& dropdown);
  void PaintMiniMap(const MiniMap& map, const UiRect& area);
  void PaintLabel(std::string_view text, const UiRect& area, float px, TextAlignment alignment, ImU32 colour);
  void EmitFan(const FillFan& fan, const UiRect& area, bool textured, ImU32 colour);
  uint32_t SpriteTexture(const Sprite& sprite);
  // A canvas rectangle as ImGui's top-left and bottom-right corners (target px, y down).
  std::pair<ImVec2, ImVec2> ToScreen(const UiRect& r) const {
    // The vertical ends swap because y flips: with a target 1080 high and scale 2, canvas y from
    // 10 to 60 becomes a top of 1080 - 120 = 960 and a bottom of 1080 - 20 = 1060.
    return {ImVec2(r.min.x * scale.x, targetHeight - r.max.y * scale.y),
            ImVec2(r.max.x * scale.x, targetHeight - r.min.y * scale.y)};
  }
};

// Runs from Paint whenever the GL program is not ready. A failed build sets `broken`, which stops
// later paints from retrying and logging every frame until ReleaseGl clears it.
bool WidgetPainter::Impl::Setup() {
  std::string whyNot;
  if (!gl.Create(whyNot)) {
    LogError(whyNot);
    broken = true;
    return false;
  }
  std::error_code error;
  if (std::filesystem::is_regular_file(ui::kTextFontFile, error)) {
    smallFont = atlas.AddFontFromFileTTF(ui::kTextFontFile, kSmallFontPx);
    largeFont = atlas.AddFontFromFileTTF(ui::kTextFontFile, kLargeFontPx);
  } else {
    LogError(std::string(ui::kTextFontFile) + ": font file missing (Debian package fonts-dejavu-core); texts use the built-in font");
    // Both pointers may name the same font, so code choosing between them must scale by the font's
    // own FontSize and not by the baked size constants.
    smallFont = largeFont = atlas.AddFontDefault();
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // This call also builds the atlas. The pixels belong to the atlas, so they have to be uploaded
  // before ClearTexData drops them; glyph metrics and texture coordinates stay for laying out
  // text.
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  fontTexture = MakeTexture(pixels, width, height);
  atlas.SetTexID(TextureId(fontTexture));
  atlas.ClearTexData();
  // The list stands alone with its own shared data, so the font, white pixel, line texture
  // coordinates and flags that an ImGui context would supply are set by hand. The flags reach the
  // list at its next reset.
  shared.Font = smallFont;
  shared.FontSize = smallFont->FontSize;
  shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
  shared.TexUvLines = atlas.TexUvLines;
  shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
  shared.SetCircleTessellationMaxError(0.3f);
  blips.reserve(64);
  return true;
}

// Once this has run gl.Ready() is false, so the next Paint goes through Setup again. Clearing the
// sprite map also forgets unreadable pictures, which are then tried afresh.
void WidgetPainter::Impl::Release() {
  gl.Release();
  DeleteTexture(fontTexture);
  fontTexture = 0;
  for (auto& [file, texture] : spriteTextures) DeleteTexture(texture);
  spriteTextures.clear();
  atlas.Clear();
  // Clearing the atlas destroyed the fonts these pointed to.
  smallFont = largeFont = nullptr;
}

// Returns 0 for a sprite that has no texture to show, which PaintImage takes as the sign to draw
// flat colour. Decoding and upload happen on the first paint that needs the file.
uint32_t WidgetPainter::Impl::SpriteTexture(const Sprite& sprite) {
  if (sprite.file.empty()) return 0;
  if (auto it = spriteTextures.find(sprite.file); it != spriteTextures.end()) return it->second;
  int width = 0, height = 0, channels = 0;
  // The final 4 forces four channels whatever the file holds, which is the layout MakeTexture
  // expects.
  unsigned char* pixels = stbi_load(sprite.file.c_str(), &width, &height, &channels, 4);
  uint32_t texture = 0;
  if (pixels) {
    texture = MakeTexture(pixels, width, height);
    stbi_image_free(pixels);
  } else {
    LogError(sprite.file + ": sprite picture cannot be read (" + stbi_failure_reason() + "); drawn as a placeholder");
  }
  // Failures are stored too, as 0, so a bad file is read and logged once and not on every paint.
  spriteTextures.emplace(sprite.file, texture);
  return texture;
}

void WidgetPainter::Impl::PaintCanvas(const Canvas& canvas) {
  // Each axis scales by itself: a 960 x 540 reference on a 1920 x 1080 target gives 2 and 2, while
  // on 1920 x 540 it gives 2 and 1 and pictures stretch sideways.
  scale = Vec2{targetWidth, targetHeight} / canvas.referenceResolution;
  openLists.clear();
  PaintObject(canvas.gameObject(), true);
  // Open lists cover everything else on their canvas.
  for (const Dropdown* dropdown : openLists) PaintOptionList(*dropdown);
  openLists.clear();
}

// An inactive object ends the walk for its whole subtree. The nested canvas test looks for the
// component and not for whether it is enabled, so a disabled inner canvas is skipped here and, as
// Paint gathers only enabled ones, gets no turn of its own either.
void WidgetPainter::Impl::PaintObject(const GameObject& object, bool canvasRoot) {
  if (!object.ActiveInHierarchy()) return;
  // A canvas inside another draws in its own turn.
  if (!canvasRoot && object.GetComponent<Canvas>()) return;
  PaintGraphics(object);
  for (const Transform* child : object.transform().Children()) PaintObject(child->gameObject(), false);
}

void WidgetPainter::Impl::PaintGraphics(const GameObject& object) {
  const Selectable* selectable = object.GetComponent<Selectable>();
  // Worked out once per object and handed only to its Images; text and mini-maps keep their own
  // colours.
  const Color tint = selectable ? selectable->ColorOf(selectable->State(hovered)) : Color{};
  bool clipped = false;
  UiRect area{};
  for (const auto& component : object.Components()) {
    const Component* c = component.get();
    auto* image = dynamic_cast<const Image*>(c);
    auto* text = dynamic_cast<const Text*>(c);
    auto* dropdown = dynamic_cast<const Dropdown*>(c);
    auto* map = dynamic_cast<const MiniMap*>(c);
    if (!(image || text || dropdown || map) || !IsLive(*c)) continue;
    // The clip and rectangle are worked out at the first live graphic, so objects without one cost
    // no clip command. The flag also pairs the push with the pop at the end.
    if (!clipped) {
      // Scrollers' viewports cut what lies inside them.
      auto [clipMin, clipMax] = ToScreen(ClipRect(object));
      // The last argument intersects with the clip already in force, so nothing can draw outside
      // the target.
      list.PushClipRect(clipMin, clipMax, true);
      area = WidgetRect(object);
      clipped = true;
    }
    if (image) {
      PaintImage(*image, tint, area);
    } else if (map) {
      PaintMiniMap(*map, area);
    } else if (text && !text->text.empty() && text->color.a > 0) {
      PaintLabel(text->text, area, static_cast<float>(text->fontSize) * scale.y, text->alignment, Pack(text->color));
    } else if (dropdown) {
      // Only queued here: painting the list now would let later siblings cover it.
      if (dropdown->IsExpanded()) openLists.push_back(dropdown);
      const std::string* chosen = dropdown->SelectedText();
      // With a caption label assigned, the chosen text is left to that label, so drawing it here
      // as well would show it twice.
      if (!dropdown->captionText && chosen) {
        PaintLabel(*chosen, area, kDefaultOptionFontSize * scale.y, TextAlignment::MiddleCenter, Pack({0.1f, 0.1f, 0.1f, 1}));
      }
    }
  }
  if (clipped) list.PopClipRect();
}

// Draws a convex fan whose points are fractions of `area`. Four points give two triangles, (0,1,2)
// and (0,2,3), hence (4 - 2) * 3 = 6 indices; fewer than three points enclose nothing.
void WidgetPainter::Impl::EmitFan(const FillFan& fan, const UiRect& area, bool textured, ImU32 colour) {
  if (fan.count < 3) return;
  auto [topLeft, bottomRight] = ToScreen(area);
  list.PrimReserve((fan.count - 2) * 3, fan.count);
  // Must be read after PrimReserve, which may start a new vertex offset and restart the numbering
  // at 0 when 16-bit indices would run out. The reserved counts must match the writes below
  // exactly.
  const auto hub = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (int i = 0; i < fan.count; ++i) {
    const Vec2 f = fan.points[static_cast<size_t>(i)];
    // Fractions count up from the bottom; ImGui's pixels and the picture's rows go down.
    ImVec2 position(topLeft.x + (bottomRight.x - topLeft.x) * f.x, bottomRight.y - (bottomRight.y - topLeft.y) * f.y);
    // Flat shapes sample the atlas's white pixel, so the one shader serves both cases; this holds
    // only while the font atlas is the current texture.
    ImVec2 uv = textured ? ImVec2(f.x, 1 - f.y) : shared.TexUvWhitePixel;
    list.PrimWriteVtx(position, uv, colour);
  }
  for (int i = 1; i + 1 < fan.count; ++i) {
    list.PrimWriteIdx(hub);
    list.PrimWriteIdx(static_cast<ImDrawIdx>(hub + i));
    list.PrimWriteIdx(static_cast<ImDrawIdx>(hub + i + 1));
  }
}

void WidgetPainter::Impl::PaintImage(const Image& image, Color tint, const UiRect& area) {
  const Color colour = Multiply(image.color, tint);
  if (colour.a <= 0) return;
  const Sprite* sprite = image.sprite.get();
  const uint32_t texture = sprite ? SpriteTexture(*sprite) : 0;
  UiRect shown = area;
  // The size checks keep FitAspect from dividing by zero; a sprite of unknown size fills the whole
  // area.
  if (image.preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && area.Size().x > 0 && area.Size().y > 0) {
    shown = FitAspect(area, static_cast<float>(sprite->width) / static_cast<float>(sprite->height));
  }
  const FillFan fan = image.type == ImageType::Filled
                          ? ImageFillFan(image.fillMethod, image.ShownFill(), image.fillOrigin, image.fillClockwise)
                          : FullFan();
  // The pop has to follow, because text and flat shapes drawn next expect the font atlas to be
  // current again.
  if (texture) list.PushTextureID(TextureId(texture));
  EmitFan(fan, shown, texture != 0, Pack(colour));
  if (texture) list.PopTextureID();
  // A sprite with no picture yet still shows where it goes.
  if (sprite && !texture) {
    auto [topLeft, bottomRight] = ToScreen(shown);
    const Color edge{colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, colour.a};
    list.AddRect(topLeft, bottomRight, Pack(edge), 0, 0, kPlaceholderBorderPx);
  }
}

void WidgetPainter::Impl::PaintLabel(std::string_view text, const UiRect& area, float px, TextAlignment alignment,
                                     ImU32 colour) {
  if (px <= 0 || text.empty()) return;
  // The switch falls at 30 px: a 30 px text enlarges the 20 px bake by 1.5, and a 31 px one
  // shrinks the 56 px bake.
  ImFont* font = px <= kSmallFontPx * 1.5f ? smallFont : largeFont;
  const float fontScale = px / font->FontSize;
  auto [topLeft, bottomRight] = ToScreen(area);
  const float boxWidth = bottomRight.x - topLeft.x, boxHeight = bottomRight.y - topLeft.y;
  // Lines: the text's own line breaks, then word wrapping at the rectangle's width.
  lines.clear();
  const char* p = text.data();
  const char* end = text.data() + text.size();
  // `<=` lets a text ending in a line break yield a last, empty line: "a\n" makes two lines, which
  // counts towards the height used for alignment.
  while (p <= end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!lineEnd) lineEnd = end;
    const char* q = p;
    do {
      // A box without width turns wrapping off instead of breaking at every character.
      const char* wrap = boxWidth > 0 ? font->CalcWordWrapPositionA(fontScale, q, lineEnd, boxWidth) : lineEnd;
      lines.emplace_back(q, wrap);
      // Blanks at a wrap are dropped so the next line does not start indented; blanks that open a
      // line of the text itself are kept.
      q = wrap;
      while (q < lineEnd && (*q == ' ' || *q == '\t')) ++q;
    } while (q < lineEnd);
    if (lineEnd == end) break;
    p = lineEnd + 1;
  }
  // Relies on the enum listing its values row by row, three to a row: value 5 is column 2, row 1,
  // so right and middle.
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  const float total = px * static_cast<float>(lines.size());
  // In a box 100 px high, two 20 px lines total 40, so middle starts 30 px down. Text taller than
  // its box gets a negative offset and sticks out evenly at both ends, or only at the top for
  // lower alignment.
  float y = topLeft.y + (row == 0 ? 0 : row == 1 ? (boxHeight - total) * 0.5f : boxHeight - total);
  for (auto [b, e] : lines) {
    // Trailing blanks and the carriage return of a "\r\n" break are left out of the width, or
    // centred and right-aligned lines would sit too far left.
    const char* shownEnd = e;
    while (shownEnd > b && (shownEnd[-1] == ' ' || shownEnd[-1] == '\r')) --shownEnd;
    const float width = font->CalcTextSizeA(px, FLT_MAX, 0, b, shownEnd).x;
    const float x = topLeft.x + (column == 0 ? 0 : column == 1 ? (boxWidth - width) * 0.5f : boxWidth - width);
    // Whole-pixel positions keep glyphs from blurring under linear filtering. Empty lines add no
    // geometry but still move y on.
    if (shownEnd > b) list.AddText(font, px, ImVec2(std::floor(x), std::floor(y)), colour, b, shownEnd);
    y += px;
  }
}

// Runs after the canvas walk, when the object clips have been popped, so a scroller's viewport
// does not cut the list.
void WidgetPainter::Impl::PaintOptionList(const Dropdown& dropdown) {
  const UiRect box = WidgetRect(dropdown.gameObject());
  const float rowHeight = box.Size().y;
  const Text* caption = dropdown.captionText.Get();
  const float px = static_cast<float>(caption ? caption->fontSize : kDefaultOptionFontSize) * scale.y;
  // The rows hang below the drop-down, the chosen one marked.
  for (size_t i = 0; i < dropdown.options.size(); ++i) {
    // Canvas y grows upwards, so rows step down by subtraction: with the box bottom at 100 and
    // rows 30 high, row 1 spans 40 to 70.
    const float top = box.min.y - rowHeight * static_cast<float>(i);
    const UiRect row{{box.min.x, top - rowHeight}, {box.max.x, top}};
    // A value outside the options simply leaves no row marked.
    const bool chosen = static_cast<int>(i) == dropdown.value;
    EmitFan(FullFan(), row, false, Pack(chosen ? Color{0.78f, 0.85f, 1, 1} : Color{0.97f, 0.97f, 0.97f, 1}));
    const UiRect inset{{row.min.x + kOptionPaddingPx, row.min.y}, {row.max.x - kOptionPaddingPx, row.max.y}};
    PaintLabel(dropdown.options[i], inset, px, TextAlignment::MiddleLeft, Pack({0.1f, 0.1f, 0.1f, 1}));
  }
  if (!dropdown.options.empty()) {
    const UiRect all{{box.min.x, box.min.y - rowHeight * static_cast<float>(dropdown.options.size())}, {box.max.x, box.min.y}};
    auto [topLeft, bottomRight] = ToScreen(all);
    list.AddRect(topLeft, bottomRight, Pack({0.4f, 0.4f, 0.4f, 1}), 0, 0, 1);
  }
}

void WidgetPainter::Impl::PaintMiniMap(const MiniMap& map, const UiRect& area) {
  auto [topLeft, bottomRight] = ToScreen(area);
  const ImVec2 centre((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
  // Half the shorter side, so the disc fits a rectangle that is not square.
  const float radius = std::min(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y) * 0.5f;
  if (radius <= 0) return;
  const float px = scale.y;  // screen px per canvas px
  list.AddCircleFilled(centre, radius, Pack(map.background));
  const ImU32 rim = Pack(map.rim);
  const ImU32 cross = Pack(Color{map.rim.r, map.rim.g, map.rim.b, map.rim.a * 0.35f});
  list.AddLine(ImVec2(centre.x - radius, centre.y), ImVec2(centre.x + radius, centre.y), cross, px);
  list.AddLine(ImVec2(centre.x, centre.y - radius), ImVec2(centre.x, centre.y + radius), cross, px);
  // A stroke is centred on its radius, so it is pulled in by half its width: with radius 100 and
  // px 1 it runs from 97 to 100, flush with the disc.
  list.AddCircle(centre, radius - kMiniMapRimPx * px * 0.5f, rim, 0, kMiniMapRimPx * px);
  // Markers over the disc, the followed object's arrow over them, pointing ahead (up).
  map.CollectBlips(*engine, blips);
  // A blip at place (1, 0) on a disc of radius 100 lands 90 px right of the centre, clear of the
  // rim.
  const float reach = radius * kMiniMapInset;
  for (const MiniMap::Blip& blip : blips) {
    const ImVec2 at(centre.x + blip.place.x * reach, centre.y - blip.place.y * reach);
    const float r = map.blipRadiusPx * px * (blip.pinned ? 0.7f : 1.0f);
    list.AddCircleFilled(at, r, Pack(blip.color));
  }
  // Without an active followed object the map still shows its markers, just no arrow. For a blip
  // radius of 5 at px 1, size is 8: the tip is 8 px above the centre and the base 6.4 px below.
  if (const Transform* followed = map.player.Get(); followed && followed->gameObject().ActiveInHierarchy()) {
    const float size = map.blipRadiusPx * px * 1.6f;
    list.AddTriangleFilled(ImVec2(centre.x, centre.y - size), ImVec2(centre.x + size * 0.7f, centre.y + size * 0.8f),
                           ImVec2(centre.x - size * 0.7f, centre.y + size * 0.8f), Pack(map.playerColor));
  }
}

WidgetPainter::WidgetPainter(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
WidgetPainter::~WidgetPainter() = default;

void WidgetPainter::ReleaseGl() {
  impl_->Release();
  // Gives a program that failed to build another try, for instance in a new context.
  impl_->broken = false;
}

int WidgetPainter::Paint(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  Impl& s = *impl_;
  if (!s.gl.Ready() && (s.broken || !s.Setup())) return 0;
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  s.targetWidth = w;
  s.targetHeight = h;
  s.shared.ClipRectFullscreen = ImVec4(0, 0, w, h);
  // Empties the buffers and the clip and texture stacks but keeps their storage. The two pushes
  // below set the base state of the frame and need no pops, since this reset discards them next
  // time.
  s.list._ResetForNewFrame();
  s.list.PushClipRect(ImVec2(0, 0), ImVec2(w, h), false);
  s.list.PushTextureID(TextureId(s.fontTexture));

  s.engine = &engine_;
  const EventSystem* events = engine_.Find<EventSystem>();
  s.hovered = events ? events->HoveredObject() : nullptr;
  s.canvases.clear();
  ForEachActiveObject(engine_, [&](GameObject& o) {
    if (auto* canvas = o.GetComponent<Canvas>(); canvas && canvas->IsActiveAndEnabled()) s.canvases.push_back(canvas);
  });
  // By sort order, keeping hierarchy order among equals; an insertion sort needs no buffer.
  for (size_t i = 1; i < s.canvases.size(); ++i) {
    // The strict comparison leaves equal canvases in place: sort orders 2, 1, 1 become 1, 1, 2
    // with the two ones in their first order.
    for (size_t j = i; j > 0 && s.canvases[j - 1]->sortOrder > s.canvases[j]->sortOrder; --j) {
      std::swap(s.canvases[j - 1], s.canvases[j]);
    }
  }
  for (const Canvas* canvas : s.canvases) s.PaintCanvas(*canvas);
  s.canvases.clear();
  // Both pointers are dropped so that no object of the scene is remembered between paints.
  s.hovered = nullptr;
  s.engine = nullptr;
  return s.gl.Draw(s.list, width, height);
}

}  // namespace rt
