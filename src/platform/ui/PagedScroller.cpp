/*
 * Shows one child of the content at a time by shifting the content's anchored position. Page
 * changes go through GoToPage, and so does the end of a drag, which recentres the page even when
 * it stays the same.
 */
#include "platform/ui/PagedScroller.h"

#include "platform/core/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/WidgetLayout.h"

#include <algorithm>

namespace rt {

RT_REGISTER(PagedScroller) {
  RT_FIELD(content);
  RT_FIELD(currentPage);
  RT_FIELD(seasonLabel);
  RT_FIELD(pageTurnDistance);
  RT_OP(GoToPage);
  RT_OP(Next);
  RT_OP(Previous);
}

int PagedScroller::PageCount() const {
  Transform* c = content.Get();
  return c ? c->ChildCount() : 0;
}

void PagedScroller::GoToPage(int page) {
  // With three pages last is 2, so 5 becomes 2 and -1 becomes 0. With none it is 0, which keeps
  // the clamp range valid.
  int last = std::max(PageCount() - 1, 0);
  int next = std::clamp(page, 0, last);
  bool changed = next != currentPage;
  currentPage = next;
  ShowCurrentPage();
  if (Text* label = seasonLabel.Get()) label->text = "SEASON " + std::to_string(currentPage + 1);
  // Raised last, so listeners find the new page and label already set.
  if (changed) pageChanged.Raise(currentPage);
}

RectTransform* PagedScroller::ContentRect() const {
  Transform* c = content.Get();
  return c ? c->gameObject().GetComponent<RectTransform>() : nullptr;
}

void PagedScroller::ShowCurrentPage() {
  RectTransform* contentRect = ContentRect();
  auto* viewport = GetComponent<RectTransform>();
  if (!contentRect || !viewport || currentPage >= PageCount()) return;
  GameObject& page = content->GetChild(currentPage)->gameObject();
  if (!page.GetComponent<RectTransform>()) return;
  // Shifts by the gap between the centres: a page centred at x 2880 in a viewport centred at 960
  // moves the content by -1920.
  contentRect->anchoredPosition += viewport->CanvasRect().Center() - WidgetRect(page).Center();
  // A page change in mid-drag ends the drag, so later drag calls cannot pull the content off the
  // new page.
  dragging_ = false;
}

float PagedScroller::DragDistance(const PointerEvent& event) const {
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  const Engine* engine = Engine::TryCurrent();
  const EventSystem* events = engine ? engine->Find<EventSystem>() : nullptr;
  Vec2 perScreen = canvas && events ? CanvasPerScreen(*canvas, events->ScreenSize()) : Vec2{1, 1};
  return (event.screenPosition.x - event.pressPosition.x) * perScreen.x;
}

void PagedScroller::OnBeginDrag(const PointerEvent&) {
  RectTransform* contentRect = ContentRect();
  if (!contentRect) return;
  dragStart_ = contentRect->anchoredPosition;
  dragging_ = true;
}

void PagedScroller::OnDrag(const PointerEvent& event) {
  RectTransform* contentRect = ContentRect();
  if (!dragging_ || !contentRect) return;
  // Measured from the start of the drag, not added up per move, so repeated calls do not
  // accumulate.
  contentRect->anchoredPosition = dragStart_ + Vec2{DragDistance(event), 0};
}

void PagedScroller::OnEndDrag(const PointerEvent& event) {
  if (!dragging_) return;
  // With the default 120, a travel of -120 turns to the next page and -50 springs back.
  float travel = DragDistance(event);
  // Dragging the content left brings the next page in.
  if (travel <= -pageTurnDistance) GoToPage(currentPage + 1);
  else if (travel >= pageTurnDistance) GoToPage(currentPage - 1);
  else GoToPage(currentPage);
}

}  // namespace rt
