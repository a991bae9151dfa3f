/*
 * Keeps a list of references to the registered sources and drives them. Each frame the list is
 * pruned of destroyed sources and the rest are advanced; when the global pause lifts, they are
 * told to begin the voices that were waiting. RecordPlay turns a voice's start into a stored
 * record and a log event, while the audible-voice queries walk the same source list.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace rt {

AudioSystem& AudioSystem::Current() { return Engine::Current().Get<AudioSystem>(); }

template <class Fn>
void AudioSystem::ForEachSource(Fn&& fn) const {
  // Index loop: a source may register another while being visited.
  for (size_t i = 0; i < sources_.size(); ++i) {
    if (AudioSource* s = sources_[i].Get()) fn(*s);
  }
}

void AudioSystem::Register(AudioSource& source) {
  for (const auto& s : sources_) {
    if (s.Get() == &source) return;
  }
  sources_.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  // The sweep also drops references whose source is already gone, so they do not pile up between
  // frames.
  std::erase_if(sources_, [&](const Ref<AudioSource>& s) { return s.Get() == &source || !s; });
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  LogEvent("audio", paused ? "pause" : "resume");
  // The flag is already cleared here, so a source that asks IsPaused() while its held voices begin
  // sees the pause as over.
  if (!paused) ForEachSource([](AudioSource& s) { s.BeginHeldVoices(); });
}

void AudioSystem::BeginFrame(float unscaledDeltaTime) {
  // Pruning happens before the visit, because erasing during the index loop would shift entries
  // and skip sources.
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
  ForEachSource([&](AudioSource& s) { s.Advance(unscaledDeltaTime); });
}

void AudioSystem::RecordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot, float gain) {
  PlayRecord r;
  r.clip = clip.name;
  r.source = &source.gameObject();
  r.sourcePath = source.gameObject().Path();
  r.frame = engine_.FrameCount();
  r.time = engine_.Time();
  r.oneShot = oneShot;
  r.loop = !oneShot && source.loop;
  // The gain arrives without the listener volume: 0.5 at listener volume 0.5 is stored as 0.25,
  // and later volume changes do not alter it.
  r.volume = gain * volume_;
  r.muted = source.mute;
  LogEvent("audio", std::string(oneShot ? "one-shot " : "play ") + r.clip + " on " + r.sourcePath +
                        (r.loop ? " (loop)" : "") + (r.muted ? " (muted)" : ""));
  plays_.push_back(std::move(r));
}

size_t AudioSystem::CountPlays(std::string_view clipName) const {
  return static_cast<size_t>(std::count_if(plays_.begin(), plays_.end(), [&](const PlayRecord& r) { return r.clip == clipName; }));
}

void AudioSystem::ForEachAudibleVoice(const std::function<void(const VoiceView&)>& visit) const {
  ForEachSource([&](const AudioSource& s) { s.VisitAudible(visit, volume_); });
}

size_t AudioSystem::AudibleVoiceCount() const {
  size_t n = 0;
  ForEachAudibleVoice([&](const VoiceView&) { ++n; });
  return n;
}

}  // namespace rt
