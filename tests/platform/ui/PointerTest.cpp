// Buttons and the event system: persistent click bindings called by name, the selected
// object, which widget the pointer reaches, and held presses that always end in a release.

#include "UiFixture.h"

#include "platform/core/Log.h"
#include "platform/ui/PressBindings.h"

using Lines = std::vector<std::string>;

namespace uitest {
namespace {

using Pointer = UiFixture;

// Seven bindings are attached and two of them cannot run: the second names an operation Menu does
// not have, and the fourth loses its target before the click. The journal must then hold five
// entries and the error log two.
TEST_F(Pointer, ClickRunsEveryBindingInOrderAndReportsTheBrokenOnes) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::Button* play = MakeButton("Play", canvas->gameObject(), {960, 540});
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();
  auto* gone = engine.CreateObject("Gone")->AddComponent<Menu>();

  rt::CallBinding level = Bind(menu, "StartLevel", rt::BindingArgument::Int);
  level.intArgument = 3;
  rt::CallBinding volume = Bind(menu, "SetVolume", rt::BindingArgument::Float);
  volume.floatArgument = 0.5f;
  rt::CallBinding music = Bind(menu, "SetMusic", rt::BindingArgument::Bool);
  music.boolArgument = true;
  rt::CallBinding say = Bind(menu, "Say", rt::BindingArgument::String);
  say.stringArgument = "go";
  play->onClick = {level, Bind(menu, "StartLvel"), volume, Bind(gone, "Ping"), music, say, Bind(menu, "Ping")};
  // Destroyed only after onClick holds a binding to it, so the click meets a target that was valid
  // when it was bound.
  engine.DestroyImmediate(&gone->gameObject());

  rt::LogCapture log;
  EXPECT_TRUE(play->Click());
  // SetVolume journals the first four characters of std::to_string(0.5f), which is "0.500000",
  // hence "0.50".
  EXPECT_EQ(menu->journal, (Lines{"StartLevel 3", "SetVolume 0.50", "SetMusic on", "Say go", "Ping"}))
      << "the bindings after a broken one still run, in order, each with its own argument";
  ASSERT_EQ(log.Lines("error").size(), 2u);
  // Messages count bindings from 1, so the misspelt entry at index 1 is reported as binding 2.
  EXPECT_EQ(log.Lines("error")[0], "Button on Canvas/Play: click binding 2: Menu on Menu has no operation 'StartLvel'");
  EXPECT_EQ(log.Lines("error")[1], "Button on Canvas/Play: click binding 4 ('Ping') has no target (unset or destroyed)");

  play->interactable = false;
  EXPECT_FALSE(play->Click());
  EXPECT_EQ(menu->journal.size(), 5u) << "a non-interactable button runs nothing";
}

// What the scene loader does: fields set by name through the registry, records and all.
TEST_F(Pointer, BindingsConfiguredByNameThroughTheRegistryRunOnAPointerClick) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::Button* button = MakeButton("Next", canvas->gameObject(), {100, 100});
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();

  const rt::TypeInfo* type = rt::TypeRegistry::Find("Button");
  ASSERT_NE(type, nullptr);
  const rt::TypeInfo* declaredBy = nullptr;
  // FindField also hands back the type that declares the field. The address is then computed
  // through that type, which matters when a field is inherited and not declared by Button itself.
  const rt::FieldInfo* onClick = type->FindField("onClick", &declaredBy);
  ASSERT_NE(onClick, nullptr);
  void* list = declaredBy->FieldAddress(*button, *onClick);
  // The list gets its size before the address of its element is taken, since growing an array can
  // move its elements.
  onClick->type->arrayResize(list, 1);
  void* record = onClick->type->arrayAt(list, 0);
  const rt::RecordInfo& binding = onClick->type->element().record();
  // Returns the untyped address of a field inside the record. Each use below has to cast it to the
  // field's real type or pass it to that field's own setter.
  auto set = [&](const char* field) { return binding.FindField(field)->address(record); };
  binding.FindField("target")->type->setRef(set("target"), menu);
  *static_cast<std::string*>(set("operation")) = "StartLevel";
  binding.FindField("argument")->type->setEnum(set("argument"), 1);  // Int
  *static_cast<int*>(set("intArgument")) = 7;
  EXPECT_EQ(binding.FindField("target")->type->refType().name, "Component") << "any component can be a target";

  events.Tap({100, 100});
  EXPECT_EQ(menu->journal, Lines{"StartLevel 7"});
}

