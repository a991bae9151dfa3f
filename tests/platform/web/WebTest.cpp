// Downloads finish over frames, on the main thread, with their status and bytes.

#include "platform/web/Web.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

// Runs frames until the request is done or about `seconds` of wall time pass.
void RunUntilDone(rt::Engine& engine, const rt::WebRequest& request, float seconds = 5) {
  for (int i = 0; i < static_cast<int>(seconds * 200) && !request.IsDone(); ++i) {
    engine.Frame(0.02f);
    usleep(5000);
  }
}

uint16_t ClosedPort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(s);
  return ntohs(addr.sin_port);
}

TEST(WebTest, ResponsesCarryStatusAndBytesAndFailuresCarryAnError) {
  testsupport::LocalHttpServer server;
  server.Route("/clip.mp3", {200, "ID3bytes", 0});
  server.Route("/slow", {200, "late", 3000});
  rt::Engine engine;
  engine.Get<rt::WebSystem>().Settings().timeoutSeconds = 0.5f;

  struct Case {
    std::string url;
    long status;
    std::string body;
    bool succeeded;
    bool hasError;
  };
  const Case cases[] = {
      {server.Url("/clip.mp3"), 200, "ID3bytes", true, false},
      {server.Url("/nothing"), 404, "not found", false, false},
      {server.Url("/slow"), 0, "", false, true},
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", 0, "", false, true},
      {"file:///etc/hostname", 0, "", false, true},
  };
  for (const Case& c : cases) {
    auto request = rt::Web::Get(c.url);
    EXPECT_FALSE(request->IsDone()) << c.url << " should not finish inside the call";
    RunUntilDone(engine, *request);
    ASSERT_TRUE(request->IsDone()) << c.url;
    const rt::WebResponse& r = request->Response();
    EXPECT_EQ(r.status, c.status) << c.url;
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.body) << c.url;
    EXPECT_EQ(r.Succeeded(), c.succeeded) << c.url;
    EXPECT_EQ(!r.error.empty(), c.hasError) << c.url << ": " << r.error;
  }
}

TEST(WebTest, ARepeatableRunHandsEachDownloadOverAFixedNumberOfFramesAfterItsRequest) {
  testsupport::LocalHttpServer server;
  server.Route("/fast", {200, "quick", 0});
  server.Route("/slow", {200, "late", 300});
  rt::Engine engine;
  engine.Get<rt::WebSystem>().Settings().deliverAfterFrames = 4;
  engine.Frame(0.02f);

  // Asked for in the same frame: the fast one (done long before) waits, the slow one (300 ms
  // of server delay, far more than four frames without sleeping) holds the due frame.
  auto fast = rt::Web::Get(server.Url("/fast"));
  auto slow = rt::Web::Get(server.Url("/slow"));
  auto refused = rt::Web::Get("file:///etc/hostname");
  for (int frame = 1; frame <= 4; ++frame) {
    if (frame == 2) usleep(100000);  // time enough for the fast one to finish
    engine.Frame(0.02f);
    const bool due = frame == 4;
    EXPECT_EQ(fast->IsDone(), due) << "frame " << frame;
    EXPECT_EQ(slow->IsDone(), due) << "frame " << frame;
    EXPECT_EQ(refused->IsDone(), due) << "frame " << frame;
  }
  EXPECT_EQ(std::string(fast->Response().bytes.begin(), fast->Response().bytes.end()), "quick");
  EXPECT_EQ(std::string(slow->Response().bytes.begin(), slow->Response().bytes.end()), "late");
  EXPECT_FALSE(refused->Response().error.empty());
  EXPECT_EQ(engine.Get<rt::WebSystem>().ActiveTransfers(), 0u);

  // A server that never answers in time: the due frame waits for the time-out, not forever.
  server.Route("/stuck", {200, "never", 5000});
  engine.Get<rt::WebSystem>().Settings().timeoutSeconds = 0.3f;
  auto stuck = rt::Web::Get(server.Url("/stuck"));
  engine.RunFrames(4, 0.02f);
  ASSERT_TRUE(stuck->IsDone());
  EXPECT_FALSE(stuck->Response().error.empty());
}

TEST(WebTest, QueryValuesArePercentEncoded) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  for (const Case& c : {Case{"Find the truck", "Find%20the%20truck"}, Case{"a&b=c#d?e", "a%26b%3Dc%23d%3Fe"},
                        Case{"safe-._~AZaz09", "safe-._~AZaz09"}, Case{"caf\xc3\xa9", "caf%C3%A9"},
                        Case{"100%", "100%25"}, Case{"", ""}}) {
    EXPECT_EQ(rt::Web::EscapeQueryValue(c.text), c.escaped) << c.text;
  }
}

}  // namespace
