// A small RIFF/WAVE reader: 16-bit integer PCM only, any channel count, chunks in any order.

#include "platform/audio/internal/Decoders.h"

#include <cstring>

namespace rt::audio {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the pointer's alignment matters:
// bytes 0x34 0x12 give 0x1234.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

[[noreturn]] void FailWav(const std::string& name, const std::string& what) {
  throw AudioError(name + ": " + what);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

bool LooksLikeWav(std::span<const uint8_t> bytes) {
  // The length test comes first so that both comparisons stay inside the buffer. The size field at
  // bytes 4 to 7 is not compared with the real length.
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Walks the chunks once to locate 'fmt ' and 'data', checks the format, then converts. The clip is
// written only after the last check, so a refused file leaves it unchanged. If a chunk id repeats,
// the last one counts.
void DecodeWav(const std::string& name, std::span<const uint8_t> bytes, AudioClip& clip) {
  if (!LooksLikeWav(bytes)) FailWav(name, "not a RIFF/WAVE file");
  const uint8_t* fmt = nullptr;
  size_t fmtSize = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  // Chunks: 4-byte id, 4-byte little-endian size, body, a pad byte after odd sizes.
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    size_t size = Le32(chunk + 4);
    size_t body = at + 8;
    // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap, whereas
    // body + size could where size_t has 32 bits.
    if (size > bytes.size() - body) {
      FailWav(name, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' claims " + std::to_string(size) +
                     " bytes but only " + std::to_string(bytes.size() - body) + " follow (truncated file)");
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      fmt = chunk + 8;
      fmtSize = size;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataSize = size;
    }
    // A 5-byte chunk at offset 12 has its body at 20, so the next header is at 20 + 5 + 1 = 26. If
    // the final pad byte is absent, the offset lands past the end and the loop stops.
    at = body + size + (size & 1);
  }
  if (!fmt) FailWav(name, "no 'fmt ' chunk");
  // The fields read below reach byte 15, the second byte of the bit depth.
  if (fmtSize < 16) FailWav(name, "'fmt ' chunk is " + std::to_string(fmtSize) + " bytes, expected at least 16");
  if (!data) FailWav(name, "no 'data' chunk");

  uint16_t format = Le16(fmt);
  uint16_t channels = Le16(fmt + 2);
  uint32_t rate = Le32(fmt + 4);
  uint16_t blockAlign = Le16(fmt + 12);
  uint16_t bits = Le16(fmt + 14);
  // The extensible header carries the real format in the first two bytes of its GUID.
  if (format == kFormatExtensible && fmtSize >= 26) format = Le16(fmt + 24);
  if (format != kFormatPcm) FailWav(name, "sample format " + std::to_string(format) + " is not integer PCM");
  if (bits != 16) FailWav(name, std::to_string(bits) + "-bit samples; only 16-bit PCM is read");
  if (channels == 0) FailWav(name, "zero channels");
  if (rate == 0 || rate > 768000) FailWav(name, "sample rate " + std::to_string(rate) + " Hz is out of range");
  // With channels known to be nonzero, this also keeps the division below from dividing by zero.
  // Stereo needs a block of 4 bytes.
  if (blockAlign != channels * 2) {
    FailWav(name, "block size " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
                   " channels of 16 bits");
  }

  // A trailing partial frame (a cut-off write) is dropped.
  size_t frames = dataSize / blockAlign;
  clip.sampleRate = static_cast<int>(rate);
  clip.channels = channels;
  clip.samples.resize(frames * channels);
  for (size_t i = 0; i < clip.samples.size(); ++i) {
    // The signed cast restores negative samples: 0x8000 becomes -32768 and then -1.0, while 0x7FFF
    // ends just below 1.0.
    auto s = static_cast<int16_t>(Le16(data + 2 * i));
    clip.samples[i] = static_cast<float>(s) / 32768.0f;
  }
}

}  // namespace rt::audio
