#pragma once
// The two decoders behind the clip loaders. Each fills `clip` (rate, channels, samples) from
// a whole file in memory, or throws AudioError with a message that starts with `name`.

#include "platform/audio/AudioClip.h"

namespace rt::audio {

// True when the bytes start as a RIFF/WAVE file.
bool LooksLikeWav(std::span<const uint8_t> bytes);
// True when the bytes start with an MPEG audio frame (after an optional ID3v2 tag) that is
// followed by another well-formed frame, as in every real mp3 longer than one frame.
bool LooksLikeMpeg(std::span<const uint8_t> bytes);

void DecodeWav(const std::string& name, std::span<const uint8_t> bytes, AudioClip& clip);
void DecodeMpeg(const std::string& name, std::span<const uint8_t> bytes, AudioClip& clip);

}  // namespace rt::audio
