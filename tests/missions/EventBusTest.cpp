// The mission's event bus and spoken lines.

#include "platform/app/Application.h"
#include "platform/audio/AudioSystem.h"
#include "platform/shooter/HitEffect.h"
#include "platform/shooter/Projectile.h"
#include "platform/web/Web.h"
#include "support/LocalHttpServer.h"
#include "support/MissionScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using testsupport::MissionScene;

// A listener that notes every event it hears.
class Ear : public rt::Behaviour {
  RT_COMPONENT(Ear, rt::Behaviour)
 public:
  // One list shared by the listeners, so the order of its lines is the order of delivery. It
  // outlives a test, and BusScene therefore empties it.
  static std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
  }
  void ReceiveEvent(rt::GameObject* eventSource) {
    Heard().push_back(Name() + " heard " + (eventSource ? eventSource->name : "nothing"));
  }
};
// Events arrive as a message sent by name, so ReceiveEvent has to be registered under its name for
// an Ear to count as a receiver.
RT_REGISTER(Ear) { RT_MESSAGE(ReceiveEvent); }

struct BusScene : MissionScene {
  // The list is cleared last, after Build, so anything heard while the scene was set up is not
  // counted in a test.
  BusScene() {
    AddLevel();
    Build();
    Ear::Heard().clear();
  }
  // Registers the object whether or not it has an Ear; without one it is a listener that cannot
  // receive.
  rt::GameObject* Listener(const std::string& name, bool withEar = true) {
    rt::GameObject* o = engine.CreateObject(name);
    if (withEar) o->AddComponent<Ear>();
    manager->Register(o);
    return o;
  }
};

TEST(EventBusTest, CleanUpKeepsOrderAndFirstOccurrencesAndDropsDestroyedListeners) {
  BusScene s;
  rt::GameObject* a = s.Listener("A");
  rt::GameObject* b = s.Listener("B");
  rt::GameObject* c = s.Listener("C");
  // The listeners now stand as A, B, C, A. Nothing has run yet to tidy them, so the post that
  // follows has to skip the repeated A itself.
  s.manager->Register(a);
  rt::GameObject* early = s.engine.CreateObject("Early");
  s.manager->PostEvent(early);
  EXPECT_EQ(Ear::Heard(), (std::vector<std::string>{"A heard Early", "B heard Early", "C heard Early"}))
      << "a listener registered twice hears once, even before a frame has run";
  Ear::Heard().clear();
  s.engine.Destroy(b);
  // The destroyed object goes at the end of a frame, so the second frame is the first one that
  // starts with B gone and can drop it.
  s.Frames(1);
  s.Frames(1);
  // Of A, B, C, A only the first A and C are left. The test stops here if the size is wrong, since
  // the next lines index the list.
  ASSERT_EQ(s.manager->listeners.size(), 2u);
  EXPECT_EQ(s.manager->listeners[0].Get(), a);
  EXPECT_EQ(s.manager->listeners[1].Get(), c);

  rt::GameObject* gun = s.engine.CreateObject("Gun");
  s.manager->PostEvent(gun);
  EXPECT_EQ(Ear::Heard(), (std::vector<std::string>{"A heard Gun", "C heard Gun"})) << "in order, once each";
}

TEST(EventBusTest, AListenerWithoutReceiverIsLoggedAndTheOthersStillHear) {
  BusScene s;
  // Registered ahead of Gazelle, so the post must get past the failed delivery to reach her.
  s.Listener("Rock", false);
  s.Listener("Gazelle");
  s.manager->PostEvent(s.engine.CreateObject("Shot"));
  EXPECT_TRUE(s.log.Contains("SendMessage ReceiveEvent has no receiver on Rock"));
  EXPECT_EQ(Ear::Heard(), (std::vector<std::string>{"Gazelle heard Shot"}));
}

TEST(EventBusTest, FiredProjectilesAndShownHitsArePostedWithTheirObjects) {
  BusScene s;
  s.Listener("Gazelle");
  rt::GameObject* bullet = s.engine.CreateObject("Bullet");
  // Inactive before the projectile is added, so its first activation is the one made in
  // fireAndHit.
  bullet->SetActive(false);
  bullet->AddComponent<rt::Projectile>();
  rt::GameObject* rock = s.engine.CreateObject("Rock");
  auto* impacts = s.engine.CreateObject("Impacts")->AddComponent<rt::HitEffect>();
  auto fireAndHit = [&] {
    // A shot is posted on the change to active; switching the bullet off first makes every call a
    // new shot, even when the last one left it on.
    bullet->SetActive(false);
    bullet->SetActive(true);
    impacts->Show(*rock, {0, 1, 0}, {0, 0, -1});
  };

  fireAndHit();
  EXPECT_EQ(Ear::Heard(), (std::vector<std::string>{"Gazelle heard Bullet", "Gazelle heard Rock"}))
      << "a shot is posted with the projectile when it becomes active, a hit with the struck object";

  // The controller hears the shooter only while it is enabled, and once after coming back.
  Ear::Heard().clear();
  s.manager->SetEnabled(false);
  fireAndHit();
  EXPECT_EQ(Ear::Heard(), std::vector<std::string>{}) << "nothing is posted while the controller is disabled";
  s.manager->SetEnabled(true);
  // If coming back had added a second subscription beside an old one, this would give four lines
  // instead of two.
  fireAndHit();
  EXPECT_EQ(Ear::Heard(), (std::vector<std::string>{"Gazelle heard Bullet", "Gazelle heard Rock"}));
}

