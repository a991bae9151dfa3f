// Widgets that keep state for game code: the drop-down list, the paged season scroller, the
// typewriter effect, image fill amounts and sprites.

#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PagedScroller.h"
#include "platform/ui/Typewriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using Lines = std::vector<std::string>;

namespace uitest {
namespace {

using Widgets = UiFixture;
// The typewriter expectations depend on this value: at 10 letters a second one frame is worth one
// letter, so another length would change the expected strings.
constexpr float kFrame = 0.1f;  // s

TEST_F(Widgets, DropdownReportsANewIndexToItsBindingsAndCaption) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::GameObject* o = MakeWidget("Quality", canvas->gameObject(), {960, 540}, {300, 60});
  o->AddComponent<rt::Image>();
  auto* dropdown = o->AddComponent<rt::Dropdown>();
  auto* caption = MakeWidget("Caption", *o, {150, 30}, {280, 50})->AddComponent<rt::Text>();
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();
  dropdown->options = {"Low", "Medium", "High"};
  dropdown->captionText = caption;
  rt::CallBinding note = Bind(menu, "Say", rt::BindingArgument::String);
  note.stringArgument = "quality changed";
  rt::CallBinding fixed = Bind(menu, "StartLevel", rt::BindingArgument::Int);
  fixed.intArgument = 99;
  // One binding each of kind none, int and string. The index replaces the 99 stored in the int
  // binding, so selecting 2 journals "StartLevel 2" twice, while the string binding keeps its
  // text.
  dropdown->onValueChanged = {Bind(menu, "StartLevel"), fixed, note};
  // Starts at -1, which is no option index, so reading 2 later proves that the subscriber was
  // called.
  int heard = -1;
  dropdown->valueChanged.Subscribe([&](int v) { heard = v; });
  engine.Frame(kFrame);
  EXPECT_EQ(caption->text, "Low") << "the caption shows the chosen option from the start";

  dropdown->SetValue(2);
  EXPECT_EQ(menu->journal, (Lines{"StartLevel 2", "StartLevel 2", "Say quality changed"}))
      << "bindings of kind none or int receive the new index; others keep their own argument";
  EXPECT_EQ(caption->text, "High");
  EXPECT_EQ(heard, 2);

  menu->journal.clear();
  dropdown->SetValue(2);
  // Three options make 2 the last index, so 7 names no row: the value stays and no binding runs.
  dropdown->SetValue(7);
  EXPECT_TRUE(menu->journal.empty()) << "choosing the shown option again (or past the end) changes nothing";
  EXPECT_EQ(dropdown->value, 2);

  events.Tap({960, 540});
  EXPECT_TRUE(dropdown->IsExpanded()) << "a click opens the list";
  // Picking a row does three things at once: it sets the value, closes the list and runs the
  // bindings.
  dropdown->SelectOption(1);
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->value, 1);
  EXPECT_EQ(menu->journal.front(), "StartLevel 1");
  EXPECT_EQ(events.SelectedObject(), o);
}

TEST_F(Widgets, AnOpenDropdownsRowsTakeTheClickAndChooseTheirRow) {
  // Rows hang below the box, each as large as it: box y 510..570, rows 450..510, 390..450,
  // 330..390. A button lies under the rows, and a higher canvas covers the lowest row's right end.
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::GameObject* o = MakeWidget("Vehicle", canvas->gameObject(), {960, 540}, {300, 60});
  o->AddComponent<rt::Image>();
  auto* dropdown = o->AddComponent<rt::Dropdown>();
  dropdown->options = {"Red", "Yellow", "Blue"};
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();
  dropdown->onValueChanged = {Bind(menu, "StartLevel")};
  // Covers x 760 to 1160 and y 300 to 500. It lies over most of the rows in plain sibling order,
  // so the open list has to be tested ahead of later siblings. It also reaches 50 pixels past the
  // box's right edge at 1110, which leaves room for a tap beside the list.
  rt::Button* under = MakeButton("Under", canvas->gameObject(), {960, 400}, {400, 200});  // later sibling
  under->onClick = {Bind(menu, "Ping")};
  rt::Canvas* popup = MakeCanvas("Popup", 5);
  // Covers x 1080 to 1120 and y 340 to 380, overlapping the right end of the last row. WhoClicked
  // also shows that the click selected Cover.
  MakeButton("Cover", popup->gameObject(), {1100, 360}, {40, 40})->onClick = {Bind(menu, "WhoClicked")};
  engine.Frame(kFrame);

  struct Case {
    const char* what;
    rt::Vec2 tap;     // canvas px
    bool openFirst;   // the list is opened by a click on the box before the tap
    Lines journal;    // what the taps ran
    int value;        // chosen row afterwards
    bool expanded;
  };
  // Rows are matched by height: y 480 is row 0, y 420 is row 1 and y 340 is row 2. The same tap at
  // (960, 420) is used with the list closed and open, so only the open list explains the different
  // outcome.
  const Case cases[] = {
      {"a closed list leaves the button under it the click", {960, 420}, false, {"Ping"}, 0, false},
      {"the middle row", {960, 420}, true, {"StartLevel 1"}, 1, false},
      {"the last row", {900, 340}, true, {"StartLevel 2"}, 2, false},
      {"the first row, which is already chosen", {960, 480}, true, {}, 0, false},
      {"the box closes the list again", {960, 540}, true, {}, 0, false},
      {"a higher canvas over a row keeps the pointer, and the list closes", {1100, 360}, true, {"WhoClicked Cover"}, 0, false},
      {"a click on the button beside the list closes it and reaches the button", {1140, 450}, true, {"Ping"}, 0, false},
      {"a click on nothing closes the list", {200, 900}, true, {}, 0, false},
  };
  for (const Case& c : cases) {
    // Each case starts from row 0 with the list closed. The value is reset without notifying,
    // since SetValue would run StartLevel, and the journal is cleared last.
    dropdown->SetValueWithoutNotify(0);
    dropdown->Hide();
    menu->journal.clear();
    // The journal is not cleared after this tap, so opening the list must itself run nothing.
    if (c.openFirst) events.Tap({960, 540});
    events.Tap(c.tap);
    EXPECT_EQ(menu->journal, c.journal) << c.what;
    EXPECT_EQ(dropdown->value, c.value) << c.what;
    EXPECT_EQ(dropdown->IsExpanded(), c.expanded) << c.what;
  }

  // On a screen of another size the rows are where they are drawn, stretched with the canvas.
  events.SetScreenSize({1280, 720});
  dropdown->SetValueWithoutNotify(0);
  dropdown->Hide();
  // 1280 / 1920 is two thirds, so the taps land at (640, 360) and about (640, 227) on the screen.
  // They map back to the box and to y 340 in the last row.
  events.Tap(rt::Vec2{960, 540} * (2.0f / 3.0f));
  events.Tap(rt::Vec2{960, 340} * (2.0f / 3.0f));
  EXPECT_EQ(dropdown->value, 2) << "a tap on the last row of a two-thirds size screen";
  EXPECT_EQ(events.SelectedObject(), o) << "choosing a row selects the drop-down, as a click on it does";
}

