/*
 * Turns SDL events into calls on the InputSystem. FeedWindowEvent picks the route by event type,
 * and the small converters it calls bring key codes, window positions and raw stick or trigger
 * readings into the runtime's terms first. Nothing is remembered here between events: opened
 * controllers are found again through SDL by instance id, and the throttle is worked out afresh
 * from the pad's readings whenever one of its three axes moves.
 */
#include "platform/window/WindowInput.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <utility>

namespace rt {

namespace {

// Keys outside the letter and digit runs.
constexpr std::array<std::pair<SDL_Keycode, Key>, 48> kNamedKeys{{
    {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return}, {SDLK_SPACE, Key::Space},
    {SDLK_ESCAPE, Key::Escape}, {SDLK_TAB, Key::Tab}, {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_DELETE, Key::Delete}, {SDLK_INSERT, Key::Insert}, {SDLK_HOME, Key::Home},
    {SDLK_END, Key::End}, {SDLK_PAGEUP, Key::PageUp}, {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_LSHIFT, Key::LeftShift}, {SDLK_RSHIFT, Key::RightShift}, {SDLK_LCTRL, Key::LeftControl},
    {SDLK_RCTRL, Key::RightControl}, {SDLK_LALT, Key::LeftAlt}, {SDLK_RALT, Key::RightAlt},
    {SDLK_UP, Key::UpArrow}, {SDLK_DOWN, Key::DownArrow}, {SDLK_LEFT, Key::LeftArrow},
    {SDLK_RIGHT, Key::RightArrow}, {SDLK_F1, Key::F1}, {SDLK_F2, Key::F2}, {SDLK_F3, Key::F3},
    {SDLK_F4, Key::F4}, {SDLK_F5, Key::F5}, {SDLK_F6, Key::F6}, {SDLK_F7, Key::F7},
    {SDLK_F8, Key::F8}, {SDLK_F9, Key::F9}, {SDLK_F10, Key::F10}, {SDLK_F11, Key::F11},
    {SDLK_F12, Key::F12}, {SDLK_COMMA, Key::Comma}, {SDLK_PERIOD, Key::Period},
    {SDLK_MINUS, Key::Minus}, {SDLK_EQUALS, Key::Equals}, {SDLK_SLASH, Key::Slash},
    {SDLK_SEMICOLON, Key::Semicolon}, {SDLK_QUOTE, Key::Quote}, {SDLK_LEFTBRACKET, Key::LeftBracket},
    {SDLK_RIGHTBRACKET, Key::RightBracket}, {SDLK_BACKQUOTE, Key::Backquote},
    {SDLK_KP_8, Key::UpArrow}, {SDLK_KP_2, Key::DownArrow}, {SDLK_KP_4, Key::LeftArrow},
    {SDLK_KP_6, Key::RightArrow},
}};

// SDL's mouse buttons as the runtime's pointer buttons (0 primary, 1 secondary, 2 middle).
int PointerButtonFromSdl(uint8_t button) {
  // Buttons beyond these three give -1, which FeedWindowEvent takes as handled without passing a
  // press on.
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// The controller's reading of `axis` as an axis event of it arrives: the event's own value for
// the axis it reports, the controller's for the others (at rest when it cannot be asked).
int16_t PadReading(const SDL_ControllerAxisEvent& event, SDL_GameControllerAxis axis) {
  // An axis event carries a single axis, while the throttle needs three, so the other two are
  // asked of the controller. A pad that is not open yields 0, which the dead zones read as rest.
  if (event.axis == axis) return event.value;
  SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.which);
  return pad ? SDL_GameControllerGetAxis(pad, axis) : 0;
}

Vec2 Scale(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // Pixels per window unit, for each axis on its own: an 800 unit wide window with a 1600 pixel
  // drawable gives 2. A zero or negative window size falls back to 1 rather than dividing by zero.
  return {windowSize.x > 0 ? static_cast<float>(drawableSize.x) / static_cast<float>(windowSize.x) : 1.0f,
          windowSize.y > 0 ? static_cast<float>(drawableSize.y) / static_cast<float>(windowSize.y) : 1.0f};
}

}  // namespace

std::optional<Key> KeyFromSdl(SDL_Keycode code) {
  // Works by offset, so Key::A onwards and Key::Alpha0 onwards must stay consecutive and in SDL's
  // order. SDLK_d lies 3 past SDLK_a and becomes the third key after Key::A.
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  // Several codes may share one Key: the keypad's Enter and its 8, 2, 4 and 6 give the same keys
  // as Return and the arrows.
  auto found = std::find_if(kNamedKeys.begin(), kNamedKeys.end(), [code](const auto& entry) { return entry.first == code; });
  if (found == kNamedKeys.end()) return std::nullopt;
  return found->second;
}

float StickValue(int16_t raw) {
  // The raw range is lopsided: -32768 / 32767 falls just below -1, so it is cut to -1 to keep the
  // result within -1..1.
  const float travel = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
  const float beyond = std::abs(travel) - kStickDeadZone;
  if (beyond <= 0) return 0;
  // Stretches what is left past the dead zone, so the value starts from 0 at its edge instead of
  // jumping to 0.2. A raw 16384 is about 0.5 of the travel: 0.3 beyond the zone, over 0.8, gives
  // 0.375. The sign comes back from the original direction.
  return std::copysign(beyond / (1 - kStickDeadZone), travel);
}

float TriggerValue(int16_t raw) {
  const float pull = std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
  // The same stretch for a one-sided range: a pull of 0.55 gives 0.45 / 0.9 = 0.5.
  return pull <= kTriggerDeadZone ? 0 : (pull - kTriggerDeadZone) / (1 - kTriggerDeadZone);
}

std::optional<float> PadThrottle(int16_t stickY, int16_t leftTrigger, int16_t rightTrigger) {
  const float left = TriggerValue(leftTrigger), right = TriggerValue(rightTrigger);
  // Triggers win over the stick. Right at 0.8 and left at 0.3 give 0.5; two equal pulls give 0,
  // which is still a value and not nullopt, so the axis stays with the controller.
  if (left > 0 || right > 0) return right - left;
  // SDL's stick reads + downwards; the game's Vertical is + forward.
  if (const float stick = -StickValue(stickY); stick != 0) return stick;
  // A resting stick gets here even though negating its 0 makes -0.0, since that compares equal to
  // 0.
  return std::nullopt;
}

std::optional<Key> PadButtonKey(uint8_t button) {
  // Presses and releases both go through this mapping, so a key goes up by the same button that
  // put it down.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return Key::F;
    case SDL_CONTROLLER_BUTTON_X: return Key::B;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::E;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::UpArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::DownArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::LeftArrow;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::RightArrow;
    default: return std::nullopt;
  }
}

