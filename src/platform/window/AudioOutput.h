#pragma once
// The sound card: after each frame, mixes what an engine's audio system sounds now (every
// audible voice: playing, not held by the global pause, not muted; see AudioSystem.h) into
// SDL's audio queue, as 48 kHz stereo float samples.
//
// Mix(audio, seconds) adds `seconds` of sound starting at each voice's position: clips are
// resampled to the device's rate (nearest sample, times the voice's pitch), mono is played on
// both channels, looped clips wrap and others end at their length; the sum is clipped to
// -1..1. The queue is kept short (kMostQueued) so the sound follows the game closely: a frame
// that would overfill it adds only what fits. The device is SDL's choice, so
// SDL_AUDIODRIVER is respected ("disk" writes the samples to SDL_DISKAUDIOFILE).
// The mixing buffer is made once; a frame allocates nothing. Main thread only.

#include "platform/audio/AudioSystem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class AudioOutput {
 public:
  static constexpr int kRate = 48000;              // device frames per second (Hz)
  static constexpr int kChannels = 2;              // stereo
  static constexpr double kMostQueued = 0.1;       // longest sound waiting in the queue (s)

  // An open, playing device, or null with `whyNot` saying why there is none.
  static std::unique_ptr<AudioOutput> Open(std::string& whyNot);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Adds `seconds` of what `audio` sounds now to the queue.
  void Mix(const AudioSystem& audio, double seconds);
  // Sound waiting in the queue (s).
  double Queued() const;

 private:
  AudioOutput() = default;
  uint32_t device_ = 0;
  std::vector<float> buffer_;  // interleaved stereo, kMostQueued long
  double carry_ = 0;           // fraction of a device frame left over from the last Mix
};

}  // namespace rt
