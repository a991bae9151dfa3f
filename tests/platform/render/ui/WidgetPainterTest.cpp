// The widget painter draws what the event system hit-tests: the bundled main menu at 720p and
// its weapon shop's slot names, empty slots and upgrade bars, the mission's opening fade over
// the play display, image fills, button state tints, an open drop-down, sprites and
// placeholders, and a typewriter's text as it is revealed.

#include "PaintedFrame.h"
#include "menu/MenuRun.h"
#include "support/BundledGame.h"
#include "support/CountingAllocator.h"

#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PagedScroller.h"
#include "platform/ui/Typewriter.h"
#include "platform/ui/WidgetLayout.h"

#include <fstream>

namespace painttest {
namespace {

using menutest::kDt;
using menutest::LevelPath;
using menutest::MenuRun;

// The colour PaintedFrame::Paint clears to, so a pixel near it is one that no widget has visibly
// changed.
constexpr rt::Rgba8 kBlack{0, 0, 0, 255};

// A canvas of the default 1920x1080 reference with widgets placed by their centre.
struct UiScene {
  // Must stay declared before canvas, whose initialiser creates its object in this engine; members
  // are initialised in the order they are declared.
  rt::Engine engine;
  rt::Canvas* canvas = engine.CreateObject("Canvas")->AddComponent<rt::Canvas>();

