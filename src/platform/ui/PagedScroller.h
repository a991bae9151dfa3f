#pragma once
// A scroller that shows one page at a time (the season pages of the level menu). The pages
// are the children of its content object, in hierarchy order.
//
// `currentPage` (0-based) is read when the scroller starts and taken as the first page
// shown. GoToPage / Next / Previous move to a page, clamped to the pages there are (with no
// content or no pages only 0 is reachable), and write "SEASON <n>" on the season label,
// n counted from 1. Moving to the page already shown still writes the label.
// `pageChanged` is raised with the new page after each move that changes it.

#include "platform/core/Notification.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

namespace rt {

class PagedScroller : public Behaviour {
  RT_COMPONENT(PagedScroller, Behaviour)
 public:
  Ref<Transform> content;   // its children are the pages
  int currentPage = 0;      // page shown first, then the page shown (0-based)
  Ref<Text> seasonLabel;    // shows "SEASON <page + 1>", when set
  Notification<int> pageChanged;

  int CurrentPage() const { return currentPage; }
  int PageCount() const;
  void GoToPage(int page);
  void Next() { GoToPage(currentPage + 1); }
  void Previous() { GoToPage(currentPage - 1); }

  void Start() override { GoToPage(currentPage); }
};

}  // namespace rt