// WhoClicked journals the object selected at the moment the binding runs, which is what exposes
// the order. If selection came after the bindings, the journal would read "WhoClicked nobody" and
// then "WhoClicked Level1".
TEST_F(Pointer, TheLastClickedWidgetIsSelectedBeforeItsBindingsRun) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();
  rt::Button* first = MakeButton("Level1", canvas->gameObject(), {300, 500});
  rt::Button* second = MakeButton("Level2", canvas->gameObject(), {900, 500});
  first->onClick = {Bind(menu, "WhoClicked")};
  second->onClick = {Bind(menu, "WhoClicked")};
  EXPECT_EQ(events.SelectedObject(), nullptr);

  events.Tap({300, 500});
  EXPECT_EQ(events.SelectedObject(), &first->gameObject());
  second->Click();
  EXPECT_EQ(events.SelectedObject(), &second->gameObject()) << "Click() from code selects like a pointer click";
  EXPECT_EQ(menu->journal, (Lines{"WhoClicked Level1", "WhoClicked Level2"}));

  first->interactable = false;
  first->Click();
  EXPECT_EQ(events.SelectedObject(), &second->gameObject()) << "a refused click selects nothing";
  // The buttons have the default size of 200 by 80, so they cover x 200 to 400 and 800 to 1000 at
  // y 460 to 540. This point is outside both.
  events.Tap({1500, 900});
  EXPECT_EQ(events.SelectedObject(), nullptr) << "a press on no widget clears the selection";

  // The tap on nothing cleared the selection, so the button is selected again before it is
  // destroyed.
  second->Click();
  engine.DestroyImmediate(&second->gameObject());
  EXPECT_EQ(events.SelectedObject(), nullptr) << "a destroyed selection reads as missing";
}

TEST_F(Pointer, ThePointerReachesTheTopMostWidget) {
  // Created first but sorted above: sort order beats hierarchy order.
  rt::Canvas* popup = MakeCanvas("Popup", 10);
  rt::Canvas* hud = MakeCanvas("Hud", 0);
  // It has the highest sort order and its button fills the whole canvas, so if a disabled canvas
  // still took part, every case below would answer HiddenButton.
  rt::Canvas* hidden = MakeCanvas("Hidden", 50);
  hidden->SetEnabled(false);
  MakeButton("HiddenButton", hidden->gameObject(), {960, 540}, {1920, 1080});

  MakeButton("Pause", hud->gameObject(), {100, 1000});
  // Back covers x 300 to 700 and Front x 400 to 800, at the same height. The point at x 350 meets
  // Back alone, while x 550 lies in both and must go to Front.
  MakeButton("Back", hud->gameObject(), {500, 500}, {400, 400});
  MakeButton("Front", hud->gameObject(), {600, 500}, {400, 400});  // later sibling: on top
  rt::Button* ok = MakeButton("Ok", popup->gameObject(), {1500, 300});
  MakeButton("UnderOk", hud->gameObject(), {1500, 300});
  // A label inside the Ok button: the press reaches the button through it.
  rt::GameObject* label = MakeWidget("Label", ok->gameObject(), {100, 40}, {150, 40});
  // Label is placed relative to Ok, whose lower-left corner is at (1400, 260), so its centre is at
  // (1500, 300) on the canvas. It spans x 1425 to 1575, which is why the case at x 1420 finds Ok
  // itself.
  label->AddComponent<rt::Text>()->text = "OK";
  rt::Button* under = MakeButton("UnderLocked", hud->gameObject(), {1500, 800});
  rt::Button* locked = MakeButton("Locked", hud->gameObject(), {1500, 800});
  locked->interactable = false;
  // Stretched across a panel's top half; panels without a handler shield what is under them.
  rt::GameObject* panel = MakeWidget("Panel", hud->gameObject(), {960, 150}, {400, 200});
  panel->AddComponent<rt::Image>();
  rt::GameObject* top = engine.CreateObject("TopHalf", &panel->transform());
  auto* rect = top->AddComponent<rt::RectTransform>();
  // With a zero sizeDelta the rectangle is exactly the area between the anchors. The panel covers
  // y 50 to 250, so its top half is y 150 to 250: the point at y 220 is inside it and the one at y
  // 100 meets only the panel.
  rect->anchorMin = {0, 0.5f};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  top->AddComponent<rt::Image>();
  top->AddComponent<rt::Button>();

  struct Case {
    rt::Vec2 point;
    const char* widget;   // top-most widget under the point
    const char* handler;  // object the pointer reaches
  };
  for (const Case& c : {
           Case{{100, 1000}, "Pause", "Pause"},
           Case{{350, 500}, "Back", "Back"},
           Case{{550, 500}, "Front", "Front"},
           Case{{1500, 300}, "Label", "Ok"},
           Case{{1420, 300}, "Ok", "Ok"},
           Case{{1500, 800}, "Locked", "Locked"},
           Case{{960, 220}, "TopHalf", "TopHalf"},
           Case{{960, 100}, "Panel", ""},
           Case{{1900, 20}, "", ""},
       }) {
    // Either lookup may return null, which is compared as an empty name. Over the bare panel only
    // the handler is null: the widget is found, but nothing on it or above it in the hierarchy
    // takes the press.
    rt::GameObject* widget = events.WidgetAt(c.point);
    rt::GameObject* handler = events.HandlerAt(c.point);
    EXPECT_EQ(widget ? widget->name : "", c.widget) << "widget at " << c.point.x << "," << c.point.y;
    EXPECT_EQ(handler ? handler->name : "", c.handler) << "handler at " << c.point.x << "," << c.point.y;
  }

  int clicks = 0;
  under->clicked.Subscribe([&] { ++clicks; });
  events.Tap({1500, 800});
  EXPECT_EQ(clicks, 0) << "a locked button on top shields the one below it";

  // Each screen pixel now stands for two canvas pixels, so (50, 500) maps to (100, 1000), the
  // centre of Pause.
  events.SetScreenSize({960, 540});
  EXPECT_EQ(events.HandlerAt({50, 500}), &hud->gameObject().transform().Find("Pause")->gameObject())
      << "a half-size screen maps onto the canvas by stretching";
}