TEST_F(Widgets, ScrollerStartsOnItsConfiguredPageAndNamesTheSeason) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::GameObject* menu = MakeWidget("Seasons", canvas->gameObject(), {960, 540}, {1600, 800});
  // Deactivated before the scroller is added, so the scroller cannot start until its content,
  // label and page have been set.
  menu->SetActive(false);  // shown later, as the level menu is
  auto* scroller = menu->AddComponent<rt::PagedScroller>();
  rt::GameObject* content = engine.CreateObject("Content", &menu->transform());
  // The children of Content are the pages, so three of them make 0 to 2 the valid range.
  for (const char* page : {"Season1", "Season2", "Season3"}) engine.CreateObject(page, &content->transform());
  // The label hangs under the canvas and not under the hidden menu, so it is active throughout and
  // its empty text is down to the scroller alone.
  auto* label = engine.CreateObject("SeasonLabel", &canvas->transform())->AddComponent<rt::Text>();
  scroller->content = &content->transform();
  scroller->seasonLabel = label;
  scroller->currentPage = 1;
  std::vector<int> changes;
  // Subscribed before the scroller starts. The list expected at the end does not begin with 1, so
  // showing the starting page is not reported as a change.
  scroller->pageChanged.Subscribe([&](int p) { changes.push_back(p); });

  engine.Frame(kFrame);
  EXPECT_EQ(label->text, "") << "an inactive scroller has not started";
  menu->SetActive(true);
  engine.Frame(kFrame);
  EXPECT_EQ(scroller->CurrentPage(), 1);
  EXPECT_EQ(label->text, "SEASON 2") << "it starts on the page set in the scene";

  struct Step {
    const char* what;
    void (*move)(rt::PagedScroller&);
    int page;
  };
  // The steps build on each other: each starts from the page the one before it left. Moves beyond
  // either end stop at that end, so page 9 becomes 2.
  for (const Step& s : {
           Step{"next", [](rt::PagedScroller& p) { p.Next(); }, 2},
           Step{"next past the last page", [](rt::PagedScroller& p) { p.Next(); }, 2},
           Step{"previous", [](rt::PagedScroller& p) { p.Previous(); }, 1},
           Step{"go to page 0", [](rt::PagedScroller& p) { p.GoToPage(0); }, 0},
           Step{"previous before the first", [](rt::PagedScroller& p) { p.Previous(); }, 0},
           Step{"go to page 9", [](rt::PagedScroller& p) { p.GoToPage(9); }, 2},
       }) {
    s.move(*scroller);
    EXPECT_EQ(scroller->CurrentPage(), s.page) << s.what;
    EXPECT_EQ(label->text, "SEASON " + std::to_string(s.page + 1)) << s.what;
  }
  // Six moves give four entries, because the second Next and the second Previous stay on the same
  // page.
  EXPECT_EQ(changes, (std::vector<int>{2, 1, 0, 2})) << "only real moves are reported";
}

