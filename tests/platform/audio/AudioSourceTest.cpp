// Sources playing over frames: what the null output records, how playback time runs, and
// the global pause that silences everything.

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace {

// Playback positions below are multiples of this step, so changing it shifts the expected times
// and the frame on which clips end.
constexpr float kFrame = 0.1f;  // s

// A mono clip of constant level whose length is exact: at 1000 frames per second, 0.25 s is 250
// frames. The tests look at its name and length, not its sound.
std::shared_ptr<const rt::AudioClip> Tone(const std::string& name, double seconds) {
  constexpr int kRate = 1000;
  return rt::MakeAudioClip(name, kRate, 1, std::vector<float>(size_t(seconds * kRate), 0.25f));
}

class Sources : public testing::Test {
 protected:
  // The engine must be declared before `audio`, whose initializer asks it for the system. Each
  // test gets a fresh fixture, so recorded plays start from none.
  rt::Engine engine;
  rt::AudioSystem& audio = engine.Get<rt::AudioSystem>();

  rt::AudioSource* MakeSource(const std::string& name, std::shared_ptr<const rt::AudioClip> clip, bool loop = false) {
    auto* s = engine.CreateObject(name)->AddComponent<rt::AudioSource>();
    // Switched off so that a play is recorded only when a test asks for one; the awake test builds
    // its source by hand instead.
    s->playOnAwake = false;
    s->loop = loop;
    s->SetClip(std::move(clip));
    return s;
  }
};

TEST_F(Sources, PlaysAreRecordedAndRunInUnscaledTime) {
  rt::AudioSource* radio = MakeSource("Radio", Tone("song", 0.5));
  rt::LogCapture log;
  engine.RunFrames(2, kFrame);
  radio->Play();
  ASSERT_EQ(audio.Plays().size(), 1u);
  const rt::PlayRecord& play = audio.Plays()[0];
  EXPECT_EQ(play.clip, "song");
  EXPECT_EQ(play.source.Get(), &radio->gameObject());
  EXPECT_EQ(play.frame, 2);
  EXPECT_NEAR(play.time, 0.2, 1e-6);
  EXPECT_FALSE(play.oneShot);
  EXPECT_EQ(log.Lines("audio"), std::vector<std::string>{"play song on Radio"});

  engine.SetTimeScale(0);
  // The play position reaches 0.2 s here, 0.4 s after the next pair of frames, and the full 0.5 s
  // after the single frame that follows.
  engine.RunFrames(2, kFrame);
  EXPECT_NEAR(radio->Time(), 0.2, 1e-6) << "sound runs in real time even when the game is frozen";
  engine.RunFrames(2, kFrame);
  EXPECT_TRUE(radio->IsPlaying()) << "0.4 s into a 0.5 s clip";
  engine.Frame(kFrame);
  EXPECT_FALSE(radio->IsPlaying()) << "a clip that is not looped ends after its length";
  engine.SetTimeScale(1);

  radio->loop = true;
  radio->Play();
  // Seven frames are 0.7 s, one whole pass of the 0.5 s clip plus 0.2 s.
  engine.RunFrames(7, kFrame);
  EXPECT_TRUE(radio->IsPlaying());
  EXPECT_NEAR(radio->Time(), 0.2, 1e-6) << "a looped clip wraps";

  auto shot = Tone("shot", 0.25);
  radio->volume = 0.8f;
  radio->PlayOneShot(shot, 0.5f);
  EXPECT_EQ(audio.CountPlays("shot"), 1u);
  EXPECT_TRUE(audio.Plays().back().oneShot);
  EXPECT_FLOAT_EQ(audio.Plays().back().volume, 0.4f) << "source volume times the one-shot's scale";
  EXPECT_EQ(audio.AudibleVoiceCount(), 2u) << "the one-shot plays over the clip";
  // 0.3 s outlasts the 0.25 s shot, while the looped clip has no end to reach.
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(radio->OneShotCount(), 0);
  EXPECT_TRUE(radio->IsPlaying()) << "the one-shot's end leaves the clip playing";

  radio->mute = true;
  radio->Play();
  // Muting does not keep a play out of the record; it is entered with its muted flag set.
  EXPECT_TRUE(audio.Plays().back().muted);
  EXPECT_TRUE(radio->IsPlaying());
  EXPECT_FALSE(radio->IsAudible()) << "a muted source plays in silence";

  radio->gameObject().SetActive(false);
  EXPECT_FALSE(radio->IsPlaying()) << "deactivation stops the source";
  // Cleared so that the exact comparison below sees only what this refused Play logs.
  log.Clear();
  radio->Play();
  EXPECT_EQ(log.Lines("warning"), std::vector<std::string>{"AudioSource on Radio cannot play: it is disabled or its object is inactive"});
}

TEST_F(Sources, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
  rt::GameObject* o = engine.CreateObject("Horn");
  // The object is inactive while the source is added and given its clip, so activation is the
  // first moment the clip can start. No frame is run before the checks: playback must begin within
  // SetActive itself.
  o->SetActive(false);
  auto* horn = o->AddComponent<rt::AudioSource>();
  horn->SetClip(Tone("horn", 1));
  EXPECT_EQ(audio.Plays().size(), 0u);
  o->SetActive(true);
  EXPECT_TRUE(horn->IsPlaying());
  EXPECT_EQ(audio.CountPlays("horn"), 1u);
}

TEST_F(Sources, TheGlobalPauseSilencesEverySourceUntilItEnds) {
  rt::AudioSource* music = MakeSource("Music", Tone("theme", 10), true);
  rt::AudioSource* gun = MakeSource("Gun", Tone("shot", 1));
  rt::AudioSource* ui = MakeSource("PauseMenu", Tone("click", 1));
  ui->ignoreListenerPause = true;
  rt::AudioSource* later = MakeSource("Bird", Tone("chirp", 1));
  music->Play();
  // The theme and this one-shot are already sounding when the pause begins; the shot and the chirp
  // are requested during it. Both kinds must survive, but only the second kind is recorded later.
  gun->PlayOneShot(Tone("reload", 1));
  engine.RunFrames(2, kFrame);
  // Emptying the record lets the indices below count only plays from the pause onwards.
  audio.ClearPlays();

  rt::AudioListener::SetPause(true);
  EXPECT_TRUE(rt::AudioListener::IsPaused());
  EXPECT_EQ(audio.AudibleVoiceCount(), 0u) << "nothing sounds during the pause";
  gun->PlayOneShot(Tone("shot", 1));
  later->Play();
  ui->Play();
  // Half a second passes, so the 1 s click is still sounding when the voices are counted, and
  // again after the pause.
  engine.RunFrames(5, kFrame);
  EXPECT_TRUE(music->IsPlaying() && gun->IsPlaying() && later->IsPlaying()) << "held, not stopped";
  EXPECT_NEAR(music->Time(), 0.2, 1e-6) << "a held clip keeps its place";
  size_t audible = 0;
  audio.ForEachAudibleVoice([&](const rt::VoiceView& v) {
    ++audible;
    EXPECT_EQ(v.source, ui) << "only a source that ignores the pause is heard";
  });
  EXPECT_EQ(audible, 1u);
  ASSERT_EQ(audio.Plays().size(), 1u) << "sounds asked for during the pause are not recorded as heard";
  EXPECT_EQ(audio.Plays()[0].clip, "click");

  const int64_t resumeFrame = engine.FrameCount();
  // The held sounds start inside this call, with no frame run in between, which is why their
  // record carries the frame count read just before.
  rt::AudioListener::SetPause(false);
  ASSERT_EQ(audio.Plays().size(), 3u) << "held sounds begin when the pause ends";
  EXPECT_EQ(audio.Plays()[1].clip, "shot");
  EXPECT_EQ(audio.Plays()[2].clip, "chirp");
  EXPECT_EQ(audio.Plays()[2].frame, resumeFrame);
  // The gun contributes two voices, reload and shot, because one-shots on a source overlap and do
  // not replace each other.
  EXPECT_EQ(audio.AudibleVoiceCount(), 5u) << "theme, reload, shot, click, chirp";
  engine.Frame(kFrame);
  // The 0.2 s played before the pause plus one frame; the five paused frames add nothing.
  EXPECT_NEAR(music->Time(), 0.3, 1e-6);
}

}  // namespace
