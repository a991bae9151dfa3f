#pragma once
// A scroller that shows one page at a time (the season pages of the level menu). The pages
// are the children of its content object, in hierarchy order.
//
// `currentPage` (0-based) is read when the scroller starts and taken as the first page
// shown. GoToPage / Next / Previous move to a page, clamped to the pages there are (with no
// content or no pages only 0 is reachable), and write "SEASON <n>" on the season label,
// n counted from 1. Moving to the page already shown still writes the label.
// `pageChanged` is raised with the new page after each move that changes it.
//
// Its own rectangle is the viewport: each move slides the content (its RectTransform's
// anchored position) so that the page's centre sits on the viewport's centre, and only what
// lies inside the viewport is drawn or takes the pointer. A pointer drag that starts
// anywhere on it, buttons included, slides the content sideways with the finger; released
// more than `pageTurnDistance` away from where it went down it turns to the next page
// (dragged left) or the previous one (dragged right), otherwise it springs back. Pages and
// content without a RectTransform are not moved.

#include "platform/core/Notification.h"
#include "platform/core/Transform.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rt {

class PagedScroller : public Behaviour, public DragHandler {
  RT_COMPONENT(PagedScroller, Behaviour)
 public:
  Ref<Transform> content;   // its children are the pages
  int currentPage = 0;      // page shown first, then the page shown (0-based)
  Ref<Text> seasonLabel;    // shows "SEASON <page + 1>", when set
  float pageTurnDistance = 120;  // drag (canvas px) past which a release turns the page
  Notification<int> pageChanged;

  int CurrentPage() const { return currentPage; }
  int PageCount() const;
  void GoToPage(int page);
  void Next() { GoToPage(currentPage + 1); }
  void Previous() { GoToPage(currentPage - 1); }

  void Start() override { GoToPage(currentPage); }

  void OnBeginDrag(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnEndDrag(const PointerEvent& event) override;

 private:
  RectTransform* ContentRect() const;
  // Slides the content so that the current page fills the viewport.
  void ShowCurrentPage();
  // The pointer's sideways travel since it went down (canvas px).
  float DragDistance(const PointerEvent& event) const;

  Vec2 dragStart_{0, 0};  // the content's anchored position when the drag began (canvas px)
  bool dragging_ = false;
};

}  // namespace rt