TEST_F(Widgets, TypewriterRevealsTheFullTextAgainOnEachRestart) {
  rt::GameObject* o = engine.CreateObject("Briefing");
  auto* text = o->AddComponent<rt::Text>();
  text->text = "Hunt";
  auto* typer = o->AddComponent<rt::Typewriter>();  // no label set: the Text beside it
  typer->charactersPerSecond = 10;
  engine.Frame(kFrame);
  EXPECT_EQ(text->text, "Hunt") << "nothing is typed before a restart";

  typer->Restart();
  EXPECT_EQ(text->text, "") << "a restart empties the label at once";
  Lines seen;
  for (int i = 0; i < 3; ++i) {
    engine.Frame(kFrame);
    seen.push_back(text->text);
  }
  EXPECT_EQ(seen, (Lines{"H", "Hu", "Hun"})) << "one letter per 0.1 s of game time at 10 letters/s";

  // The label holds only "Hun" at this point. The effect has to keep the full text apart from the
  // label, or the new run would end at "Hun".
  typer->Restart();
  engine.Frame(kFrame);
  EXPECT_EQ(text->text, "H") << "restarting mid-way types the whole text again, not the part shown";
  // Three letters remain after the "H", so five frames are more than enough to finish and end the
  // reveal.
  engine.RunFrames(5, kFrame);
  EXPECT_EQ(text->text, "Hunt");
  EXPECT_FALSE(typer->IsRevealing());

  // Written once the reveal has ended, so the next restart has to take up this new text and not
  // the remembered "Hunt".
  text->text = "Añb";  // two-byte letter in the middle
  engine.SetTimeScale(0.5f);
  typer->Restart();
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    engine.Frame(kFrame);
    seen.push_back(text->text);
  }
  // A frame is now worth 0.1 * 0.5 * 10 = half a letter. The running total goes 0.5, 1, 1.5, 2 and
  // only whole letters are shown.
  EXPECT_EQ(seen, (Lines{"", "A", "A", "Añ"})) << "half time scale, half speed; a letter is never split";
  typer->Stop();
  // Ten frames would be worth five letters and just one is left, so only Stop can keep the "b"
  // from appearing.
  engine.RunFrames(10, kFrame);
  EXPECT_EQ(text->text, "Añ") << "a stopped effect leaves the label as it was";
}

TEST_F(Widgets, FillAmountReadsBackAsSetAndShowsClamped) {
  auto* image = engine.CreateObject("HealthBar")->AddComponent<rt::Image>();
  image->type = rt::ImageType::Filled;
  struct Case {
    float set, shown;
  };
  // The values 1.5 and -0.2 lie outside the range 0 to 1. The field keeps them as written and
  // ShownFill limits them when read, so code that reads fillAmount gets back what it stored.
  for (const Case& c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{1.0f, 1.0f}}) {
    image->fillAmount = c.set;
    EXPECT_EQ(image->fillAmount, c.set);
    EXPECT_EQ(image->ShownFill(), c.shown) << "set " << c.set;
  }
  image->type = rt::ImageType::Simple;
  image->fillAmount = 0.3f;
  EXPECT_EQ(image->ShownFill(), 1.0f) << "only a filled image is drawn in part";
}

TEST(Sprites, LoadedByNameWithOrWithoutAPictureFile) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("wr_sprites_" + std::to_string(::getpid()));
  fs::create_directories(root / "sprites");
  {
    // The inner scope closes the stream, so the bytes are on disk before LoadSprite opens the
    // file. Only the start of a picture is written, with no pixel data, so the size must come from
    // the header alone.
    std::ofstream png(root / "sprites" / "gazelle_icon.png", std::ios::binary);
    const unsigned char header[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0, 64, 0, 0, 0, 32};
    png.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  const char* before = std::getenv("WR_ASSETS_DIR");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards before only tells
  // whether the variable was set at all.
  std::string saved = before ? before : "";
  ::setenv("WR_ASSETS_DIR", root.c_str(), 1);

  // The file already exists here, so null shows that FindSprite looks among loaded sprites and
  // does not load.
  EXPECT_EQ(rt::FindSprite("gazelle_icon"), nullptr) << "not loaded yet";
  auto icon = rt::LoadSprite("gazelle_icon");
  EXPECT_EQ(icon->file, (root / "sprites" / "gazelle_icon.png").string());
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 32);
  EXPECT_EQ(rt::FindSprite("gazelle_icon"), icon) << "one shared sprite per name";
  auto plain = rt::LoadSprite("no_such_picture");
  EXPECT_EQ(plain->name, "no_such_picture");
  EXPECT_TRUE(plain->file.empty()) << "a sprite without a file is still a sprite";

  const rt::FieldInfo* field = rt::Image::StaticType().FindField("sprite");
  EXPECT_EQ(field->type->assetKind, "Sprite");

  // A variable that was not set is removed again and not left as an empty string, so later tests
  // in the process see the environment they started with.
  if (before) ::setenv("WR_ASSETS_DIR", saved.c_str(), 1);
  else ::unsetenv("WR_ASSETS_DIR");
  fs::remove_all(root);
}

}  // namespace
}  // namespace uitest
