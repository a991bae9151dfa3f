#pragma once
// A small interface scene built in code: canvases, widgets placed by their centre in canvas
// pixels, and a Menu behaviour whose operations write what they receive into a journal.

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Receives bound calls; every call is journalled with its argument, and with the name of
// the event system's selected object at the time.
class Menu : public rt::Behaviour {
  RT_COMPONENT(Menu, rt::Behaviour)
 public:
  std::vector<std::string> journal;
  void Ping() { journal.push_back("Ping"); }
  void StartLevel(int level) { journal.push_back("StartLevel " + std::to_string(level)); }
  void SetVolume(float v) { journal.push_back("SetVolume " + std::to_string(v).substr(0, 4)); }
  void SetMusic(bool on) { journal.push_back(std::string("SetMusic ") + (on ? "on" : "off")); }
  void Say(const std::string& s) { journal.push_back("Say " + s); }
  void WhoClicked() {
    rt::GameObject* s = rt::EventSystem::Current().SelectedObject();
    journal.push_back("WhoClicked " + (s ? s->name : std::string("nobody")));
  }
};

// Journals pointer calls delivered to its object.
class PointerProbe : public rt::Behaviour, public rt::PointerHandler {
  RT_COMPONENT(PointerProbe, rt::Behaviour)
 public:
  std::vector<std::string> journal;
  void OnPointerDown(const rt::PointerEvent&) override { journal.push_back("down"); }
  void OnPointerUp(const rt::PointerEvent&) override { journal.push_back("up"); }
  void OnPointerClick(const rt::PointerEvent&) override { journal.push_back("click"); }
};

class UiFixture : public testing::Test {
 protected:
  rt::Engine engine;
  rt::EventSystem& events = engine.Get<rt::EventSystem>();

  rt::Canvas* MakeCanvas(const std::string& name, int sortOrder);
  // An object with a placement centred at `centre` (px from the parent's lower-left).
  rt::GameObject* MakeWidget(const std::string& name, rt::GameObject& parent, rt::Vec2 centre, rt::Vec2 size);
  rt::Button* MakeButton(const std::string& name, rt::GameObject& parent, rt::Vec2 centre, rt::Vec2 size = {200, 80});
  static rt::CallBinding Bind(rt::Component* target, const std::string& op, rt::BindingArgument kind = rt::BindingArgument::None);
};

}  // namespace uitest