  // Takes the centre in canvas units from the lower-left corner, y up, and hands Place the offset
  // from the canvas's middle: with the 1920x1080 reference, {960, 700} becomes {0, 160}. The
  // object is a child of the canvas, so siblings may overlap freely.
  rt::GameObject* Widget(const std::string& name, rt::Vec2 centre, rt::Vec2 size) {
    rt::GameObject* o = engine.CreateObject(name, &canvas->transform());
    o->AddComponent<rt::RectTransform>()->Place(centre - canvas->referenceResolution * 0.5f, size);
    return o;
  }
  rt::Image* Block(const std::string& name, rt::Vec2 centre, rt::Vec2 size, rt::Color colour) {
    auto* image = Widget(name, centre, size)->AddComponent<rt::Image>();
    image->color = colour;
    return image;
  }
  // The component's object must carry a RectTransform, as those made by Widget and Block do; the
  // lookup is dereferenced unchecked.
  rt::UiRect RectOf(const rt::Component& c) const { return c.GetComponent<rt::RectTransform>()->CanvasRect(); }
};

TEST(WidgetPainterTest, TheMainMenuIsDrawnWhereTheEventSystemPlacesItsWidgets) {
  PaintedFrame frame(1280, 720);
  ASSERT_TRUE(frame.Ready());
  MenuRun run;
  run.Open();
  auto& events = run.engine.Get<rt::EventSystem>();
  // Gives hit-testing the same 1280x720 space as the picture, so that one screen point can be
  // asked of both below.
  events.SetScreenSize({1280, 720});
  int calls = 0;
  const rt::Picture picture = frame.Paint(run.engine, &calls);
  PaintedFrame::Keep(picture, "main-menu.png");
  EXPECT_GT(calls, 0);

  const auto& canvas = run.Get<rt::Canvas>("MenuRoot");
  const rt::Vec2 toScreen = rt::Vec2{1280, 720} / canvas.referenceResolution;
  const rt::UiRect play = run.Get<rt::RectTransform>("MenuRoot/MainPanel/Play").CanvasRect();
  // Near the button's lower-left corner, clear of its label; and just left of the button.
  for (auto [where, canvasPoint, onButton] : {std::tuple{"inside", play.min + play.Size() * rt::Vec2{0.08f, 0.15f}, true},
                                              std::tuple{"left of", play.min + rt::Vec2{-30, 20}, false}}) {
    const rt::Vec2 screen = canvasPoint * toScreen;
    // Screen points count y from the bottom and picture rows from the top, so the row is flipped:
    // screen y 0 is row 719, the last one.
    const rt::Rgba8 pixel = picture.At(int(screen.x), 720 - 1 - int(screen.y));
    // The same point is put to the event system here and to the picture below, so a button drawn
    // in one place and pressed in another fails one of the two checks.
    EXPECT_EQ(events.HandlerAt(screen) == run.At("MenuRoot/MainPanel/Play"), onButton) << where << " the play button";
    // The button's colour at its opacity over black.
    const rt::Color c = run.Get<rt::Image>("MenuRoot/MainPanel/Play").color;
    // Blending over black leaves the colour times its opacity: a channel of 0.5 at opacity 0.8
    // gives 0.5 * 0.8 * 255 = 102.
    const auto channel = [&](float v) { return static_cast<uint8_t>(std::lround(v * c.a * 255)); };
    const rt::Rgba8 button{channel(c.r), channel(c.g), channel(c.b), 255};
    EXPECT_TRUE(Near(pixel, onButton ? button : kBlack))
        << where << " the play button the picture shows " << int(pixel.r) << "," << int(pixel.g) << "," << int(pixel.b);
  }

  // Paints through the painter directly, because frame.Paint also reads a picture back, and that
  // picture's pixels need memory of their own. The paint above has already made whatever the
  // painter keeps for this menu, so the count covers a repeat only.
  frame.target->Bind();
  {
    testsupport::AllocationCounter counter;
    rt::WidgetPainter::Of(run.engine).Paint(1280, 720);
    EXPECT_EQ(counter.Count(), 0) << "painting the same menu again allocates nothing";
  }

  const rt::UiRect title = run.Get<rt::RectTransform>("MenuRoot/MainPanel/Title").CanvasRect();
  // The narrow tolerance counts pixels of nearly full white and leaves out the softened edges of
  // the letters, so the share is a low estimate of the ink.
  const double inked = Share(picture, frame.ToPicture(title, canvas), [](rt::Rgba8 p) { return Near(p, {255, 255, 255, 255}, 8); });
  EXPECT_GT(inked, 0.03) << "the title's letters are drawn in its white inside its rectangle";
  EXPECT_LT(inked, 0.6) << "as letters, not as a block";
}

// The weapon shop's slots name their gun or what to choose at the top, and the chosen slot's
// frame carries a tick in its top corner: each name reads as fully when its slot is chosen as
// when it is not, the tick drawn beside the letters rather than over them.
TEST(WidgetPainterTest, TheChosenWeaponSlotsTickLeavesItsNameWhole) {
  PaintedFrame frame(1920, 1080);
  ASSERT_TRUE(frame.Ready());
  MenuRun run;
  run.OpenShop();
  const std::string slots = menutest::kShopSelection;
  const auto& canvas = run.Get<rt::Canvas>("MenuRoot");
  // The share of the slot's title rectangle that is near white. The tolerance of 60 accepts
  // channels from 195 up, which takes in part of the letters' softened edges; anything darker
  // drawn over a letter lowers the share.
  auto ink = [&](const rt::Picture& picture, const std::string& slot) {
    const rt::UiRect title = run.Get<rt::RectTransform>(slots + "/" + slot + "/Title").CanvasRect();
    return Share(picture, frame.ToPicture(title, canvas), [](rt::Rgba8 p) { return Near(p, {255, 255, 255, 255}, 60); });
  };
  ASSERT_TRUE(run.Active(slots + "/PrimarySlot/Selector")) << "the shop opens on the primary slot";
  const rt::Picture primaryChosen = frame.Paint(run.engine);
  // Choosing the second slot takes the choice away from the first, so the two pictures together
  // show each slot both chosen and not chosen.
  run.Click(slots + "/SecondarySlot");
  run.engine.Frame(kDt);
  ASSERT_TRUE(run.Active(slots + "/SecondarySlot/Selector"));
  const rt::Picture secondaryChosen = frame.Paint(run.engine);
  PaintedFrame::Keep(secondaryChosen, "weapon-shop-secondary.png");
  // Each slot is compared with itself in the other picture, since the two names differ in length
  // and so in ink. With a plain share of 0.10 the chosen one must stay above 0.098.
  for (auto [slot, chosen, other] : {std::tuple{"PrimarySlot", &primaryChosen, &secondaryChosen},
                                     std::tuple{"SecondarySlot", &secondaryChosen, &primaryChosen}}) {
    const double plain = ink(*other, slot);
    EXPECT_GT(plain, 0.02) << slot << ": its name is drawn";
    EXPECT_GT(ink(*chosen, slot), 0.98 * plain) << slot << ": chosen, its name loses letters under the tick";
  }
}

// An empty loadout slot shows its empty look, a dim outline, instead of a blank white card until
// a gun goes into it; the upgrade panel's bars lie on darker tracks of their full length, so a
// bar a third full reads as a third of the way along rather than as a short block.
TEST(WidgetPainterTest, TheWeaponShopShowsEmptySlotsAndUpgradeBarsAsShares) {
  PaintedFrame frame(1920, 1080);
  ASSERT_TRUE(frame.Ready());
  MenuRun run;
  run.OpenShop();
  const auto& canvas = run.Get<rt::Canvas>("MenuRoot");
  auto share = [&](const rt::Picture& picture, const std::string& path, auto is) {
    return Share(picture, frame.ToPicture(run.Get<rt::RectTransform>(path).CanvasRect(), canvas), is);
  };
  // Blue may fall a little lower than red and green, so a slightly warm white still counts as a
  // light card.
  auto light = [](rt::Rgba8 p) { return p.r > 190 && p.g > 190 && p.b > 180; };
  const std::string primary = std::string(menutest::kShopSelection) + "/PrimarySlot/Picture";
  const rt::Picture empty = frame.Paint(run.engine);
  PaintedFrame::Keep(empty, "weapon-shop-empty-slots.png");
  EXPECT_LT(share(empty, primary, light), 0.02) << "the empty primary slot is no white card";
  // Samples the slot itself, 6 pixels left of and 6 below the picture's box (picture rows grow
  // downwards). The point has to stay inside the slot but outside its picture, or the outline
  // check below compares with the wrong colour.
  const rt::Rgba8 slotBackground = [&] {
    const PaintedFrame::Box b = frame.ToPicture(run.Get<rt::RectTransform>(primary).CanvasRect(), canvas);
    return empty.At(b.left - 6, b.bottom + 6);
  }();
  // Counts pixels that differ from the slot's colour by more than 20 in some channel. Together
  // with the check above, the picture must show something, but hardly anything light.
  EXPECT_GT(share(empty, primary, [&](rt::Rgba8 p) { return !Near(p, slotBackground, 20); }), 0.05)
      << "but shows its outline over the slot";
  // The shop opens with the primary slot chosen, so the gun clicked here goes into that one.
  run.Click(std::string(menutest::kShopSelection) + "/Guns/Gun1");
  run.engine.Frame(kDt);
  EXPECT_GT(share(frame.Paint(run.engine), primary, light), 0.5) << "with a gun in it the slot shows the gun's card";

  run.Click(std::string(menutest::kShopSelection) + "/Guns/Gun5");  // locked: its upgrade panel opens
  run.engine.Frame(kDt);
  const rt::Picture panel = frame.Paint(run.engine);
  PaintedFrame::Keep(panel, "weapon-shop-upgrade-bars.png");
  for (const char* bar : {"Damage", "Capacity", "Stability"}) {
    const std::string path = std::string("MenuRoot/WeaponShopPanel/GunUpgradPanel/") + bar;
    const rt::UiRect r = run.Get<rt::RectTransform>(path).CanvasRect();
    // Reads one pixel at fractions of the bar's rectangle from its lower-left corner. Fractions
    // outside 0..1 reach past it: up = -0.5 lies half a bar's height below the bar, on the panel
    // behind.
    auto pixelAt = [&](float along, float up) {
      const rt::Vec2 point = r.min + r.Size() * rt::Vec2{along, up};
      const PaintedFrame::Box b = frame.ToPicture(rt::UiRect{point, point}, canvas);
      return panel.At(b.left, b.top);
    };
    // With a fill of about a third, 0.1 along lies well inside it and 0.9 well past its end, so
    // neither sample sits near the boundary.
    const rt::Rgba8 fill = pixelAt(0.1f, 0.5f), track = pixelAt(0.9f, 0.5f), below = pixelAt(0.9f, -0.5f);
    EXPECT_FALSE(Near(track, below, 10)) << bar << ": the unfilled part shows a track, not the panel behind";
    EXPECT_LT(track.r + track.g + track.b, fill.r + fill.g + fill.b) << bar << ": the track is darker than the fill";
    // Measured over the bar's full rectangle, so the fill must end between 30% and 36% of the
    // track. A bar whose rectangle shrank with its value would give a share near 1.
    EXPECT_NEAR(share(panel, path, [&](rt::Rgba8 p) { return Near(p, fill, 10); }), 0.33, 0.03)
        << bar << ": the fill covers its share of the track";
  }
}

// The opening fade hides the play display as it hides the riding buttons, walking or riding:
// the controls, the time and the mini-map stay dark under it until it clears, while the
// opening message is drawn over it. Presses still reach the controls under it.
TEST(WidgetPainterTest, TheOpeningFadeCoversThePlayDisplayButNotTheMessage) {
  PaintedFrame frame(1920, 1080);
  ASSERT_TRUE(frame.Ready());
  // One level is played walking and one riding, each with a control from its own set of buttons;
  // every pass starts a new game.
  for (auto [level, control] : {std::pair{3, "UI/WalkingControls/FireButton"},
                                std::pair{10, "Level10/RidingCamera/RidingButtons/GasButton"}}) {
    testsupport::BundledGame game;
    ASSERT_NE(game.PlayLevel(level), nullptr);
    // ToPicture uses nothing of the canvas but its reference resolution, so this one also serves
    // for the gas button, which lies outside "UI", as long as both are laid out at the same
    // reference.
    const rt::Canvas& canvas = *game.engine.Find("UI")->GetComponent<rt::Canvas>();
    // The share of the widget's rectangle that differs from black by more than 12 in some channel,
    // so a faint remainder under the fade does not count as lit. The path must name an existing
    // object with a RectTransform.
    auto lit = [&](const rt::Picture& picture, const std::string& path) {
      const rt::UiRect r = game.engine.Find(path)->GetComponent<rt::RectTransform>()->CanvasRect();
      return Share(picture, frame.ToPicture(r, canvas), [](rt::Rgba8 p) { return !Near(p, kBlack, 12); });
    };
    const std::string shown[] = {control, "UI/MiniMap", "UI/TimePanel/Timer"};
    // The three looks are taken at 0.2 s, 2.1 s and 3.6 s of running after the level starts: under
    // the fade, with the message up, and after the fade has cleared. Changing the fade's or the
    // message's timing means moving these steps.
    game.RunFor(0.2f);
    const rt::Picture dark = frame.Paint(game.engine);
    for (const std::string& path : shown) EXPECT_LT(lit(dark, path), 0.01) << "level " << level << ": " << path << " under the fade";
    const rt::GameObject* button = game.engine.Find(control);
    const rt::EventSystem& events = game.engine.Get<rt::EventSystem>();
    const rt::Vec2 centre = button->GetComponent<rt::RectTransform>()->CanvasRect().Center();
    // HandlerAt takes screen points, so the canvas point is divided by the number of canvas units
    // per screen unit.
    EXPECT_EQ(events.HandlerAt(centre / rt::CanvasPerScreen(canvas, events.ScreenSize())), button)
        << "level " << level << ": the fade takes no presses from " << control;
    game.RunFor(1.9f);
    ASSERT_NE(game.engine.Find("UI/MessageBox"), nullptr) << "level " << level << ": the opening message is up";
    EXPECT_GT(lit(frame.Paint(game.engine), "UI/MessageBox/CloseButton"), 0.9)
        << "level " << level << ": the message is drawn over the fade";
    game.RunFor(1.5f);
    const rt::Picture clear = frame.Paint(game.engine);
    PaintedFrame::Keep(clear, "opening-level-" + std::to_string(level) + ".png");
    for (const std::string& path : shown) EXPECT_GT(lit(clear, path), 0.02) << "level " << level << ": " << path << " once the fade cleared";
  }
}

TEST(WidgetPainterTest, FilledImagesShowTheirShareFromTheirOrigin) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  struct Case {
    const char* name;
    rt::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    double share;           // of the rectangle shown
    // A negative x means there is no such point to look at, as with a full image, which has no
    // empty part, or an empty one, which has no filled part.
    rt::Vec2 filled, empty;  // fractions of the rectangle (from the bottom-left) shown / not shown
  };
  // The expected shares hold for a 400x200 rectangle. The radial90 case shows that the sweep is
  // stretched with the rectangle: half of it ends on the diagonal and covers 0.5, while a true 45
  // degree line from the corner would leave 0.75 below it. Amounts outside 0..1 act as the nearer
  // end: 1.5 fills everything and -1 nothing.
  const Case cases[] = {
      {"horizontal from the left", rt::FillMethod::Horizontal, 0, true, 0.5f, 0.5, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {"horizontal from the right", rt::FillMethod::Horizontal, 1, true, 0.5f, 0.5, {0.75f, 0.5f}, {0.25f, 0.5f}},
      {"vertical from the bottom", rt::FillMethod::Vertical, 0, true, 0.5f, 0.5, {0.5f, 0.25f}, {0.5f, 0.75f}},
      {"radial360 clockwise from the bottom", rt::FillMethod::Radial360, 0, true, 0.5f, 0.5, {0.2f, 0.5f}, {0.8f, 0.5f}},
      {"radial360 anticlockwise a quarter", rt::FillMethod::Radial360, 0, false, 0.25f, 0.25, {0.8f, 0.2f}, {0.2f, 0.2f}},
      {"radial180 clockwise from the bottom", rt::FillMethod::Radial180, 0, true, 0.5f, 0.5, {0.2f, 0.5f}, {0.8f, 0.5f}},
      {"radial90 anticlockwise from bottom-left", rt::FillMethod::Radial90, 0, false, 0.5f, 0.5, {0.8f, 0.2f}, {0.2f, 0.8f}},
      {"past the full amount", rt::FillMethod::Horizontal, 0, true, 1.5f, 1.0, {0.9f, 0.5f}, {-1, -1}},
      {"below nothing", rt::FillMethod::Horizontal, 0, true, -1.0f, 0.0, {-1, -1}, {0.1f, 0.5f}},
  };
  UiScene scene;
  // Kept in the order of cases, so that one index finds both the image and what is expected of it.
  std::vector<rt::Image*> images;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Three columns, filled row by row from the top; i / 3 is meant to be an integer division.
    // Case 4 lands at {720, 540}. Steps of 480 by 360 leave gaps between the 400x200 blocks, so no
    // block paints into another's measured box.
    const rt::Vec2 centre{240.0f + 480.0f * float(i % 3), 900.0f - 360.0f * float(i / 3)};
    rt::Image* image = scene.Block(cases[i].name, centre, {400, 200}, {1, 0, 0, 1});
    image->type = rt::ImageType::Filled;
    image->fillMethod = cases[i].method;
    image->fillOrigin = cases[i].origin;
    image->fillClockwise = cases[i].clockwise;
    image->fillAmount = cases[i].amount;
    images.push_back(image);
  }
  const rt::Picture picture = frame.Paint(scene.engine);
  PaintedFrame::Keep(picture, "fills.png");