Vec2 ScreenFromWindow(glm::ivec2 windowPosition, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  // The flip is done in window units, before scaling. In an 800x600 window with a 1600x1200
  // drawable, (100, 150) becomes (100 * 2, 450 * 2) = (200, 900).
  const Vec2 scale = Scale(windowSize, drawableSize);
  return {static_cast<float>(windowPosition.x) * scale.x, static_cast<float>(windowSize.y - windowPosition.y) * scale.y};
}

bool IsPlayerInput(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: return true;
    // Controller arrival and removal end up here although FeedWindowEvent acts on them: a caller
    // that withholds player input must still feed it those, or a pad plugged in meanwhile is not
    // opened.
    default: return false;
  }
}

// True means the event type is handled here, not that anything reached `input`: unnamed keys,
// repeats and unmapped buttons return true as well. Both sizes should be current when the event is
// fed, because positions are scaled by them.
bool FeedWindowEvent(const SDL_Event& event, InputSystem& input, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat != 0) return true;
      if (auto key = KeyFromSdl(event.key.keysym.sym)) {
        input.Queue(InputEvent::KeyChange(*key, event.type == SDL_KEYDOWN));
      }
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (SDL_GetRelativeMouseMode()) {
        const Vec2 scale = Scale(windowSize, drawableSize);
        // A movement needs only its sign turned, not the window height: a yrel of -5 at a scale of
        // 2 moves the pointer 10 pixels up.
        input.MovePointer({static_cast<float>(event.motion.xrel) * scale.x, -static_cast<float>(event.motion.yrel) * scale.y});
      } else {
        input.SetPointer(ScreenFromWindow({event.motion.x, event.motion.y}, windowSize, drawableSize));
      }
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = PointerButtonFromSdl(event.button.button);
      if (button < 0) return true;
      // Skipped while the cursor is locked, where the pointer is driven by movement alone and a
      // window position would make it jump.
      if (!SDL_GetRelativeMouseMode()) input.SetPointer(ScreenFromWindow({event.button.x, event.button.y}, windowSize, drawableSize));
      input.PointerButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // SDL reports both wheel values negated when the direction is flipped; multiplying by -1
      // undoes that.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.Scroll(Vec2{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)} * flip);
      return true;
    }
    // For an added device `which` is a device index, but for a removed one, and in axis events, it
    // is an instance id. The returned handle can be dropped because SDL finds the open pad by that
    // id.
    case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) SDL_GameControllerClose(pad);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const SDL_ControllerAxisEvent& motion = event.caxis;
      if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        // StickValue returns exactly 0 throughout the dead zone and nowhere else, so comparing
        // with 0 is a sound test for a stick at rest.
        if (const float value = StickValue(motion.value); value == 0) input.ClearAxis(Axis::Horizontal);
        else input.SetAxis(Axis::Horizontal, value);
      } else if (motion.axis == SDL_CONTROLLER_AXIS_LEFTY || motion.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                 motion.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // Stick and triggers share the axis: it follows all three as they stand now.
        const std::optional<float> throttle =
            PadThrottle(PadReading(motion, SDL_CONTROLLER_AXIS_LEFTY), PadReading(motion, SDL_CONTROLLER_AXIS_TRIGGERLEFT),
                        PadReading(motion, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // A throttle of 0 from balanced triggers is set, not cleared; only nullopt lets go of the
        // axis.
        if (throttle) input.SetAxis(Axis::Vertical, *throttle);
        else input.ClearAxis(Axis::Vertical);
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (auto key = PadButtonKey(event.cbutton.button)) {
        input.Queue(InputEvent::KeyChange(*key, event.type == SDL_CONTROLLERBUTTONDOWN));
      }
      return true;
    }
    default: return false;
  }
}

}  // namespace rt
