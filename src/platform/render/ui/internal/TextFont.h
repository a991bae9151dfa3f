#pragma once
// The typeface every text of the widget layer and the developer overlay is drawn in.

namespace rt::ui {

// DejaVu Sans from the Debian package fonts-dejavu-core; the painters fall back to Dear
// ImGui's built-in font when it is missing.
inline constexpr const char* kTextFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace rt::ui