  auto red = [](rt::Rgba8 p) { return p.r > 128 && p.g < 64; };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const rt::UiRect r = scene.RectOf(*images[i]);
    // The tolerance of 0.02 leaves room for the pixels along the fill's edge, which may be blended
    // or fall on either side of it.
    EXPECT_NEAR(Share(picture, frame.ToPicture(r, *scene.canvas), red), c.share, 0.02) << c.name;
    auto pixelAt = [&](rt::Vec2 f) {
      // A rectangle of no size turns the point into a pixel: its box's left and top are the
      // pixel's column and row.
      const PaintedFrame::Box b = frame.ToPicture(rt::UiRect{r.min + r.Size() * f, r.min + r.Size() * f}, *scene.canvas);
      return picture.At(b.left, b.top);
    };
    if (c.filled.x >= 0) {
      EXPECT_TRUE(red(pixelAt(c.filled))) << c.name << ": this part is shown";
    }
    if (c.empty.x >= 0) {
      EXPECT_TRUE(Near(pixelAt(c.empty), kBlack)) << c.name << ": this part is not";
    }
  }
}

TEST(WidgetPainterTest, AButtonIsTintedByItsState) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  UiScene scene;
  // Plain white, so the pixel read back is the button's tint itself. The centre {960, 540} falls
  // on {480, 270} of the half-size screen, which is the point pressed and the pixel read.
  rt::Image* image = scene.Block("Fire", {960, 540}, {400, 200}, {1, 1, 1, 1});
  auto* button = image->gameObject().AddComponent<rt::Button>();
  auto& events = scene.engine.Get<rt::EventSystem>();
  events.SetScreenSize({960, 540});
  scene.engine.Frame(kDt);
  const rt::Vec2 onIt{480, 270}, away{40, 40};
  struct Case {
    const char* state;
    std::function<void()> make;
    uint8_t grey;  // the state's tint over black
  };
  // The cases form one sequence and depend on their order: "pressed" follows a pointer already
  // resting on the button, and "released off it" ends that press. The last shows 99 because a tint
  // of about 198 at half opacity over black keeps half its brightness.
  const Case cases[] = {
      {"normal", [&] { events.PointerMove(away); }, 255},
      {"highlighted (the mouse rests on it)", [&] { events.PointerMove(onIt); }, 245},
      {"pressed", [&] { events.PointerDown(onIt); }, 199},
      {"released off it", [&] { events.PointerMove(away); events.PointerUp(away); }, 255},
      {"disabled (at half opacity)", [&] { button->interactable = false; }, 99},
  };
  for (const Case& c : cases) {
    c.make();
    // No engine frame runs between the change of state and this paint, so the tint has to follow
    // the state at once.
    const rt::Rgba8 pixel = frame.Paint(scene.engine).At(480, 270);
    EXPECT_TRUE(Near(pixel, {c.grey, c.grey, c.grey, 255}, 2)) << c.state << ": drawn as " << int(pixel.r);
  }
}