TEST_F(Pointer, PointerHandlersHearDownAndUpAndClickOnlyWhenReleasedOverThem) {
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  rt::GameObject* pedal = MakeWidget("Gas", canvas->gameObject(), {1700, 200}, {200, 200});
  pedal->AddComponent<rt::Image>();
  auto* probe = pedal->AddComponent<PointerProbe>();

  events.PointerDown({1700, 200});
  EXPECT_EQ(events.PressedObject(), pedal);
  // The pedal covers x 1600 to 1800 and y 100 to 300, so the pointer leaves it here. The press
  // still belongs to the pedal, which is why it hears the release.
  events.PointerMove({1000, 600});
  events.PointerUp({1000, 600});
  EXPECT_EQ(probe->journal, (Lines{"down", "up"})) << "released elsewhere: up, but no click";
  EXPECT_EQ(events.PressedObject(), nullptr);

  probe->journal.clear();
  // Press and release use different points, both inside the pedal: a click needs the same widget,
  // not the same position. The pointer id 3 has to match in all three calls.
  events.PointerDown({1650, 250}, 3);
  EXPECT_TRUE(events.IsPointerOverWidget(3));
  events.PointerUp({1750, 150}, 3);
  EXPECT_EQ(probe->journal, (Lines{"down", "up", "click"})) << "a touch released over the same widget clicks";

  probe->journal.clear();
  probe->SetEnabled(false);
  events.Tap({1700, 200});
  EXPECT_TRUE(probe->journal.empty()) << "a disabled handler hears nothing";
}

// Every case takes the button out of use in a different way while the pointer is down, and each
// must yield exactly one press and one release. The lambdas capture nothing, so they convert to
// the plain function pointer in Case.
TEST_F(Pointer, AHeldButtonThatIsHiddenOrSwitchedOffReleasesItsPressOnce) {
  struct Case {
    const char* what;
    void (*switchOff)(rt::Button& button, rt::GameObject& panel);
  };
  const Case cases[] = {
      {"the button hidden", [](rt::Button& b, rt::GameObject&) { b.gameObject().SetActive(false); }},
      {"its panel hidden", [](rt::Button&, rt::GameObject& panel) { panel.SetActive(false); }},
      {"the press bindings disabled", [](rt::Button& b, rt::GameObject&) { b.GetComponent<rt::PressBindings>()->SetEnabled(false); }},
      {"the button made non-interactable", [](rt::Button& b, rt::GameObject&) { b.interactable = false; }},
      {"the button component disabled", [](rt::Button& b, rt::GameObject&) { b.SetEnabled(false); }},
  };
  rt::Canvas* canvas = MakeCanvas("Canvas", 0);
  auto* menu = engine.CreateObject("Menu")->AddComponent<Menu>();
  rt::CallBinding press = Bind(menu, "Say", rt::BindingArgument::String);
  press.stringArgument = "press";
  // Copied from press to share its target and argument kind; only the text differs, so the journal
  // tells the two apart.
  rt::CallBinding release = press;
  release.stringArgument = "release";
  for (const Case& c : cases) {
    // Each round builds its own panel and button, because the switch-off leaves them hidden or
    // disabled.
    rt::GameObject* panel = engine.CreateObject("Panel", &canvas->transform());
    rt::Button* button = MakeButton("Heal", *panel, {300, 200});
    auto* hold = button->gameObject().AddComponent<rt::PressBindings>();
    hold->onPress = {press};
    hold->onRelease = {release};
    menu->journal.clear();
    engine.Frame(0.1f);

    events.PointerDown({300, 200});
    engine.Frame(0.1f);
    c.switchOff(*button, *panel);
    // The journal is checked after a full frame, so the release may come during that frame and
    // need not happen inside switchOff itself.
    engine.Frame(0.1f);
    EXPECT_EQ(menu->journal, (Lines{"Say press", "Say release"})) << c.what << ": the press ends while the finger stays down";
    // The finger lifts after the press has already ended, which must not add a second release. The
    // tap that follows must not start a new press on the switched-off button either.
    events.PointerUp({300, 200});
    events.Tap({300, 200});
    engine.Frame(0.1f);
    EXPECT_EQ(menu->journal, (Lines{"Say press", "Say release"}))
        << c.what << ": nothing more runs, on the finger's release or on a new tap";
    // Removed so that it does not lie over the next round's button, which is placed at the same
    // spot.
    engine.DestroyImmediate(panel);
  }
}

}  // namespace
}  // namespace uitest
