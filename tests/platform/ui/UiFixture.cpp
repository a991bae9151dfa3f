/*
 * Registers the two journalling behaviours and builds test interfaces in layers: a canvas first,
 * then widgets as placed child objects under it, with a button being a widget that also carries an
 * image and a button component.
 */
#include "UiFixture.h"

namespace uitest {

RT_REGISTER(Menu) {
  RT_OP(Ping);
  RT_OP(StartLevel);
  RT_OP(SetVolume);
  RT_OP(SetMusic);
  RT_OP(Say);
  RT_OP(WhoClicked);
}

RT_REGISTER(PointerProbe) {}

rt::Canvas* UiFixture::MakeCanvas(const std::string& name, int sortOrder) {
  auto* canvas = engine.CreateObject(name)->AddComponent<rt::Canvas>();
  canvas->sortOrder = sortOrder;
  return canvas;
}

rt::GameObject* UiFixture::MakeWidget(const std::string& name, rt::GameObject& parent, rt::Vec2 centre, rt::Vec2 size) {
  rt::GameObject* o = engine.CreateObject(name, &parent.transform());
  // The zero anchor makes centre count from the parent's lower-left corner, so nested widgets take
  // local coordinates.
  o->AddComponent<rt::RectTransform>()->Place(centre, size, {0, 0});
  return o;
}

rt::Button* UiFixture::MakeButton(const std::string& name, rt::GameObject& parent, rt::Vec2 centre, rt::Vec2 size) {
  rt::GameObject* o = MakeWidget(name, parent, centre, size);
  o->AddComponent<rt::Image>();
  return o->AddComponent<rt::Button>();
}

rt::CallBinding UiFixture::Bind(rt::Component* target, const std::string& op, rt::BindingArgument kind) {
  rt::CallBinding b;
  b.target = target;
  b.operation = op;
  b.argument = kind;
  return b;
}

}  // namespace uitest
