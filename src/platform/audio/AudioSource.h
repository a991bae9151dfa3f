#pragma once
// An audio source: plays its clip, and any number of one-shot sounds over it, from its
// object. Playback timing, the global pause and what is recorded are described in
// AudioSystem.h.
//
// Play() starts the clip from the beginning (restarting it if it plays); Stop() ends the
// clip and the one-shots; Pause()/UnPause() hold and resume them all. A clip that is not
// looped ends after its length; a looped one wraps. PlayOneShot(clip, scale) adds a sound
// that plays once at volume x scale and does not disturb the clip.
// IsPlaying() is true while the clip or any one-shot has not finished, including while the
// global pause holds them, and false once stopped, finished or paused with Pause().
// Only an active and enabled source plays: disabling it stops everything, and a play
// request on a disabled source logs a warning. With `playOnAwake` the clip starts each
// time the source is enabled.

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <functional>
#include <memory>
#include <vector>

namespace rt {

struct VoiceView;

class AudioSource : public Behaviour {
  RT_COMPONENT(AudioSource, Behaviour)
 public:
  Asset<AudioClip> clip;
  float volume = 1;            // gain, 0..1
  float pitch = 1;             // playback speed factor (1 = as recorded)
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;           // plays silently
  bool ignoreListenerPause = false;  // keeps playing through the global pause (pause-menu sounds)

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const Asset<AudioClip>& sound, float volumeScale = 1);
  void PlayOneShot(std::shared_ptr<const AudioClip> sound, float volumeScale = 1);
  void SetClip(std::shared_ptr<const AudioClip> c);

  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  // Held silent by the global pause right now.
  bool IsHeldByPause() const;
  // Playing, neither held nor paused, and not muted.
  bool IsAudible() const;
  // Position in the clip (s); 0 when the clip does not play.
  double Time() const { return playing_ ? main_.position : 0.0; }
  int OneShotCount() const { return static_cast<int>(oneShots_.size()); }

  void OnEnable() override;
  void OnDisable() override;

  // Used by AudioSystem.
  void Advance(double seconds);
  void BeginHeldVoices();  // voices waiting for the pause to end begin to sound
  void VisitAudible(const std::function<void(const VoiceView&)>& visit, float listenerVolume) const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;    // s
    float scale = 1;        // one-shot volume scale
    bool sounding = false;  // has begun to sound (and been recorded)
  };
  void Begin(Voice& voice, bool oneShot);

  Voice main_;
  bool playing_ = false;
  bool paused_ = false;
  std::vector<Voice> oneShots_;
};

}  // namespace rt
