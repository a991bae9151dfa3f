// Clips: the bundled mp3 and WAV bytes decode to the right shape; anything that does not
// decode is refused with its name, never turned into noise.

#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// The same recording is loaded by path, decoded from raw bytes, and cut short to make damaged
// input, so replacing it also means changing the rate, channel count and frame count expected
// below.
const std::string kLine = std::string(WR_ASSETS_DIR) + "/audio/test_line.mp3";

// A file that cannot be opened comes back as an empty vector, with no error. The refusal test
// takes the first 4 and first 100 bytes of the result, so the asset must exist and be at least 100
// bytes long.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit PCM WAV file in memory; `patch` edits the header fields after it is built.
struct Wav {
  // These fields change only what the header says. The samples are written as 16-bit values
  // whatever `bits` and `format` hold, which is how the refusal test gets headers that announce
  // another encoding.
  uint16_t format = 1, channels = 2, bits = 16;
  uint32_t rate = 8000;
  std::vector<int16_t> samples;
  // UINT32_MAX means "state the true data size". Any other value goes into the data chunk's size
  // field alone: Bytes(100000) on 64 samples claims 100000 bytes while 128 follow.
  std::vector<uint8_t> Bytes(uint32_t claimedData = UINT32_MAX) const {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first; put32 builds on this by writing
    // its low half first.
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)); put16(uint16_t(v >> 16)); };
    // Byte by byte: GCC 12 at -O2 misreads a four-byte range insert as an overflow.
    auto tag = [&](const char* t) {
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
    };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data header make 36, and the LIST chunk adds 12. Six samples give 36 + 12 + 12 =
    // 60. A chunk added here must be added to this sum too.
    tag("RIFF"); put32(36 + 12 + dataBytes); tag("WAVE");
    tag("LIST"); put32(4); tag("INFO");  // a chunk readers must skip
    tag("fmt "); put32(16); put16(format); put16(channels); put32(rate);
    // Bytes per second, then bytes per frame. The defaults give 8000 * 2 * 16 / 8 = 32000 and 2 *
    // 16 / 8 = 4.
    put32(rate * channels * bits / 8); put16(uint16_t(channels * bits / 8)); put16(bits);
    tag("data"); put32(claimedData == UINT32_MAX ? dataBytes : claimedData);
    for (int16_t s : samples) put16(uint16_t(s));
    return b;
  }
};

TEST(AudioClip, TheBundledMp3DecodesToTheLineItWasMadeFrom) {
  auto clip = rt::LoadAudioClip(kLine);
  EXPECT_EQ(clip->name, "test_line");
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 1);
  // The spoken line is 19285 frames; the encoder's padding is trimmed (gapless decoding).
  EXPECT_NEAR(clip->LengthSeconds(), 19285.0 / 22050.0, 1e-3);
  // The peak is taken over absolute values, so a negative swing counts as much as a positive one.
  float peak = 0;
  for (float s : clip->samples) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.1f) << "speech, not silence";
  EXPECT_LE(peak, 1.0f);

  std::vector<uint8_t> bytes = ReadFile(kLine);
  auto fromMemory = rt::DecodeAudioClip("line", bytes);
  EXPECT_EQ(fromMemory->name, "line");
  // Exact float equality is intended: both routes must produce identical samples, not merely close
  // ones.
  EXPECT_EQ(fromMemory->samples, clip->samples) << "bytes in memory decode exactly as the file";
}

TEST(AudioClip, WavSamplesKeepTheirValuesAndChannelOrder) {
  Wav wav;
  // Interleaved left and right, so six values make three frames: (0, 16384), (-32768, 32767) and
  // (8192, -8192).
  wav.samples = {0, 16384, -32768, 32767, 8192, -8192};
  auto clip = rt::DecodeAudioClip("stereo", wav.Bytes());
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->FrameCount(), 3u);
  EXPECT_DOUBLE_EQ(clip->LengthSeconds(), 3.0 / 8000);
  // Samples are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just under 1.
  // These quotients are all exact in a float, so no tolerance is needed.
  EXPECT_EQ(clip->samples, (std::vector<float>{0, 0.5f, -1, 32767 / 32768.0f, 0.25f, -0.25f}));
}

TEST(AudioClip, BytesThatDoNotDecodeAreRefusedWithTheirName) {
  Wav good;
  good.samples.assign(64, 1000);
  Wav eightBit = good;
  eightBit.bits = 8;
  Wav floats = good;
  floats.format = 3;
  std::vector<uint8_t> mp3 = ReadFile(kLine);
  // A genuine opening followed by noise: a decoder that judged by the first bytes alone would
  // accept it. The fixed seed gives the same noise on every run.
  std::vector<uint8_t> headerThenNoise(mp3.begin(), mp3.begin() + 4);
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; ++i) headerThenNoise.push_back(uint8_t(rng()));
  std::string text = "this is a text file, not a sound";
  std::vector<uint8_t> riffOnly = good.Bytes();
  // Twelve bytes keep the RIFF tag, its size and WAVE, and drop every chunk after them.
  riffOnly.resize(12);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;  // part of the message, when it matters
  };
  std::vector<Case> cases = {
      {"empty", {}, "empty"},
      {"text", std::vector<uint8_t>(text.begin(), text.end()), "neither a WAV file nor MPEG audio"},
      {"truncated.wav", good.Bytes(100000), "truncated"},
      {"8bit.wav", eightBit.Bytes(), "only 16-bit PCM"},
      {"float.wav", floats.Bytes(), "not integer PCM"},
      {"riff-only.wav", riffOnly, "no 'fmt ' chunk"},
      {"header-noise.mp3", headerThenNoise, nullptr},
      {"half-frame.mp3", std::vector<uint8_t>(mp3.begin(), mp3.begin() + 100), nullptr},
  };
  for (const Case& c : cases) {
    try {
      rt::DecodeAudioClip(c.name, c.bytes);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.name << " decoded";
    } catch (const rt::AudioError& e) {
      std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // "starts with" check.
      EXPECT_EQ(what.rfind(c.name, 0), 0u) << "the error starts with the clip's name: " << what;
      if (c.says) {
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
      }
    }
  }

  // Random bytes of every size: a decoder that resynchronises on chance patterns would
  // come back with noise.
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 noise(seed);
    // Sizes run from 64 to 8255 bytes; the lower bound keeps the writes to the first two bytes in
    // range.
    std::vector<uint8_t> bytes(64 + noise() % 8192);
    for (auto& b : bytes) b = uint8_t(noise());
    if (seed % 2) bytes[0] = 0xFF, bytes[1] = 0xFB;  // half of them open with a frame sync
    EXPECT_THROW(rt::DecodeAudioClip("noise", bytes), rt::AudioError) << "seed " << seed;
  }
}

TEST(AudioClip, FileErrorsNameTheFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("wr_audio_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string fake = (dir / "engine.mp3").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // load below reads it.
  std::ofstream(fake) << "<html>404 not found</html>";
  const std::string missing = (dir / "missing.wav").string();

  for (const std::string& path : {fake, missing}) {
    try {
      rt::LoadAudioClip(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const rt::AudioError& e) {
      // Loading by path puts the whole path in front of the message, whereas decoding from memory
      // puts the given clip name there.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(rt::LoadAudioClipByName("no_such_clip"), rt::AudioError);
  fs::remove_all(dir);

  auto byName = rt::LoadAudioClipByName("test_line");
  EXPECT_EQ(byName->sampleRate, 22050);
  EXPECT_EQ(rt::LoadAudioClipByName("test_line"), byName) << "loaded once, then shared";
}

}  // namespace