TEST(WidgetPainterTest, AnOpenDropdownListsItsOptionsBelowItAndMarksTheChosenOne) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  UiScene scene;
  rt::Image* box = scene.Block("Quality", {960, 700}, {400, 80}, {0.2f, 0.2f, 0.6f, 1});
  auto* dropdown = box->gameObject().AddComponent<rt::Dropdown>();
  dropdown->options = {"Low", "Medium", "High"};
  dropdown->value = 1;
  auto* caption = scene.Widget("Caption", {960, 700}, {400, 80})->AddComponent<rt::Text>();
  caption->fontSize = 40;  // the rows' texts take the caption's size
  dropdown->captionText = caption;
  scene.engine.Frame(kDt);
  const rt::UiRect r = scene.RectOf(*box);
  // Rows are as high as the box and hang from its lower edge. The box spans y 660 to 740 and x 760
  // to 1160, so row 1 has its top at 580 and its strip covers y 510 to 570, x 1100 to 1150, 10
  // units inside the row's edges.
  auto rowBox = [&](int row) {
    // A strip of the row's right part, clear of its text.
    const float top = r.min.y - 80.0f * float(row);
    return frame.ToPicture(rt::UiRect{{r.max.x - 60, top - 70}, {r.max.x - 10, top - 10}}, *scene.canvas);
  };
  auto paleGrey = [](rt::Rgba8 p) { return Near(p, {247, 247, 247, 255}); };
  auto paleBlue = [](rt::Rgba8 p) { return Near(p, {199, 217, 255, 255}); };

  rt::Picture closed = frame.Paint(scene.engine);
  // Shows that nothing else paints this strip pale grey, so finding that colour after the click is
  // down to the list.
  EXPECT_EQ(Share(closed, rowBox(0), paleGrey), 0.0) << "a closed drop-down shows no list";
  dropdown->Click();
  rt::Picture open = frame.Paint(scene.engine);
  PaintedFrame::Keep(open, "dropdown-open.png");
  EXPECT_GT(Share(open, rowBox(0), paleGrey), 0.95) << "the first option's row hangs under the box";
  EXPECT_GT(Share(open, rowBox(1), paleBlue), 0.95) << "the chosen option's row is marked";
  EXPECT_GT(Share(open, rowBox(2), paleGrey), 0.95);
  // The left 200 units of the first row, where its text begins. The row's own colour has a red of
  // 247, so pixels under 100 there belong to the letters.
  const rt::UiRect textRow{{r.min.x, r.min.y - 80}, {r.min.x + 200, r.min.y}};
  EXPECT_GT(Share(open, frame.ToPicture(textRow, *scene.canvas), [](rt::Rgba8 p) { return p.r < 100; }), 0.01)
      << "the option's text is drawn in its row";
}

