/*
 * Turns raw pointer positions into calls on widgets' handlers. A press hit-tests the active
 * objects, walks up from the hit to the nearest pointer handler and the nearest drag handler, and
 * stores both in a record kept per pointer id. Later moves and the release follow that record
 * instead of a new hit test, except that a click also needs the release to land on the pressed
 * object. Moves only record the position until a press has found a drag handler.
 */
#include "platform/ui/EventSystem.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/WidgetLayout.h"

#include <glm/geometric.hpp>

namespace rt {

namespace {

// A component that takes part in the frame only while active and enabled.
bool IsLive(const Component& c) {
  // A component that is not a Behaviour counts as live.
  auto* b = dynamic_cast<const Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

template <class Handler = PointerHandler>
bool HasLiveHandler(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (dynamic_cast<const Handler*>(c.get()) && IsLive(*c)) return true;
  }
  return false;
}

// The nearest object from `widget` up that has a live handler of that kind, or null.
template <class Handler>
GameObject* NearestHandler(GameObject* widget) {
  // The walk starts at the widget itself, so its own handler wins over a parent's.
  for (Transform* t = widget ? &widget->transform() : nullptr; t; t = t->Parent()) {
    if (HasLiveHandler<Handler>(t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

// A graphic stops the pointer even with no handler on it, and a handler makes its object hittable
// without a graphic.
bool TakesPointer(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->IsActiveAndEnabled()) return true;
  }
  return HasLiveHandler<PointerHandler>(o) || HasLiveHandler<DragHandler>(o);
}

bool HasInteractableSelectable(const GameObject* o) {
  if (!o) return false;
  for (auto* s : o->GetComponents<Selectable>()) {
    if (s->IsInteractable()) return true;
  }
  return false;
}

}  // namespace

EventSystem& EventSystem::Current() { return Engine::Current().Get<EventSystem>(); }

GameObject* EventSystem::WidgetAt(Vec2 screen) const {
  GameObject* best = nullptr;
  int bestOrder = 0;
  const Canvas* coveredCanvas = nullptr;  // the canvas of an open list that holds the point
  // Hierarchy order is the visiting order: a later visit is drawn on top, except over an
  // open drop-down list, which is drawn over the rest of its canvas.
  ForEachActiveObject(engine_, [&](GameObject& o) {
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect || !TakesPointer(o)) return;
    Canvas* canvas = o.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    // An equal sort order passes, so the later visit wins a tie: with orders 0, 5, 0 the second
    // widget stays. Nothing visited later on the same canvas can replace an open list, but a
    // widget on another canvas of equal or higher order can.
    if (best && (canvas->sortOrder < bestOrder || canvas == coveredCanvas)) return;
    const Vec2 point = screen * CanvasPerScreen(*canvas, screenSize_);
    const auto* list = o.GetComponent<Dropdown>();
    const bool onList = list && list->IsExpanded() && list->IsActiveAndEnabled() && list->ListRect().Contains(point);
    if (onList || VisibleRect(o).Contains(point)) {
      best = &o;
      bestOrder = canvas->sortOrder;
      // A hit that is not on a list drops the mark, because the list it covered is no longer the
      // top-most thing at this point.
      coveredCanvas = onList ? canvas : nullptr;
    }
  });
  return best;
}

GameObject* EventSystem::HandlerAt(Vec2 screen) const { return NearestHandler<PointerHandler>(WidgetAt(screen)); }

// Records stay in the list after the release, so the last position can still be queried.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (auto& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.push_back(Pointer{});
  pointers_.back().id = id;
  return pointers_.back();
}

// Does not create a record, so queries about an id that was never fed answer null or false.
const EventSystem::Pointer* EventSystem::FindPointer(int id) const {
  for (const auto& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

template <class Handler>
void EventSystem::Deliver(GameObject* target, const PointerEvent& event,
                          void (Handler::*call)(const PointerEvent&)) {
  if (!target) return;
  // Handlers may add components to the object: collect first, and re-check each one.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : target->Components()) {
    if (dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c.get());
  }
  // An earlier handler may have destroyed or disabled a later one, which is then skipped.
  // Components added during the loop wait for the next event.
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (!c || !IsLive(*c)) continue;
    (dynamic_cast<Handler*>(c)->*call)(event);
  }
}

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
  GameObject* hit = WidgetAt(screen);
  GameObject* target = NearestHandler<PointerHandler>(hit);
  Pointer& p = PointerFor(pointerId);
  p.position = screen;
  p.down = true;
  p.pressed = target;
  p.pressPosition = screen;
  // Searched from the raw hit, not from the press target: a button inside a scroller takes the
  // press while the scroller takes the drag.
  p.dragTarget = NearestHandler<DragHandler>(hit);
  p.dragging = false;
  // A press on empty space has a null target and clears the selection too. This happens before any
  // handler runs.
  if (!HasInteractableSelectable(target)) selected_.Reset();
  // A press anywhere but on an open drop-down (its box or its rows) closes it; the press
  // still goes to what it landed on.
  ForEachActiveObject(engine_, [&](GameObject& o) {
    if (&o == target) return;
    if (auto* list = o.GetComponent<Dropdown>(); list && list->IsExpanded()) list->Hide();
  });
  Deliver(target, PointerEvent{screen, pointerId, target, screen}, &PointerHandler::OnPointerDown);
}

