// The level menu's season pages turned as a finger turns them: drags across the level
// buttons and taps on the arrows, through the event system; and the scroller's viewport
// cutting what it draws and what takes the pointer while a page is dragged.

#include "PaintedFrame.h"
#include "menu/MenuRun.h"

#include "platform/ui/PagedScroller.h"

namespace painttest {
namespace {

using menutest::kDt;
using menutest::kSelection;
using menutest::LevelPath;
using menutest::MenuRun;

// The level menu open, with the event system's screen the canvas (1920x1080).
struct LevelMenu : MenuRun {
  rt::EventSystem& events = engine.Get<rt::EventSystem>();
  rt::PagedScroller* scroller = nullptr;
  rt::Vec2 firstSpot{0, 0};  // where the first level button of the page shown sits

  LevelMenu() {
    Open();
    Tap("MenuRoot/MainPanel/Play");
    engine.Frame(kDt);
    scroller = &Get<rt::PagedScroller>(std::string(kSelection) + "/ScrollSnap");
    firstSpot = Get<rt::RectTransform>(LevelPath(1)).CanvasRect().Center();
  }
  // A finger put down at `from`, moved in steps of 20 px by `by`, lifted.
  void Drag(rt::Vec2 from, rt::Vec2 by) {
    events.PointerDown(from);
    const int steps = std::max(1, int(glm::length(by) / 20));
    for (int i = 1; i <= steps; ++i) events.PointerMove(from + by * (float(i) / float(steps)));
    events.PointerUp(from + by);
    engine.Frame(kDt);
  }
  // The level button a tap on the first spot reaches.
  rt::GameObject* FirstButtonReached() const { return events.HandlerAt(firstSpot); }
};

TEST(PagedScrollerDragTest, EveryPageIsReachedByDraggingAndTheArrows) {
  LevelMenu menu;
  ASSERT_TRUE(menu.Active(kSelection));
  const int levelBefore = menutest::MainMenuManager::LevelNumber();
  ASSERT_EQ(menu.FirstButtonReached(), menu.At(LevelPath(1)));

  struct Step {
    const char* what;
    std::function<void(LevelMenu&)> act;
    int page;
  };
  const rt::Vec2 left{-400, 0}, right{400, 0};
  const Step steps[] = {
      {"a drag left across a level button", [&](LevelMenu& m) { m.Drag(m.firstSpot, left); }, 1},
      {"another, starting between buttons", [&](LevelMenu& m) { m.Drag(m.firstSpot + rt::Vec2{140, 0}, left); }, 2},
      {"a third", [&](LevelMenu& m) { m.Drag(m.firstSpot, left); }, 3},
      {"one past the last page", [&](LevelMenu& m) { m.Drag(m.firstSpot, left); }, 3},
      {"a short drag springs back", [&](LevelMenu& m) { m.Drag(m.firstSpot, {-80, 0}); }, 3},
      {"a drag right", [&](LevelMenu& m) { m.Drag(m.firstSpot, right); }, 2},
      {"the previous arrow", [&](LevelMenu& m) { m.Tap(std::string(kSelection) + "/PreviousSeason"); }, 1},
      {"the next arrow", [&](LevelMenu& m) { m.Tap(std::string(kSelection) + "/NextSeason"); }, 2},
  };
  for (const Step& s : steps) {
    s.act(menu);
    EXPECT_EQ(menu.scroller->CurrentPage(), s.page) << s.what;
    EXPECT_EQ(menu.TextAt(std::string(kSelection) + "/SeasonLabel"), "SEASON " + std::to_string(s.page + 1)) << s.what;
    EXPECT_EQ(menu.FirstButtonReached(), menu.At(LevelPath(s.page * 5 + 1)))
        << s.what << ": the page shown is the one the pointer reaches";
  }
  EXPECT_EQ(menutest::MainMenuManager::LevelNumber(), levelBefore) << "a drag that starts on a level button does not choose it";
}

TEST(PagedScrollerDragTest, WhileDraggedThePagesAreCutAtTheViewportForTheEyeAndThePointer) {
  PaintedFrame frame(1280, 720);
  ASSERT_TRUE(frame.Ready());
  LevelMenu menu;
  const auto& canvas = menu.Get<rt::Canvas>("MenuRoot");
  const rt::UiRect viewport = menu.Get<rt::RectTransform>(std::string(kSelection) + "/ScrollSnap").CanvasRect();
  const rt::UiRect last = menu.Get<rt::RectTransform>(LevelPath(5)).CanvasRect();
  // Held mid-drag: the last button of the page straddles the viewport's right edge.
  menu.events.PointerDown(last.Center());
  menu.events.PointerMove(last.Center() + rt::Vec2{100, 0});
  menu.events.PointerMove(last.Center() + rt::Vec2{200, 0});
  const rt::UiRect moved = menu.Get<rt::RectTransform>(LevelPath(5)).CanvasRect();
  ASSERT_NEAR(moved.min.x, last.min.x + 200, 0.01) << "the page follows the finger";
  ASSERT_GT(moved.max.x, viewport.max.x);

  const rt::Picture picture = frame.Paint(menu.engine);
  PaintedFrame::Keep(picture, "level-menu-mid-drag.png");
  const float y = moved.Center().y - 60;  // below the button's number
  auto lit = [&](float x) {
    const PaintedFrame::Box b = frame.ToPicture(rt::UiRect{{x, y}, {x, y}}, canvas);
    const rt::Rgba8 p = picture.At(b.left, b.top);
    return p.r + p.g + p.b > 90;  // the button, not the black behind it
  };
  EXPECT_TRUE(lit(viewport.max.x - 20)) << "the button shows inside the viewport";
  EXPECT_FALSE(lit(viewport.max.x + 20)) << "and is cut at its edge";
  EXPECT_EQ(menu.events.WidgetAt({viewport.max.x - 20, y}), menu.At(LevelPath(5)));
  EXPECT_NE(menu.events.WidgetAt({viewport.max.x + 20, y}), menu.At(LevelPath(5))) << "what is not drawn is not hit";

  menu.events.PointerUp(last.Center() + rt::Vec2{200, 0});
  menu.engine.Frame(kDt);
  EXPECT_EQ(menu.scroller->CurrentPage(), 0) << "dragging right on the first page finds no earlier one";
  EXPECT_NEAR(menu.Get<rt::RectTransform>(LevelPath(5)).CanvasRect().min.x, last.min.x, 0.01) << "it springs back";

  menu.Drag(menu.firstSpot, {-400, 0});
  PaintedFrame::Keep(frame.Paint(menu.engine), "level-menu-page-2.png");
}

}  // namespace
}  // namespace painttest