TEST(EventBusTest, SpokenLineAddressKeepsItsFormAndEscapesTheText) {
  BusScene s;
  rt::Application::CurrentSettings().Set("tts.baseUrl", "http://speech.test");
  EXPECT_EQ(game::GameManager::TextToSpeechAddress("Hello"),
            "http://speech.test/translate_tts?ie=UTF-8&total=1&idx=0&textlen=32&client=tw-ob&q=Hello&tl=En-au");
  // Left as they are, the & would end the q parameter and the # would cut off the rest of the
  // address, the language included.
  EXPECT_EQ(game::GameManager::TextToSpeechAddress("Run & hide #now?"),
            "http://speech.test/translate_tts?ie=UTF-8&total=1&idx=0&textlen=32&client=tw-ob&q=Run%20%26%20hide%20%23now%3F"
            "&tl=En-au");
}

// Read in binary mode so that the bytes reach the server unchanged. A file that cannot be opened
// gives an empty string.
std::string BundledClip() {
  std::ifstream in(std::string(WR_ASSETS_DIR) + "/audio/test_line.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs frames until `done` holds, sleeping a little so the local server can answer.
template <class F>
void RunUntil(MissionScene& s, F done) {
  // Frames pass in simulated time but the server answers in real time; 400 rounds of 5 ms wait at
  // least 2 s. On running out it returns silently and leaves the verdict to the caller's
  // expectations.
  for (int i = 0; i < 400 && !done(); ++i) {
    s.Frames(1);
    usleep(5000);
  }
}

TEST(EventBusTest, SpokenLineIsDownloadedDecodedAndPlayedThroughTheMainSource) {
  testsupport::LocalHttpServer server;
  const std::string path = "/translate_tts?ie=UTF-8&total=1&idx=0&textlen=32&client=tw-ob&q=";
  // "Missing" gets no route and so ends in a 404, while "Broken" is answered with status 200 and
  // fails only at decoding. The routes include the query and must match the address the manager
  // builds.
  server.Route(path + "Hello&tl=En-au", {200, BundledClip(), 0});
  server.Route(path + "Broken&tl=En-au", {200, "this is not audio", 0});

  struct Case {
    const char* text;
    bool plays;
    const char* logged;
  };
  for (const Case& c : {Case{"Hello", true, ""}, Case{"Missing", false, "HTTP status 404"},
                        Case{"Broken", false, "not played"}}) {
    // A new scene for each case keeps one case's plays and log lines from satisfying the next; the
    // server is shared.
    MissionScene s;
    // Stored before Build, which reads it: without the value 1 the whole audio output is paused.
    rt::PlayerPrefs::SetInt("SoundsOn", 1);
    s.controllerObject->AddComponent<rt::AudioSource>();
    s.AddLevel();
    s.Build();
    rt::Application::CurrentSettings().Set("tts.baseUrl", server.Url(""));
    s.Frames(1);
    s.manager->PlayTextToSpeech(c.text);
    auto& audio = s.engine.Get<rt::AudioSystem>();
    RunUntil(s, [&] { return !s.manager->IsSequenceRunning("PlayTheAudio"); });
    s.Frames(1);
    EXPECT_EQ(audio.CountPlays("tts:" + std::string(c.text)), c.plays ? 1u : 0u) << c.text;
    // An empty string means that the case expects no particular log line.
    if (*c.logged) {
      EXPECT_TRUE(s.log.Contains(c.logged)) << c.text;
    }
  }
}

TEST(EventBusTest, NoInternetWritesItsLineAndPlaysNothing) {
  BusScene s;
  rt::Application::CurrentSettings().Set("app.internetReachable", "false");
  s.manager->PlayTextToSpeech("Hello");
  EXPECT_EQ(s.log.Count("Error. Check internet connection!"), 1u);
  // Checked without running a frame: the download sequence must not even have been started.
  EXPECT_FALSE(s.manager->IsSequenceRunning("PlayTheAudio"));
}

}  // namespace
