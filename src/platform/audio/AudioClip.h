#pragma once
// Audio clips: decoded sound, shared and immutable once loaded.
//
// A clip holds interleaved float samples (-1..1) at its own sample rate. Clips come from
// WAV files (16-bit PCM) or MPEG audio files (mp3), recognised by their content, not by
// their name, or from the same bytes in memory.
//
// Errors: every loader throws AudioError, whose message names the file (or the name given
// for bytes in memory) and says what is wrong with it. Bytes that do not decode never give a
// clip: a load either yields the whole decoded sound or throws.
// Loaded clips are cached by name in LoadAudioClipByName only. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AudioClip {
  static constexpr std::string_view kAssetKind = "AudioClip";
  std::string name;
  int sampleRate = 0;          // frames per second (Hz)
  int channels = 0;            // 1 mono, 2 stereo, ...
  std::vector<float> samples;  // interleaved by channel, -1..1

  size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double LengthSeconds() const { return sampleRate > 0 ? double(FrameCount()) / sampleRate : 0.0; }
};

// Loads a clip from a file; its name is the file's stem ("assets/audio/shot.mp3" -> "shot").
std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path);
// Decodes a clip from a file's bytes in memory; `name` names it, and its errors.
std::shared_ptr<const AudioClip> DecodeAudioClip(std::string name, std::span<const uint8_t> bytes);
// The clip called `name`: a path relative to the assets folder ("audio/shot.mp3"), or a
// name looked up in <assets>/audio with the extensions .mp3, .wav (in that order). Loaded
// once and shared afterwards. <assets> is $WR_ASSETS_DIR or the build's assets folder.
std::shared_ptr<const AudioClip> LoadAudioClipByName(std::string_view name);
// A clip from samples made in code (tones, silence); refuses a rate or channel count of 0
// and a sample count that is not whole frames.
std::shared_ptr<const AudioClip> MakeAudioClip(std::string name, int sampleRate, int channels,
                                               std::vector<float> samples);

}  // namespace rt