TEST(WidgetPainterTest, SpritesShowTheirPictureAndAPlaceholderWhereTheyHaveNone) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  const auto folder = std::filesystem::current_path();
  rt::Picture leaf{4, 4, std::vector<rt::Rgba8>(16, rt::Rgba8{0, 255, 0, 255})};
  std::string whyNot;
  ASSERT_TRUE(rt::WritePng(leaf, (folder / "leaf-sprite.png").string(), whyNot)) << whyNot;
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before any paint can try to read it.
  std::ofstream(folder / "broken-sprite.png") << "not a picture";

  struct Case {
    const char* name;
    std::string file;
    rt::Rgba8 inside;   // the middle, under a white tint
    bool outlined;      // a darker border marks a placeholder
  };
  const Case cases[] = {
      {"a picture", (folder / "leaf-sprite.png").string(), {0, 255, 0, 255}, false},
      {"no picture file", "", {255, 255, 255, 255}, true},
      {"an unreadable file", (folder / "broken-sprite.png").string(), {255, 255, 255, 255}, true},
  };
  // Has to be alive before the first paint, as the error line counted at the end is written while
  // the loop runs.
  rt::LogCapture log;
  for (const Case& c : cases) {
    UiScene scene;
    rt::Image* image = scene.Block("Icon", {960, 540}, {400, 400}, {1, 1, 1, 1});
    auto sprite = std::make_shared<rt::Sprite>();
    sprite->name = c.name;
    sprite->file = c.file;
    image->SetSprite(sprite);
    const rt::Picture picture = frame.Paint(scene.engine);
    const PaintedFrame::Box b = frame.ToPicture(scene.RectOf(*image), *scene.canvas);
    EXPECT_TRUE(Near(picture.At((b.left + b.right) / 2, (b.top + b.bottom) / 2), c.inside)) << c.name;
    // The leftmost column at mid-height, where a placeholder has its border. It must differ from
    // the middle by more than 40 in some channel to count as an outline; the real picture must
    // stay within that.
    const rt::Rgba8 edge = picture.At(b.left, (b.top + b.bottom) / 2);
    EXPECT_EQ(!Near(edge, c.inside, 40), c.outlined) << c.name << ": edge drawn as " << int(edge.r) << "," << int(edge.g);
  }
  int reports = 0;
  // Adds the comparison's result, 1 for an entry that names the broken file and 0 for any other,
  // so reports is the number of matching lines.
  for (const rt::LogEntry& e : log.Entries()) reports += e.text.find("broken-sprite.png: sprite picture cannot be read") != std::string::npos;
  EXPECT_EQ(reports, 1) << "the unreadable picture is named in one error line";
}

