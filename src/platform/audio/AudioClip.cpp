/*
 * Turns files, byte buffers or ready samples into shared clips. LoadAudioClipByName finds a file
 * and calls LoadAudioClip, which reads it whole and passes the bytes to DecodeAudioClip, where the
 * content picks the decoder. On the way back the clip is renamed from path to file stem to
 * requested name. Only the by-name route uses the cache, which is shared by the whole process and
 * keeps its clips until the program ends.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/internal/Decoders.h"

#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace rt {

namespace {

std::string AssetsRoot() {
  const char* env = std::getenv("WR_ASSETS_DIR");
  // A variable that is set but empty counts as unset and gives the folder fixed at build time.
  return env && *env ? env : WR_ASSETS_DIR;
}

std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<const AudioClip> DecodeAudioClip(std::string name, std::span<const uint8_t> bytes) {
  auto clip = std::make_shared<AudioClip>();
  if (bytes.empty()) throw AudioError(name + ": empty file, no audio");
  if (audio::LooksLikeWav(bytes)) audio::DecodeWav(name, bytes, *clip);
  else if (audio::LooksLikeMpeg(bytes)) audio::DecodeMpeg(name, bytes, *clip);
  else throw AudioError(name + ": neither a WAV file nor MPEG audio");
  clip->name = std::move(name);
  return clip;
}

std::shared_ptr<const AudioClip> LoadAudioClip(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioError(path + ": cannot open audio clip (" + std::strerror(errno) + ")");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw AudioError(path + ": cannot read audio clip");
  // Errors name the file by its path; the clip is known by its stem.
  auto clip = std::const_pointer_cast<AudioClip>(DecodeAudioClip(path, bytes));
  // Writing through the cast pointer is legal because DecodeAudioClip creates the object as a
  // non-const AudioClip, and nobody else holds it yet.
  clip->name = std::filesystem::path(path).stem().string();
  return clip;
}

std::shared_ptr<const AudioClip> LoadAudioClipByName(std::string_view name) {
  auto& cache = Cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  namespace fs = std::filesystem;
  const fs::path root = AssetsRoot();
  std::error_code error;
  fs::path found;
  if (fs::path direct = root / name; fs::is_regular_file(direct, error)) {
    found = direct;
  } else {
    for (const char* extension : {".mp3", ".wav"}) {
      fs::path candidate = root / "audio" / (std::string(name) + extension);
      if (fs::is_regular_file(candidate, error)) {
        found = candidate;
        break;
      }
    }
  }
  if (found.empty()) {
    throw AudioError("audio clip '" + std::string(name) + "': no file " + (root / name).string() + " nor " +
                     (root / "audio" / std::string(name)).string() + ".mp3/.wav");
  }
  auto clip = std::const_pointer_cast<AudioClip>(LoadAudioClip(found.string()));
  clip->name = std::string(name);
  // Reached only after a successful load, so a name that failed is searched for again next time.
  // The key is the name as asked: "shot" and "audio/shot.mp3" make two entries, each with its own
  // decoded clip.
  cache.emplace(std::string(name), clip);
  return clip;
}

std::shared_ptr<const AudioClip> MakeAudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  if (sampleRate <= 0) throw AudioError(name + ": sample rate must be positive, not " + std::to_string(sampleRate));
  if (channels <= 0) throw AudioError(name + ": channel count must be positive, not " + std::to_string(channels));
  // Five samples in 2 channels leave half a frame and are refused, while zero samples pass as an
  // empty clip. The channel check above must come first, or this could divide by zero.
  if (samples.size() % size_t(channels) != 0) {
    throw AudioError(name + ": " + std::to_string(samples.size()) + " samples are not whole frames of " +
                     std::to_string(channels) + " channels");
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = sampleRate;
  clip->channels = channels;
  clip->samples = std::move(samples);
  return clip;
}

}  // namespace rt
