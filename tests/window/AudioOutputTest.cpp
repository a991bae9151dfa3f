// The sound card through SDL's disk driver, which writes what it plays to a file: a playing
// tone comes out at its gain, and the global pause and a muted source are silent.

#include "platform/audio/AudioSource.h"
#include "platform/window/AudioOutput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Case { Playing, Paused, Muted };

// The loudest sample the device wrote while a 0.25 tone at volume 0.5 ran for 0.3 s in `c`.
float LoudestHeard(Case c) {
  const fs::path file = fs::temp_directory_path() / ("wr_sound_" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  float loudest = -1;
  {
    rt::Engine engine;
    rt::AudioSystem& audio = engine.Get<rt::AudioSystem>();
    auto* source = engine.CreateObject("Radio")->AddComponent<rt::AudioSource>();
    source->playOnAwake = false;
    source->loop = true;
    source->volume = 0.5f;
    source->mute = c == Case::Muted;
    source->SetClip(rt::MakeAudioClip("tone", 8000, 1, std::vector<float>(800, 0.25f)));
    source->Play();
    audio.SetPaused(c == Case::Paused);

    std::string whyNot;
    std::unique_ptr<rt::AudioOutput> output = rt::AudioOutput::Open(whyNot);
    if (!output) {
      ADD_FAILURE() << whyNot;
      return loudest;
    }
    for (int frame = 0; frame < 15; ++frame) {
      engine.Frame(0.02f);
      output->Mix(audio, 0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The device plays out what is queued before it closes.
    while (output->Queued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  for (float s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
  fs::remove(file);
  EXPECT_GT(samples.size(), 0u) << "the disk driver wrote nothing";
  loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  return loudest;
}

TEST(AudioOutput, WhatSoundsComesOutAndPauseAndMuteAreSilent) {
  EXPECT_FLOAT_EQ(LoudestHeard(Case::Playing), 0.125f);
  EXPECT_EQ(LoudestHeard(Case::Paused), 0.0f);
  EXPECT_EQ(LoudestHeard(Case::Muted), 0.0f);
}

}  // namespace
