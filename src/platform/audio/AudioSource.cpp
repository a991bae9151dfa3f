/*
 * Tracks one main voice and any number of overlapping one-shots per source, as positions in
 * seconds. Play and PlayOneShot set up voices, Begin marks them as sounding and records them with
 * the AudioSystem, Advance moves them on and drops finished ones, and VisitAudible hands out those
 * that can be heard. Two pauses act separately: the source's own, and the listener's, which
 * ignoreListenerPause overrides.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER(AudioSource) {
  RT_FIELD(clip);
  RT_FIELD(volume);
  RT_FIELD(pitch);
  RT_FIELD(loop);
  RT_FIELD(playOnAwake);
  RT_FIELD(mute);
  RT_FIELD(ignoreListenerPause);
  RT_OP(Play);
  RT_OP(Stop);
  RT_OP(Pause);
  RT_OP(UnPause);
}

RT_REGISTER(AudioListener) {}

void AudioListener::SetPause(bool paused) { AudioSystem::Current().SetPaused(paused); }
bool AudioListener::IsPaused() { return AudioSystem::Current().IsPaused(); }
void AudioListener::SetVolume(float gain) { AudioSystem::Current().SetVolume(gain); }
float AudioListener::Volume() { return AudioSystem::Current().Volume(); }

void AudioSource::OnEnable() {
  AudioSystem::Current().Register(*this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // Stopping drops all voices, so a source that is enabled again does not resume where it was.
  Stop();
  AudioSystem::Current().Unregister(*this);
}

bool AudioSource::IsHeldByPause() const { return !ignoreListenerPause && AudioSystem::Current().IsPaused(); }

bool AudioSource::IsPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

bool AudioSource::IsAudible() const { return IsPlaying() && !mute && !IsHeldByPause(); }

void AudioSource::Begin(Voice& voice, bool oneShot) {
  if (paused_ || IsHeldByPause()) return;  // begins when released
  // BeginHeldVoices skips voices with this flag, so a voice is recorded once however often pauses
  // come and go.
  voice.sounding = true;
  AudioSystem::Current().RecordPlay(*this, *voice.clip, oneShot, volume * voice.scale);
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    LogWarning("AudioSource on " + gameObject().Path() + " cannot play: it is disabled or its object is inactive");
    return;
  }
  if (!clip) {
    LogWarning("AudioSource on " + gameObject().Path() + " has no clip to play");
    return;
  }
  // The voice takes the clip's data itself, so SetClip during playback affects only the next Play.
  main_ = Voice{clip.data, 0, 1, false};
  playing_ = true;
  // Lifting the pause also releases one-shots it held, not just the main voice.
  paused_ = false;
  BeginHeldVoices();
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& sound, float volumeScale) { PlayOneShot(sound.data, volumeScale); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> sound, float volumeScale) {
  if (!IsActiveAndEnabled()) {
    LogWarning("AudioSource on " + gameObject().Path() + " cannot play a one-shot: it is disabled or its object is inactive");
    return;
  }
  if (!sound) {
    LogWarning("AudioSource on " + gameObject().Path() + ": PlayOneShot without a clip");
    return;
  }
  // Added even while paused: Begin then returns early and the voice waits at position 0.
  oneShots_.push_back(Voice{std::move(sound), 0, volumeScale, false});
  Begin(oneShots_.back(), true);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> c) {
  clip.name = c ? c->name : std::string();
  clip.data = std::move(c);
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  main_ = Voice{};
  oneShots_.clear();
}

void AudioSource::Pause() {
  // With no voices the pause is not noted, so it cannot hold back a later PlayOneShot.
  if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  BeginHeldVoices();
}

void AudioSource::BeginHeldVoices() {
  if (playing_ && !main_.sounding) Begin(main_, false);
  for (Voice& v : oneShots_) {
    if (!v.sounding) Begin(v, true);
  }
}

void AudioSource::Advance(double seconds) {
  if (paused_ || IsHeldByPause()) return;
  // A negative pitch counts as 0, so voices stand still rather than run backwards.
  double step = seconds * std::max(pitch, 0.0f);
  if (playing_) {
    double length = main_.clip->LengthSeconds();
    main_.position += step;
    if (main_.position >= length) {
      // A 2 s clip at 1.9 s with a step of 0.25 s reaches 2.15 s and wraps to 0.15 s. The length
      // test keeps fmod from a zero divisor, so an empty clip ends even when looping.
      if (loop && length > 0) {
        main_.position = std::fmod(main_.position, length);
      } else {
        playing_ = false;
        main_ = Voice{};
      }
    }
  }
  for (Voice& v : oneShots_) v.position += step;
  std::erase_if(oneShots_, [](const Voice& v) { return v.position >= v.clip->LengthSeconds(); });
}

void AudioSource::VisitAudible(const std::function<void(const VoiceView&)>& visit, float listenerVolume) const {
  // Muted voices are not visited, but Advance still moves them, so unmuting picks them up further
  // on.
  if (!IsAudible()) return;
  if (playing_) visit(VoiceView{main_.clip.get(), this, main_.position, volume * listenerVolume, pitch, false});
  // The gains multiply: volume 0.5, scale 0.8 and listener volume 0.5 give 0.2.
  for (const Voice& v : oneShots_) visit(VoiceView{v.clip.get(), this, v.position, volume * v.scale * listenerVolume, pitch, true});
}

}  // namespace rt
