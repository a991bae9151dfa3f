// MPEG audio (mp3) through mpg123, fed from memory. mpg123 resynchronises past junk by
// design, which would turn any file into a few frames of noise; so the bytes are first
// checked to start like a real stream, and any decoder error refuses the whole file.

#include "platform/audio/internal/Decoders.h"

#include <mpg123.h>

#include <cstring>

namespace rt::audio {

namespace {

[[noreturn]] void FailMpeg(const std::string& name, const std::string& what) { throw AudioError(name + ": " + what); }

struct FrameHeader {
  int version = 0;     // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  int layer = 0;       // 1, 2 or 3
  int rateIndex = 0;
  size_t length = 0;   // bytes of the whole frame, header included
};

// Parses a frame header at `p` (4 bytes); false when it is not one. Free-format streams
// (no bitrate in the header) are not recognised.
bool ParseHeader(const uint8_t* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int version = (p[1] >> 3) & 3;
  int layerBits = (p[1] >> 1) & 3;
  int bitrateIndex = p[2] >> 4;
  int rateIndex = (p[2] >> 2) & 3;
  int padding = (p[2] >> 1) & 1;
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
  int layer = 4 - layerBits;
  static constexpr int kBitrates[2][3][15] = {  // kbit/s: [MPEG-1, MPEG-2/2.5][layer - 1][index]
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[3] = {44100, 48000, 32000};
  int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  long bitrate = kBitrates[version == 3 ? 0 : 1][layer - 1][bitrateIndex] * 1000L;
  if (layer == 1) h.length = size_t((12 * bitrate / rate + padding) * 4);
  else if (layer == 3 && version != 3) h.length = size_t(72 * bitrate / rate + padding);
  else h.length = size_t(144 * bitrate / rate + padding);
  h.version = version;
  h.layer = layer;
  h.rateIndex = rateIndex;
  return h.length >= 4;
}

// Where the audio starts: past an ID3v2 tag, if there is one.
size_t AudioStart(std::span<const uint8_t> b) {
  if (b.size() >= 10 && std::memcmp(b.data(), "ID3", 3) == 0) {
    size_t size = (size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) | size_t(b[9] & 0x7F);
    bool footer = (b[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
  }
  return 0;
}

struct HandleCloser {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

}  // namespace

bool LooksLikeMpeg(std::span<const uint8_t> bytes) {
  size_t at = AudioStart(bytes);
  FrameHeader first;
  if (at + 4 > bytes.size() || !ParseHeader(bytes.data() + at, first)) return false;
  size_t next = at + first.length;
  if (next + 4 > bytes.size()) return next <= bytes.size();  // a single whole frame
  FrameHeader second;
  if (std::memcmp(bytes.data() + next, "TAG", 3) == 0) return true;  // ID3v1 tag after one frame
  return ParseHeader(bytes.data() + next, second) && second.version == first.version && second.layer == first.layer &&
         second.rateIndex == first.rateIndex;
}

void DecodeMpeg(const std::string& name, std::span<const uint8_t> bytes, AudioClip& clip) {
  if (!LooksLikeMpeg(bytes)) FailMpeg(name, "not an MPEG audio stream (no valid frame header at its start)");
#if MPG123_API_VERSION < 46
  static const bool initialised = (mpg123_init(), true);
  (void)initialised;
#endif
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &error));
  if (!handle) FailMpeg(name, std::string("cannot start the MPEG decoder: ") + mpg123_plain_strerror(error));
  mpg123_handle* mh = handle.get();
  // Quiet (errors come back to us), native rate and channel count, 16-bit output.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) FailMpeg(name, std::string("cannot open the MPEG feed: ") + mpg123_strerror(mh));
  if (mpg123_feed(mh, bytes.data(), bytes.size()) != MPG123_OK) {
    FailMpeg(name, std::string("cannot feed the MPEG decoder: ") + mpg123_strerror(mh));
  }

  long rate = 0;
  int channels = 0;
  std::vector<int16_t> pcm(16384);
  for (;;) {
    size_t done = 0;
    int result = mpg123_read(mh, reinterpret_cast<unsigned char*>(pcm.data()), pcm.size() * sizeof(int16_t), &done);
    if (result == MPG123_NEW_FORMAT) {
      long newRate = 0;
      int newChannels = 0, encoding = 0;
      mpg123_getformat(mh, &newRate, &newChannels, &encoding);
      if (channels != 0 && (newRate != rate || newChannels != channels)) {
        FailMpeg(name, "the stream changes its format midway (" + std::to_string(rate) + " Hz x" + std::to_string(channels) +
                       " to " + std::to_string(newRate) + " Hz x" + std::to_string(newChannels) + ")");
      }
      rate = newRate;
      channels = newChannels;
    }
    for (size_t i = 0; i < done / sizeof(int16_t); ++i) clip.samples.push_back(static_cast<float>(pcm[i]) / 32768.0f);
    if (result == MPG123_NEED_MORE || result == MPG123_DONE) break;  // everything fed is decoded
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) FailMpeg(name, std::string("MPEG decoding failed: ") + mpg123_strerror(mh));
  }
  if (channels <= 0 || rate <= 0 || clip.samples.empty()) FailMpeg(name, "no MPEG audio frame could be decoded");
  clip.sampleRate = static_cast<int>(rate);
  clip.channels = channels;
  clip.samples.resize(clip.samples.size() - clip.samples.size() % size_t(channels));
}

}  // namespace rt::audio
