#pragma once
// One time bomb of a mission.
//
// A planted bomb belongs to a bomb set (TimeBombSettings): it waits, inactive, until the set
// is planted, and the player disposes of it by touching it; when the set's time runs out the
// set asks every bomb still in place to explode. The player's own bomb (`isPlayerBomb`)
// counts down by itself once the bomb button sets `isTrigger`, shows its countdown until
// its blast, beeps during its last ten seconds and explodes one frame after it reaches zero.
//
// The blast copies the explosion effect at the bomb, gives every object on the blast layer
// within `Radius` that has no rigid body of its own a body of 50 kg and throws it, and, when
// anything on that layer was in range, stops the mission's truck and marks it blasted (or,
// with no truck, completes the mission 1 s later). A truck anywhere in the scene is stopped
// by any blast, and the mission then has 3 s left. The bomb's object goes 1 s after its blast,
// and the effect with it.
//
// The blast's pushes are impulses (N·s): at the centre the default 700 sends a 50 kg barrel
// off at 14 m/s, falling off linearly to nothing at `Radius`.
// Sounds play once through the mission controller's audio source. Main thread only.

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/Sequence.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/Template.h"
#include "platform/ui/Text.h"

#include <vector>

namespace game {

// Everything a blast throws, or that counts as hit by one, lies on this physics layer.
inline constexpr int kBlastLayer = 15;
inline constexpr rt::LayerMask kBlastLayerMask = rt::LayerBit(kBlastLayer);  // 32768

// Plays `clip` once through the running mission's audio source; nothing without one.
void PlayMissionSound(const rt::Asset<rt::AudioClip>& clip);
// A countdown's beeping: `beep` at once and then every second while `secondsLeft` (a field of
// the component running the sequence) is still at or above zero.
rt::Sequence BeepEverySecond(const rt::Asset<rt::AudioClip>& beep, const float& secondsLeft);

class TimeBomb : public rt::Behaviour {
  RT_COMPONENT(TimeBomb, rt::Behaviour)
 public:
  static constexpr float kBeepFromS = 10;          // the countdown beeps from this much time left (s)
  static constexpr float kThrownMassKg = 50;       // body given to what the blast throws
  static constexpr float kSelfDestroyS = 1;        // the bomb (and its effect) go this long after the blast
  static constexpr float kTimeLeftAfterBlastS = 3;  // the mission's time left once a truck was stopped

  rt::Asset<rt::Template> ExplosionEffect;  // copied at the bomb when it explodes
  bool hasExploded = false;                 // explode in the next frame
  float Radius = 5;                         // reach of the blast (m)
  float ExplosionForce = 700;               // push at the centre (N·s)
  bool isPlayerBomb = false;                // counts down by itself, shows it, may complete the mission
  float TimeToExplode = 0;                  // countdown of the player's bomb (s)
  bool isTrigger = true;                    // the countdown runs
  bool AutoComplete = true;                 // the player's bomb completes the mission when it explodes
  rt::Asset<rt::AudioClip> Beep1;
  rt::Asset<rt::AudioClip> BlastSound;
  rt::Ref<rt::Text> CountDownTimer;  // countdown display of the player's bomb; may be empty

  void Start() override;
  void Update() override;
  void OnTriggerEnter(rt::Collider& other) override;

  void Explode();
  void GameComplete();
  void GameFailed();
  rt::Sequence BeepSound();

  // The countdown as the label shows it: the time left rounded to whole seconds, as minutes
  // and seconds of two digits each ("00 : 15", "01 : 05"); the label goes with the blast.
  static void FormatCountdown(float seconds, std::string& out);

 private:
  bool check = false;      // one-shot: the explosion request
  bool checkOnce = false;  // one-shot: the beeping
  std::vector<rt::Collider*> inRange_;  // the blast's overlap results, reused
};

}  // namespace game
