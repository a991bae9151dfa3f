// SDL's keyboard, mouse, wheel and game-controller events as the input system sees them, a
// controller riding through the riding input's own keys and axis, and a mouse click through
// them on the bundled menu's Play button, on a screen twice as dense as its window.

#include "menu/MainMenuManager.h"
#include "session/Session.h"
#include "vehicle/VehicleInput.h"
#include "platform/ui/EventSystem.h"
#include "platform/window/WindowInput.h"
#include "window/MenuButtons.h"

#include <gtest/gtest.h>

namespace {

SDL_Event KeyEvent(SDL_Keycode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event PadAxis(SDL_GameControllerAxis axis, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<uint8_t>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event ButtonEvent(uint8_t button, bool down, glm::ivec2 at) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = at.x;
  e.button.y = at.y;
  return e;
}

TEST(WindowInput, KeysByWhatTheyMean) {
  const struct {
    SDL_Keycode code;
    std::optional<rt::Key> key;
  } cases[] = {
      {SDLK_a, rt::Key::A},          {SDLK_z, rt::Key::Z},           {SDLK_0, rt::Key::Alpha0},
      {SDLK_9, rt::Key::Alpha9},     {SDLK_LSHIFT, rt::Key::LeftShift}, {SDLK_RIGHT, rt::Key::RightArrow},
      {SDLK_F12, rt::Key::F12},      {SDLK_BACKQUOTE, rt::Key::Backquote}, {SDLK_KP_ENTER, rt::Key::Return},
      {SDLK_CAPSLOCK, std::nullopt}, {SDLK_UNKNOWN, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rt::KeyFromSdl(c.code), c.key) << SDL_GetKeyName(c.code);
}

TEST(WindowInput, WindowUnitsBecomeScreenPixelsFromTheBottomLeft) {
  // 1:1, then a drawable twice the window's size.
  EXPECT_EQ(rt::ScreenFromWindow({0, 0}, {1280, 720}, {1280, 720}), rt::Vec2(0, 720));
  EXPECT_EQ(rt::ScreenFromWindow({100, 700}, {1280, 720}, {1280, 720}), rt::Vec2(100, 20));
  EXPECT_EQ(rt::ScreenFromWindow({100, 300}, {640, 360}, {1280, 720}), rt::Vec2(200, 120));
}

TEST(WindowInput, KeysWheelAndRepeatsReachTheInputSystem) {
  rt::Engine engine;
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  const glm::ivec2 size{1280, 720};
  rt::FeedWindowEvent(KeyEvent(SDLK_w, true), input, size, size);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  rt::FeedWindowEvent(wheel, input, size, size);
  engine.Frame(0.1f);
  EXPECT_TRUE(input.GetKeyDown(rt::Key::W));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -2 * rt::InputSystem::kScrollAxisPerNotch);

  // The system's key repeat is not a new press, and a release lets go.
  rt::FeedWindowEvent(KeyEvent(SDLK_w, true, true), input, size, size);
  engine.Frame(0.1f);
  EXPECT_TRUE(input.GetKey(rt::Key::W));
  EXPECT_FALSE(input.GetKeyDown(rt::Key::W));
  rt::FeedWindowEvent(KeyEvent(SDLK_w, false), input, size, size);
  engine.Frame(0.1f);
  EXPECT_TRUE(input.GetKeyUp(rt::Key::W));

  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  EXPECT_FALSE(rt::FeedWindowEvent(resize, input, size, size));
}

TEST(WindowInput, TheLeftStickSteersAndLetsTheKeysBackInsideItsDeadZone) {
  const struct {
    int16_t raw;
    float value;
  } sticks[] = {{0, 0}, {6000, 0}, {-6000, 0}, {32767, 1}, {-32768, -1}, {static_cast<int16_t>(32767 * 0.6), 0.5f}};
  for (const auto& s : sticks) EXPECT_NEAR(rt::StickValue(s.raw), s.value, 1e-4) << s.raw;

  rt::Engine engine;
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  const glm::ivec2 size{1280, 720};
  auto stick = [&](SDL_GameControllerAxis axis, int16_t value) { rt::FeedWindowEvent(PadAxis(axis, value), input, size, size); };
  stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  stick(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis(rt::Axis::Horizontal), 1);
  EXPECT_FLOAT_EQ(input.GetAxis(rt::Axis::Vertical), 1);

  // Let go: the keys steer again (A held pulls Horizontal down from where the stick left it).
  stick(SDL_CONTROLLER_AXIS_LEFTX, 100);
  rt::FeedWindowEvent(KeyEvent(SDLK_a, true), input, size, size);
  engine.Frame(0.1f);
  EXPECT_LT(input.GetAxis(rt::Axis::Horizontal), 0.5f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw(rt::Axis::Horizontal), -1);
}

TEST(WindowInput, TriggersAreTheThrottleAndWinOverTheStickUntilAllRest) {
  constexpr int16_t kFull = 32767, kForward = -32768;
  const struct {
    int16_t stickY, left, right;
    std::optional<float> vertical;
  } cases[] = {
      {0, 0, 0, std::nullopt},       // all at rest: the keys have the axis
      {0, 0, kFull, 1},              // right trigger: forwards
      {0, kFull, 0, -1},             // left trigger: backwards
      {0, kFull, kFull, 0},          // both: they cancel, and still hold the axis
      {kForward, 0, 0, 1},           // stick pushed away
      {kForward, kFull, 0, -1},      // a pulled trigger wins over the stick
      {0, 2000, 0, std::nullopt},    // a trigger resting lightly reads nothing
      {0, 0, static_cast<int16_t>(kFull * 0.55), 0.5f},
  };
  for (const auto& c : cases) {
    const std::optional<float> got = rt::PadThrottle(c.stickY, c.left, c.right);
    ASSERT_EQ(got.has_value(), c.vertical.has_value()) << c.stickY << " " << c.left << " " << c.right;
    EXPECT_NEAR(got.value_or(0), c.vertical.value_or(0), 1e-3) << c.stickY << " " << c.left << " " << c.right;
  }
}

TEST(WindowInput, AControllerRidesThroughTheRidingKeysAndAxis) {
  rt::Engine engine;
  engine.CreateObject("Gas button")->AddComponent<game::VehicleInput>();
  game::Session& session = game::Session::Of(engine);
  rt::InputSystem& input = engine.Get<rt::InputSystem>();
  const glm::ivec2 size{1280, 720};
  auto trigger = [&](SDL_GameControllerAxis axis, int16_t value) { rt::FeedWindowEvent(PadAxis(axis, value), input, size, size); };
  auto button = [&](SDL_GameControllerButton which, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<uint8_t>(which);
    rt::FeedWindowEvent(e, input, size, size);
  };

  trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(session.gas, 1) << "the right trigger opens the throttle";
  EXPECT_EQ(session.frontBrake, 1) << "A holds the front brake";
  EXPECT_EQ(session.forceAccelerate, 1) << "the right shoulder boosts";

  // Let go of all, the left trigger and X now: reverse with the rear brake.
  trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  button(SDL_CONTROLLER_BUTTON_A, false);
  button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  button(SDL_CONTROLLER_BUTTON_X, true);
  engine.Frame(0.1f);
  EXPECT_FLOAT_EQ(session.gas, -1);
  EXPECT_EQ(session.frontBrake, 0);
  EXPECT_EQ(session.forceAccelerate, 0);
  EXPECT_EQ(session.backBrake, 1) << "X holds the rear brake";

  // Released, the trigger hands the axis back to the keys: W eases it forwards again.
  trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
  rt::FeedWindowEvent(KeyEvent(SDLK_w, true), input, size, size);
  engine.Frame(0.1f);
  EXPECT_GT(session.gas, -1);
  EXPECT_FLOAT_EQ(input.GetAxisRaw(rt::Axis::Vertical), 1);
}

TEST(WindowInput, AClickOnTheMenusPlayButtonOpensTheLevelSelection) {
  testsupport::BundledGame game;
  game.Load("MainMenu");
  game.RunFor(0.5f);
  const glm::ivec2 window{640, 360}, drawable{1280, 720};
  game.engine.Get<rt::EventSystem>().SetScreenSize(rt::Vec2(drawable));
  const rt::Vec2 play = windowtests::WidgetCentre(game, "Play", rt::Vec2(drawable));
  ASSERT_FALSE(std::isnan(play.x)) << "no Play button in the menu";
  // Back to window units, origin top-left.
  const glm::ivec2 at{static_cast<int>(play.x / 2), static_cast<int>((720 - play.y) / 2)};

  rt::InputSystem& input = game.engine.Get<rt::InputSystem>();
  rt::FeedWindowEvent(ButtonEvent(SDL_BUTTON_LEFT, true, at), input, window, drawable);
  game.engine.Frame(game.frame);
  rt::FeedWindowEvent(ButtonEvent(SDL_BUTTON_LEFT, false, at), input, window, drawable);
  game.RunFor(0.2f);

  game::MainMenuManager* menu = game::MainMenuManager::instance().Get();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->LevelSelectionPanel.Get(), nullptr);
  EXPECT_TRUE(menu->LevelSelectionPanel->ActiveInHierarchy());
  EXPECT_FALSE(menu->MainPanel->ActiveInHierarchy());
}

}  // namespace
