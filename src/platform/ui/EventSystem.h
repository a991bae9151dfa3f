#pragma once
// The event system: which widget the pointer is on, and which object is selected.
//
// It is a runtime service (one per engine, created on first use), fed from outside: the
// window front end and scripted input both call PointerDown / PointerMove / PointerUp with
// screen positions. Nothing here reads devices.
//
// Routing. A widget is an active object with a RectTransform under an enabled Canvas that
// has a raycast-target Graphic, a pointer handler or a drag handler. Of the widgets whose rectangle holds
// the point, the top-most one takes the pointer: highest canvas sort order first, then
// hierarchy order (later siblings and children are on top). The pointer then goes to the
// nearest object, from that widget up through its parents, that has a pointer handler
// (a Button, a Dropdown, or any PointerHandler component). A non-interactable button on
// top still takes the pointer and does nothing: what is drawn over a widget shields it. An
// open drop-down's rows are drawn over the rest of its canvas, so there the drop-down takes
// the pointer (Dropdown.h); a press anywhere else closes the list.
//
// Dragging: see PointerHandler.h. A widget inside a paged scroller takes the pointer only
// where it shows, inside the scroller's viewport (WidgetLayout.h).
//
// Selection. The selected object is the object of the last widget clicked (set by
// Selectable::Click, before the widget's action runs). A press on the pointer that does not
// reach an interactable widget clears it. It reads as missing once the object is destroyed.
//
// Screen coordinates are pixels, origin at the bottom-left corner, +y up. Each canvas maps
// the screen onto its reference resolution by stretching; the screen size defaults to
// 1920x1080, so scripted input can use canvas pixels directly.

#include "platform/core/Engine.h"
#include "platform/ui/PointerHandler.h"

#include <vector>

namespace rt {

class EventSystem final : public System {
 public:
  static constexpr float kDragStartPx = 10;  // screen px a held pointer moves before it drags
  explicit EventSystem(Engine& engine) : engine_(engine) {}
  // The event system of the current engine.
  static EventSystem& Current();

  GameObject* SelectedObject() const { return selected_.Get(); }
  void SetSelectedObject(GameObject* object) { selected_ = object; }

  Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 pixels) { screenSize_ = pixels; }

  // Pointer feed. `pointerId` tells touches apart (0: the mouse).
  void PointerDown(Vec2 screen, int pointerId = 0);
  void PointerMove(Vec2 screen, int pointerId = 0);
  void PointerUp(Vec2 screen, int pointerId = 0);
  // Down and up at one point: a full click.
  void Tap(Vec2 screen, int pointerId = 0);

  // The top-most widget under a screen point, or null.
  GameObject* WidgetAt(Vec2 screen) const;
  // The object the pointer would reach at a screen point (see Routing above), or null.
  GameObject* HandlerAt(Vec2 screen) const;
  // The object a held pointer went down on, or null.
  GameObject* PressedObject(int pointerId = 0) const;
  // The object the pointer would reach at its last known position while it is not held
  // down (what a mouse rests on), or null.
  GameObject* HoveredObject(int pointerId = 0) const;
  // Whether the pointer's last known position is over a widget (to keep taps on the
  // interface from also steering the game).
  bool IsPointerOverWidget(int pointerId = 0) const;

  void SceneUnloading(Scene& scene) override;

 private:
  struct Pointer {
    int id = 0;
    Vec2 position{0, 0};
    bool down = false;
    Ref<GameObject> pressed;
    Vec2 pressPosition{0, 0};   // screen px
    Ref<GameObject> dragTarget; // nearest drag handler above the pressed widget
    bool dragging = false;
  };
  Pointer& PointerFor(int id);
  const Pointer* FindPointer(int id) const;
  template <class Handler>
  static void Deliver(GameObject* target, const PointerEvent& event, void (Handler::*call)(const PointerEvent&));

  Engine& engine_;
  Vec2 screenSize_{1920, 1080};
  Ref<GameObject> selected_;
  std::vector<Pointer> pointers_;
};

}  // namespace rt