TEST(WidgetPainterTest, ATypewriterLabelShowsOnlyTheLettersRevealedSoFar) {
  PaintedFrame frame(960, 540);
  ASSERT_TRUE(frame.Ready());
  UiScene scene;
  rt::GameObject* o = scene.Widget("Briefing", {960, 540}, {1600, 200});
  auto* text = o->AddComponent<rt::Text>();
  text->text = "HUNT THE GAZELLES BEFORE DARK";
  text->fontSize = 60;
  text->alignment = rt::TextAlignment::MiddleLeft;
  auto* typer = o->AddComponent<rt::Typewriter>();
  typer->charactersPerSecond = 10;
  scene.engine.Frame(kDt);
  // Sets the label back to no letters, whatever the frame above has already revealed, so the count
  // of half a second starts from nothing.
  typer->Restart();
  const PaintedFrame::Box whole = frame.ToPicture(scene.RectOf(*text), *scene.canvas);
  // Paints anew at each call and measures the label's whole rectangle, not the part written so
  // far, so the three shares have the same base and can be compared.
  auto inked = [&] { return Share(frame.Paint(scene.engine), whole, [](rt::Rgba8 p) { return p.r > 128; }); };

  const double none = inked();
  for (int i = 0; i < 25; ++i) scene.engine.Frame(kDt);  // half a second: 5 letters
  const double some = inked();
  typer->Finish();
  const double all = inked();
  EXPECT_EQ(none, 0.0) << "nothing is shown right after the restart";
  EXPECT_GT(some, 0.0) << "after half a second the first letters show";
  // Five of the text's 29 characters are about a sixth of it; asking for a factor of three leaves
  // room for letters and spaces of unequal width.
  EXPECT_GT(all, some * 3) << "the whole text covers far more than its first five letters";
}

