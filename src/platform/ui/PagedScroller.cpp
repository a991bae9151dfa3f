#include "platform/ui/PagedScroller.h"

#include <algorithm>

namespace rt {

RT_REGISTER(PagedScroller) {
  RT_FIELD(content);
  RT_FIELD(currentPage);
  RT_FIELD(seasonLabel);
  RT_OP(GoToPage);
  RT_OP(Next);
  RT_OP(Previous);
}

int PagedScroller::PageCount() const {
  Transform* c = content.Get();
  return c ? c->ChildCount() : 0;
}

void PagedScroller::GoToPage(int page) {
  int last = std::max(PageCount() - 1, 0);
  int next = std::clamp(page, 0, last);
  bool changed = next != currentPage;
  currentPage = next;
  if (Text* label = seasonLabel.Get()) label->text = "SEASON " + std::to_string(currentPage + 1);
  if (changed) pageChanged.Raise(currentPage);
}

}  // namespace rt