void EventSystem::PointerMove(Vec2 screen, int pointerId) {
  Pointer& p = PointerFor(pointerId);
  p.position = screen;
  GameObject* dragged = p.down ? p.dragTarget.Get() : nullptr;
  if (!dragged) return;
  const PointerEvent event{screen, pointerId, dragged, p.pressPosition};
  // A small wobble of a finger that taps is not a drag.
  if (!p.dragging) {
    // The distance is in screen pixels: a move of (6, 7) is about 9.2 and is ignored, (6, 8) is
    // exactly 10 and starts the drag. The move that crosses the limit delivers both begin-drag and
    // drag, and coming back near the press point does not undo it.
    if (glm::distance(screen, p.pressPosition) < kDragStartPx) return;
    p.dragging = true;
    Deliver(dragged, event, &DragHandler::OnBeginDrag);
  }
  Deliver(dragged, event, &DragHandler::OnDrag);
}

void EventSystem::PointerUp(Vec2 screen, int pointerId) {
  Pointer& p = PointerFor(pointerId);
  p.position = screen;
  if (!p.down) return;
  // The held state is cleared before the handlers run, so PressedObject already answers null
  // inside them.
  p.down = false;
  GameObject* pressed = p.pressed.Get();
  p.pressed.Reset();
  const bool dragged = p.dragging;
  p.dragging = false;
  if (GameObject* target = dragged ? p.dragTarget.Get() : nullptr) {
    Deliver(target, PointerEvent{screen, pointerId, target, p.pressPosition}, &DragHandler::OnEndDrag);
  }
  p.dragTarget.Reset();
  if (!pressed) return;
  Deliver(pressed, PointerEvent{screen, pointerId, pressed, p.pressPosition}, &PointerHandler::OnPointerUp);
  // The hit test is repeated after the up handlers, so a widget they hide or move away from the
  // pointer gets no click.
  if (!dragged && HandlerAt(screen) == pressed) {
    Deliver(pressed, PointerEvent{screen, pointerId, pressed, p.pressPosition}, &PointerHandler::OnPointerClick);
  }
}

void EventSystem::Tap(Vec2 screen, int pointerId) {
  PointerDown(screen, pointerId);
  PointerUp(screen, pointerId);
}

GameObject* EventSystem::PressedObject(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p && p->down ? p->pressed.Get() : nullptr;
}

GameObject* EventSystem::HoveredObject(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  // Hit-tests anew on each call with the stored position, so a widget that moves under a resting
  // pointer is noticed without a pointer move.
  return p && !p->down ? HandlerAt(p->position) : nullptr;
}

bool EventSystem::IsPointerOverWidget(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p && WidgetAt(p->position) != nullptr;
}

void EventSystem::SceneUnloading(Scene&) {
  // Held presses are dropped without end-drag or up calls, and a later PointerUp finds the pointer
  // not down and returns early. Last positions are kept.
  for (auto& p : pointers_) {
    p.down = false;
    p.dragging = false;
    p.pressed.Reset();
    p.dragTarget.Reset();
  }
}

}  // namespace rt
