#include "platform/ui/EventSystem.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace rt {

namespace {

// A component that takes part in the frame only while active and enabled.
bool IsLive(const Component& c) {
  auto* b = dynamic_cast<const Behaviour*>(&c);
  return !b || b->IsActiveAndEnabled();
}

bool HasLiveHandler(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (dynamic_cast<const PointerHandler*>(c.get()) && IsLive(*c)) return true;
  }
  return false;
}

bool TakesPointer(const GameObject& o) {
  for (const auto& c : o.Components()) {
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->IsActiveAndEnabled()) return true;
  }
  return HasLiveHandler(o);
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
  // Hierarchy order is the visiting order: a later visit is drawn on top.
  engine_.ForEachObject([&](GameObject& o) {
    auto* rect = o.GetComponent<RectTransform>();
    if (!rect || !TakesPointer(o)) return true;
    Canvas* canvas = o.GetComponentInParent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return true;
    if (best && canvas->sortOrder < bestOrder) return true;
    Vec2 scale = canvas->referenceResolution / screenSize_;
    if (rect->CanvasRect().Contains(screen * scale)) {
      best = &o;
      bestOrder = canvas->sortOrder;
    }
    return true;
  });
  return best;
}

GameObject* EventSystem::HandlerAt(Vec2 screen) const {
  GameObject* hit = WidgetAt(screen);
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->Parent()) {
    if (HasLiveHandler(t->gameObject())) return &t->gameObject();
  }
  return nullptr;
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (auto& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.push_back(Pointer{id, {0, 0}, false, {}});
  return pointers_.back();
}

const EventSystem::Pointer* EventSystem::FindPointer(int id) const {
  for (const auto& p : pointers_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void EventSystem::Deliver(GameObject* target, const PointerEvent& event,
                          void (PointerHandler::*call)(const PointerEvent&)) {
  if (!target) return;
  // Handlers may add components to the object: collect first, and re-check each one.
  std::vector<Ref<Component>> handlers;
  for (const auto& c : target->Components()) {
    if (dynamic_cast<PointerHandler*>(c.get())) handlers.emplace_back(c.get());
  }
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.Get();
    if (!c || !IsLive(*c)) continue;
    (dynamic_cast<PointerHandler*>(c)->*call)(event);
  }
}

void EventSystem::PointerDown(Vec2 screen, int pointerId) {
  GameObject* target = HandlerAt(screen);
  Pointer& p = PointerFor(pointerId);
  p.position = screen;
  p.down = true;
  p.pressed = target;
  if (!HasInteractableSelectable(target)) selected_.Reset();
  Deliver(target, PointerEvent{screen, pointerId, target}, &PointerHandler::OnPointerDown);
}

void EventSystem::PointerMove(Vec2 screen, int pointerId) { PointerFor(pointerId).position = screen; }

void EventSystem::PointerUp(Vec2 screen, int pointerId) {
  Pointer& p = PointerFor(pointerId);
  p.position = screen;
  if (!p.down) return;
  p.down = false;
  GameObject* pressed = p.pressed.Get();
  p.pressed.Reset();
  if (!pressed) return;
  Deliver(pressed, PointerEvent{screen, pointerId, pressed}, &PointerHandler::OnPointerUp);
  if (HandlerAt(screen) == pressed) {
    Deliver(pressed, PointerEvent{screen, pointerId, pressed}, &PointerHandler::OnPointerClick);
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

bool EventSystem::IsPointerOverWidget(int pointerId) const {
  const Pointer* p = FindPointer(pointerId);
  return p && WidgetAt(p->position) != nullptr;
}

void EventSystem::SceneUnloading(Scene&) {
  for (auto& p : pointers_) {
    p.down = false;
    p.pressed.Reset();
  }
}

}  // namespace rt
