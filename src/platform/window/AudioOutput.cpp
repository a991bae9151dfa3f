/*
 * Opens an SDL playback device and feeds it by queueing samples, with no audio callback. Mix turns
 * elapsed seconds into a number of device frames, limits it to the free room that Queued reports,
 * sums the audible voices into one reused buffer and queues the result. The fraction of a frame
 * left over is kept between calls, so rounding does not add up to drift.
 */
#include "platform/window/AudioOutput.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace rt {

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& whyNot) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    whyNot = std::string("no sound device (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = 1024;
  std::unique_ptr<AudioOutput> made(new AudioOutput());
  // SDL converts to whatever the device really takes.
  made->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (made->device_ == 0) {
    whyNot = std::string("cannot open the sound device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // 0.1 s at 48000 frames of two channels makes 9600 floats.
  made->buffer_.resize(static_cast<size_t>(kMostQueued * kRate) * kChannels);
  // SDL opens devices paused; this starts playback.
  SDL_PauseAudioDevice(made->device_, 0);
  return made;
}

AudioOutput::~AudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double AudioOutput::Queued() const {
  // One second is 4 * 2 * 48000 = 384000 bytes, so 38400 queued bytes are 0.1 s.
  return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * kChannels * kRate);
}

void AudioOutput::Mix(const AudioSystem& audio, double seconds) {
  // Whole device frames, the fractions carried over, and no more than the queue has room for.
  const double wanted = seconds * kRate + carry_;
  size_t frames = static_cast<size_t>(std::max(0.0, wanted));
  // 801.6 wanted frames give 801 now and carry 0.6. This comes before the limit below, so frames
  // that do not fit are dropped, not carried over.
  carry_ = wanted - static_cast<double>(frames);
  const size_t room = static_cast<size_t>(std::max(0.0, (kMostQueued - Queued()) * kRate));
  frames = std::min({frames, room, buffer_.size() / kChannels});
  if (frames == 0) return;

  float* out = buffer_.data();
  std::fill(out, out + frames * kChannels, 0.0f);
  audio.ForEachAudibleVoice([out, frames](const VoiceView& voice) {
    const AudioClip& clip = *voice.clip;
    const size_t length = clip.FrameCount();
    if (length == 0 || clip.sampleRate <= 0) return;
    const size_t channels = static_cast<size_t>(clip.channels);
    // One-shots end at the clip's length even when their source loops.
    const bool wraps = voice.source && voice.source->loop && !voice.oneShot;
    // Clip frames per device frame.
    const double step = static_cast<double>(clip.sampleRate) * voice.pitch / kRate;
    const double start = voice.position * clip.sampleRate;
    for (size_t i = 0; i < frames; ++i) {
      size_t at = static_cast<size_t>(start + step * static_cast<double>(i));
      if (at >= length) {
        if (!wraps) break;
        at %= length;
      }
      const float left = clip.samples[at * channels];
      const float right = channels > 1 ? clip.samples[at * channels + 1] : left;
      out[i * kChannels] += voice.gain * left;
      out[i * kChannels + 1] += voice.gain * right;
    }
  });
  // Voices are summed at full gain and can together leave the -1..1 range.
  for (size_t i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  SDL_QueueAudio(device_, out, static_cast<uint32_t>(frames * kChannels * sizeof(float)));
}

}  // namespace rt