TEST(WidgetPainterTest, PaintingLeavesTheBoundFramebufferAndNoStateForTheNextPass) {
  PaintedFrame frame(320, 180);
  ASSERT_TRUE(frame.Ready());
  UiScene scene;
  scene.Block("Half", {960, 540}, {800, 400}, {0, 0, 1, 0.5f});
  // Lets the painter make its GL objects first, so the state examined below is that of an ordinary
  // repeated paint.
  frame.Paint(scene.engine);
  // Starting at -1, program and vertexArray cannot pass the checks for 0 unless the queries really
  // wrote to them.
  GLint framebuffer = -1, program = -1, vertexArray = -1;
  frame.target->Bind();
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // Called directly, so that the GL state is read straight after the painter, before reading a
  // picture back can change it.
  EXPECT_GT(rt::WidgetPainter::Of(scene.engine).Paint(320, 180), 0);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  EXPECT_EQ(framebuffer, bound);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(vertexArray, 0);
  // glClear is limited by the scissor box while this test is enabled, so one left on would confine
  // the next clear to the last widget's area.
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "a later clear must reach the whole target";
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // A clear after painting reaches every pixel.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  const rt::Picture cleared = frame.target->Read();
  // Two opposite corners: a leftover clip smaller than the target would miss at least one of them.
  EXPECT_TRUE(Near(cleared.At(0, 0), {0, 255, 0, 255}) && Near(cleared.At(319, 179), {0, 255, 0, 255}));
  rt::WidgetPainter::Of(scene.engine).ReleaseGl();
  const rt::Picture again = frame.Paint(scene.engine);
  // The pixel is the middle of the block: blue at half opacity over black, 0.5 * 255 rounded to
  // 128. frame.Paint clears first, so the colour cannot be left over from the earlier paint.
  EXPECT_TRUE(Near(again.At(160, 90), {0, 0, 128, 255})) << "after a release the next paint makes its objects again";
}

}  // namespace
}  // namespace painttest
