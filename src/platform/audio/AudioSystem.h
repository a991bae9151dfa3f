#pragma once
// The audio service of an engine: keeps every enabled audio source playing, holds the
// global pause and volume, and is the null output device that records what was heard.
//
// Time: playback advances with unscaled frame time, at the start of each frame, because a
// sound plays in real time whatever the game's time scale (a pause menu at time scale 0
// still hears its music). With a fixed frame time headless runs stay deterministic.
//
// Global pause: while paused, every source that does not ignore the pause is held silent:
// its voices keep their position, IsPlaying() stays true (the sound is still due) but
// nothing is audible and nothing is recorded. A sound started during the pause begins, and
// is recorded, when the pause ends.
//
// Records: one PlayRecord each time a voice begins to sound, and one "audio" log event
// ("play shot on Player/Gun", "one-shot ..."). A muted source still plays (silently) and is
// recorded with `muted` set. A real output device can mix from ForEachAudibleVoice.
// Main thread only.

#include "platform/core/Engine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AudioSource;
struct AudioClip;

struct PlayRecord {
  std::string clip;          // clip name
  Ref<GameObject> source;    // the source's object (reads as missing once destroyed)
  std::string sourcePath;    // path of the source's object when it played
  int64_t frame = 0;         // engine frame count when it began to sound
  double time = 0;           // game time when it began to sound (s)
  bool oneShot = false;
  bool loop = false;
  float volume = 1;          // gain it began with: source volume x one-shot scale x listener volume
  bool muted = false;
};

// A voice as an output device sees it.
struct VoiceView {
  const AudioClip* clip = nullptr;
  const AudioSource* source = nullptr;
  double position = 0;   // playback position in the clip (s)
  float gain = 1;        // source volume x one-shot scale x listener volume
  float pitch = 1;       // playback speed factor
  bool oneShot = false;
};

class AudioSystem final : public System {
 public:
  explicit AudioSystem(Engine& engine) : engine_(engine) {}
  static AudioSystem& Current();

  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }
  void SetVolume(float gain) { volume_ = gain < 0 ? 0 : gain; }  // listener gain, 0..1
  float Volume() const { return volume_; }

  const std::vector<PlayRecord>& Plays() const { return plays_; }
  size_t CountPlays(std::string_view clipName) const;
  void ClearPlays() { plays_.clear(); }

  // Every voice that sounds now: playing, not held by a pause, not muted.
  void ForEachAudibleVoice(const std::function<void(const VoiceView&)>& visit) const;
  size_t AudibleVoiceCount() const;

  void BeginFrame(float unscaledDeltaTime) override;

  // Used by AudioSource.
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void RecordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot, float gain);

 private:
  template <class Fn>
  void ForEachSource(Fn&& fn) const;

  Engine& engine_;
  bool paused_ = false;
  float volume_ = 1;
  std::vector<Ref<AudioSource>> sources_;
  std::vector<PlayRecord> plays_;
};

}  // namespace rt
