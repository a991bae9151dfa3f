#pragma once
// What both loading screens (menu and gameplay) show at load progress `p` (0..1): the
// percentage rounded to a whole number followed by " %", and both fills at `p`; past 0.89
// the screen shows full (fills 1, "100 %"). Missing widgets are left alone.

namespace rt {
class Image;
class Text;
}  // namespace rt

namespace game {

void ShowLoadProgress(float p, rt::Text* label, rt::Image* bar, rt::Image* circle);

}  // namespace game
