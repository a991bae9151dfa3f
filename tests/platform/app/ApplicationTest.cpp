// Application services and the settings they are made of.

#include "platform/app/Application.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TEST(Application, AnswersComeFromSettings) {
  struct Case {
    // The rows cover the accepted spellings: a bare key=value, one led by "--set " or "--set=",
    // and spaces around the equals sign. YES and 1 both read as true, false and 0 as false.
    std::vector<std::string> assignments;
    std::string identifier;
    bool internet, mobile;
  };
  const Case cases[] = {
      {{}, "com.wildrun.game", true, false},
      {{"app.identifier=com.example.test"}, "com.example.test", true, false},
      {{"--set app.internetReachable=false", "--set=app.mobilePlatform=YES"}, "com.wildrun.game", false, true},
      {{"app.mobilePlatform = 1", "app.internetReachable=0"}, "com.wildrun.game", false, true},
      {{"app.mobilePlatform=perhaps"}, "com.wildrun.game", true, false},  // unreadable: the default
  };
  for (const Case& c : cases) {
    rt::Engine engine;  // each engine starts from empty settings
    rt::LogCapture log;
    for (const std::string& a : c.assignments) {
      // An empty optional means the assignment was taken. Even "perhaps" is taken, because the
      // value is only interpreted when something reads it as a bool.
      EXPECT_EQ(rt::Application::CurrentSettings().Assign(a), std::nullopt) << a;
    }
    // Calling front() on an empty vector is undefined, so the row without assignments gets its own
    // label.
    std::string context = c.assignments.empty() ? "no settings" : c.assignments.front();
    EXPECT_EQ(rt::Application::Identifier(), c.identifier) << context;
    EXPECT_EQ(rt::Application::InternetReachable(), c.internet) << context;
    EXPECT_EQ(rt::Application::IsMobilePlatform(), c.mobile) << context;
    // The second read must give the same answer without logging again, which the warning count
    // below relies on.
    EXPECT_EQ(rt::Application::IsMobilePlatform(), c.mobile) << context << " (read again)";
    bool unreadable = c.assignments.size() == 1 && c.assignments[0].ends_with("perhaps");
    EXPECT_EQ(log.Lines("warning").size(), unreadable ? 1u : 0u) << context << ": one warning, however often read";
  }
}

TEST(Settings, AssignmentsAndTypedReads) {
  rt::Settings s;
  struct Bad {
    const char* text;
    const char* line;
  };
  // Each refusal names the text it was given. The newline in the last one comes back as a visible
  // \n, so the message stays on one line.
  for (const Bad& b : {Bad{"noequals", "setting \"noequals\": expected key=value"},
                       Bad{" =value", "setting \" =value\": expected a key before '=', found none"},
                       Bad{"two\nlines", "setting \"two\\nlines\": expected key=value"}}) {
    EXPECT_EQ(s.Assign(b.text), std::string(b.line));
  }
  EXPECT_TRUE(s.All().empty()) << "a refused assignment changes nothing";

  // The split is at the first equals sign only, so a query string survives whole.
  EXPECT_EQ(s.Assign("url=https://example.com/?a=b"), std::nullopt);
  EXPECT_EQ(s.GetString("url"), "https://example.com/?a=b") << "the value keeps later '=' signs";
  EXPECT_EQ(s.Assign("empty="), std::nullopt);
  EXPECT_TRUE(s.Has("empty"));
  EXPECT_EQ(s.GetString("empty", "fallback"), "") << "an empty value is still a value";
  EXPECT_EQ(s.GetString("Empty", "fallback"), "fallback") << "keys are case-sensitive";

  rt::LogCapture log;
  // The reads below pass -1 and true as defaults, so -1 in a row means the text was refused as a
  // number. "2.5" is a float but not an int, and "12abc" is refused outright rather than read as
  // 12.
  struct Read {
    const char* value;
    int asInt;
    float asFloat;
    bool asBool;
  };
  const Read reads[] = {
      {"42", 42, 42.0f, true /*default*/},  {"-3", -3, -3.0f, true}, {"+7", 7, 7.0f, true},
      {"2.5", -1, 2.5f, true},              {"12abc", -1, -1.0f, true}, {"", -1, -1.0f, true},
      {"Off", -1, -1.0f, false},            {"1", 1, 1.0f, true},
  };
  for (const Read& r : reads) {
    // The same key is overwritten for each row, so every read has to see the current text, not a
    // result kept from the row before.
    s.Set("v", r.value);
    EXPECT_EQ(s.GetInt("v", -1), r.asInt) << '"' << r.value << '"';
    EXPECT_EQ(s.GetFloat("v", -1.0f), r.asFloat) << '"' << r.value << '"';
    EXPECT_EQ(s.GetBool("v", true), r.asBool) << '"' << r.value << '"';
  }
  EXPECT_TRUE(log.Contains("setting v = \"12abc\" is not a whole number; using the default"));
  s.Set("odd\tkey", "1\n2");
  EXPECT_EQ(s.GetInt("odd\tkey", -1), -1);
  // The read just above is the latest to warn, so its line is the last one. Both key and value are
  // escaped.
  EXPECT_EQ(log.Lines("warning").back(), "setting odd\\tkey = \"1\\n2\" is not a whole number; using the default")
      << "the warning stays one line";
  EXPECT_EQ(s.GetInt("missing", 9), 9);
}

TEST(Application, OpeningAnAddressOnlyRecordsAndLogsIt) {
  rt::Engine engine;
  rt::LogCapture log;
  // The process id keeps test runs going on at the same time from sharing a marker file.
  auto marker = std::filesystem::temp_directory_path() / ("wr_app_opened_" + std::to_string(::getpid()));
  // A file left by an earlier process with the same id would look as if the address had been run.
  // Removing a file that is not there is not an error.
  std::filesystem::remove(marker);
  // An address that would create a file if anything handed it to a shell.
  std::string address = "https://example.com/a?b=1&c=2; touch " + marker.string() + " $(touch " + marker.string() + ")";
  rt::Application::OpenUrl("https://example.com/store");
  rt::Application::OpenUrl(address);

  // Both addresses come back unchanged and in call order, and the engine made for this test starts
  // with none.
  EXPECT_EQ(rt::Application::OpenedUrls(), (std::vector<std::string>{"https://example.com/store", address}));
  EXPECT_EQ(log.Lines("url"), (std::vector<std::string>{"https://example.com/store", address}));
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the address was never run";

  EXPECT_FALSE(rt::Application::QuitRequested());
  // Quit only records the request and returns, so the test goes on to read the flag and the log
  // line.
  rt::Application::Quit();
  EXPECT_TRUE(rt::Application::QuitRequested());
  EXPECT_EQ(log.Lines("app"), std::vector<std::string>{"quit requested"});
}

}  // namespace
