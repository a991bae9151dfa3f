// `wildrun` run as a program: a bad flag, setting or file is refused with one line on standard
// error and a failing exit status, and a run that logged an error fails with a closing line.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run left behind. A default-built Outcome has status -1, which no test here expects, so
// a run that could not be set up fails its checks instead of passing by accident.
struct Outcome {
  // 0 to 255 is the program's own exit status, 128 plus the signal number means a signal ended it,
  // and -1 means it was never started.
  int status = -1;
  std::string errors;  // what it wrote to standard error
  std::string output;  // what it wrote to standard output, when asked for
};

// Runs wildrun with `args`; its standard output (the run's log) is dropped unless `output`
// names a file to keep it in.
Outcome Wildrun(const std::vector<std::string>& args, const std::string& output = "/dev/null") {
  // pipeFds[0] is the end to read from and pipeFds[1] the end to write to; the child's standard
  // error becomes the writing end.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // Standard error already goes to the pipe here, so only standard output is left to redirect;
    // "w" empties a file left from an earlier run. 126 tells a failed redirection from the 127 of
    // a failed execv, and _exit leaves without running the test program's exit handlers or
    // flushing the buffers copied by fork.
    if (std::FILE* out = std::freopen(output.c_str(), "w", stdout); !out) ::_exit(126);
    // The array borrows its pointers: argv[0] from the program's path and the rest from the
    // strings in `args`, which stay alive until execv replaces the process. The casts are there
    // because execv takes pointers to non-const char.
    std::vector<char*> argv{const_cast<char*>(WR_WILDRUN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(WR_WILDRUN, argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  Outcome out;
  char buffer[4096];
  // Reading comes before waitpid, because a child that fills the pipe blocks until someone empties
  // it and would then never exit. The loop ends at end of file, which arrives once no process
  // holds the writing end; that is why the parent closes its own copy first. The buffer has no
  // terminating zero, so exactly `n` bytes are appended.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.errors.append(buffer, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A run that exits with 2 gives 2; one ended by signal 11 gives 139, so a crash cannot be taken
  // for the 1 or 2 of a refusal.
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The file is read only after waitpid has returned, when the child has written all it will
  // write.
  if (output != "/dev/null") {
    std::ifstream in(output);
    out.output.assign(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// Gives each test a fresh temporary folder holding the bad input files; logs, pictures, manifests
// and preference stores go there too, so that removing the folder clears up everything.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    // Tests within one process take turns, and TearDown frees the name for the next.
    folder_ = fs::temp_directory_path() / ("wr_cli_" + std::to_string(::getpid()));
    // This also creates `folder_` itself, so it has to come before the files below are written.
    fs::create_directories(folder_ / "script.json");  // a folder where a file belongs
    // The exponent is far outside the range of a double. The refusal quotes the number as written,
    // so this text and the expected line in the test must change together. The unnamed stream
    // closes at the end of the statement, so the file is complete before a run opens it.
    std::ofstream(folder_ / "huge.json") << R"([{"frame": 2e299999999999, "key": "W", "down": true}])";
    // The first step is there to be accepted: the error sits in the second, which shows that the
    // path in the message counts steps from 0 (/steps/1/reach).
    std::ofstream(folder_ / "bot.json") << R"({"steps": [{"tap": "PROCEED"}, {"hunt": ["Enemy"], "reach": 0}]})";
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Runs of one test that pass this folder share one preference store; tests that compare runs add
  // a suffix to keep their stores apart.
  std::string Prefs() const { return (folder_ / "prefs").string(); }
  fs::path folder_;
};

// The table separates two kinds of refusal. A flag whose own value is malformed gives status 2 and
// a line starting with "wildrun:" and ending in the --help hint; a setting or file refused for its
// content gives status 1 and a line that starts with the setting flag or the file's path.
TEST_F(CommandLine, BadInputIsRefusedWithOneLineAndAFailingStatus) {
  const std::string huge = (folder_ / "huge.json").string();
  const std::string script = (folder_ / "script.json").string();
  const std::string bot = (folder_ / "bot.json").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    // The complete line without its newline, which the check adds.
    std::string line;
  };
  // The upper limit is the largest 32-bit signed integer.
  const std::string kRange = "(a whole number from 0 to 2147483647)";
  // Some values are chosen for how they are read: "1e9" is a whole number in value but not in
  // plain digits, and "1e39" fits a double but exceeds the largest float, about 3.4e38. The
  // setting with a line break must come back with the break escaped, or the refusal would take two
  // lines.
  const Case cases[] = {
      {{"--frames", "-1"}, 2, "wildrun: --frames: expected a number of frames " + kRange + ", found \"-1\" (see --help)"},
      {{"--frames", "1e9"}, 2, "wildrun: --frames: expected a number of frames " + kRange + ", found \"1e9\" (see --help)"},
      {{"--dt", "nan"}, 2, "wildrun: --dt: expected a frame time in seconds (a finite number above 0), found \"nan\" (see --help)"},
      {{"--dt", "inf"}, 2, "wildrun: --dt: expected a frame time in seconds (a finite number above 0), found \"inf\" (see --help)"},
      {{"--dt", "1e39"}, 2, "wildrun: --dt: expected a frame time in seconds (a finite number above 0), found \"1e39\" (see --help)"},
      {{"--dt", "0"}, 2, "wildrun: --dt: expected a frame time in seconds (a finite number above 0), found \"0\" (see --help)"},
      {{"--level", "0"}, 2,
       "wildrun: --level: expected a level number (a whole number from 1 to 2147483647), found \"0\" (see --help)"},
      {{"--prefs", ""}, 2, "wildrun: --prefs: expected a folder name, found an empty name (see --help)"},
      {{"--input", ""}, 2, "wildrun: --input: expected a file name, found an empty name (see --help)"},
      {{"--set", "two\nlines"}, 1, "--set: setting \"two\\nlines\": expected key=value"},
      {{"--set", "ads.videoFil=never"}, 1,
       "--set: setting \"ads.videoFil\": expected a known ad setting (did you mean \"ads.videoFill\"?)"},
      {{"--set", "ads.videoOutcome=later"}, 1,
       "--set: setting \"ads.videoOutcome\": expected finished, skipped, failed or random, found \"later\""},
      {{"--input", huge}, 1, huge + ": /0/frame: expected a number, found a number too large (2e299999999999)"},
      {{"--input", script}, 1, script + ": expected an input script file, found a folder"},
      {{"--bot", bot}, 1, bot + ": /steps/1/reach: expected a reach from 1 to 1000 m, found int 0"},
      {{"--bot", script}, 1, script + ": expected a bot file, found a folder"},
  };
  for (const Case& c : cases) {
    // The common arguments are valid by themselves and ask for a single frame, so a case that is
    // wrongly accepted ends quickly. The case's arguments follow them, so --frames and --prefs
    // appear twice in some cases and the bad second value must still be refused.
    std::vector<std::string> args = {"run", "Demo", "--frames", "1", "--prefs", Prefs()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Outcome out = Wildrun(args);
    EXPECT_EQ(out.status, c.status) << c.args[0] << " " << c.args[1];
    // Comparing the whole of standard error also catches extra lines before or after the refusal.
    EXPECT_EQ(out.errors, c.line + "\n") << c.args[0] << " " << c.args[1];
  }
}

// Levels 13 and 12 stand on either side of the limit: the first must log an error and fail, the
// second must pass in silence. Adding a bundled level moves both numbers.
TEST_F(CommandLine, ARunThatLoggedAnErrorFailsWithAClosingLine) {
  Outcome pastLastLevel = Wildrun({"run", "GamePlay", "--level", "13", "--frames", "2", "--prefs", Prefs()});
  EXPECT_EQ(pastLastLevel.status, 1) << "the scene refused its level";
  const std::string closing = "wildrun run: failed: the run logged 1 error, the first: GameManager: level 13 does not exist";
  // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
  // check; text after the named error is allowed.
  EXPECT_EQ(pastLastLevel.errors.rfind(closing, 0), 0u) << pastLastLevel.errors;
  EXPECT_EQ(std::count(pastLastLevel.errors.begin(), pastLastLevel.errors.end(), '\n'), 1) << "one closing line";

  Outcome lastLevel = Wildrun({"run", "GamePlay", "--level", "12", "--frames", "2", "--prefs", Prefs()});
  EXPECT_EQ(lastLevel.status, 0) << lastLevel.errors;
  EXPECT_EQ(lastLevel.errors, "");
}

TEST_F(CommandLine, PicturesOfChosenFramesLeaveTheRunsLogAsItWas) {
  // The playtest into the first mission, with and without pictures of the menu and the shop.
  const std::string playtest = std::string(WR_ASSETS_DIR) + "/playtests/MenuToFirstMission.json";
  // Both runs share these arguments, the seed included, so the picture flags are the one intended
  // cause of any difference between their logs.
  const std::vector<std::string> run = {"run", "MainMenu", "--input", playtest, "--frames", "120", "--seed", "7"};
  // Runs the playtest with its own log and its own preference store. With a shared store, the keys
  // saved by the first run could change what the second one does and logs.
  auto withLog = [&](const std::string& log, std::vector<std::string> extra) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--log", (folder_ / log).string(), "--prefs", (folder_ / ("prefs-" + log)).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return Wildrun(args);
  };
  // Pictures are asked for as FRAME:FILE, at frames 25 and 85, both inside the 120 frames played.
  const fs::path menu = folder_ / "menu.png", shop = folder_ / "shop.png";
  Outcome plain = withLog("plain.jsonl", {});
  Outcome pictured = withLog("pictured.jsonl", {"--picture", "25:" + menu.string(), "--picture", "85:" + shop.string(),
                                                "--size", "320x180"});
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(pictured.status, 0) << pictured.errors;
  // A run with pictures reports them on standard error even when it succeeds, so the test looks
  // for the line instead of expecting silence.
  EXPECT_NE(pictured.errors.find("picture of frame 85: " + shop.string()), std::string::npos) << pictured.errors;
  for (const fs::path& file : {menu, shop}) {
    std::ifstream png(file, std::ios::binary);
    // Zeroed so that a missing or short file leaves zeros, which fail the comparison below.
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file starts with one non-ASCII byte followed by the letters P, N and G, hence the
    // three characters from offset 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG") << file;
  }
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string log = read(folder_ / "plain.jsonl");
  // Guards the comparison that follows: two missing logs would both read as empty and count as
  // equal.
  EXPECT_NE(log.find("loaded MainMenu"), std::string::npos);
  EXPECT_EQ(read(folder_ / "pictured.jsonl"), log) << "drawing only reads the scene";

  Outcome unwritable = withLog("refused.jsonl", {"--picture", "3:" + (folder_ / "no/such/folder.png").string()});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.errors.find("wildrun run: failed: no picture: "), std::string::npos) << unwritable.errors;
}

TEST_F(CommandLine, TheTimingFileCountsThePlayedFramesAndStaysOutOfTheLog) {
  auto run = [&](const std::string& name, std::vector<std::string> extra) {
    // 90 frames of 0.02 s make 1.8 s of simulated time, the figure expected in the timing file.
    std::vector<std::string> args = {"run", "GamePlay", "--level", "3", "--frames", "90", "--dt", "0.02",
                                     "--log", (folder_ / (name + ".jsonl")).string(), "--prefs", Prefs() + name};
    args.insert(args.end(), extra.begin(), extra.end());
    return Wildrun(args);
  };
  const fs::path timing = folder_ / "timing.json";
  ASSERT_EQ(run("plain", {}).status, 0);
  Outcome timed = run("timed", {"--timing", timing.string()});
  ASSERT_EQ(timed.status, 0) << timed.errors;
  std::ifstream in(timing);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // Only the start is compared, and it stops at "1.8" so that further digits from adding up frame
  // times do not matter.
  EXPECT_EQ(text.rfind("{\"frames\": 90, \"simulated\": 1.8", 0), 0u) << text;
  const size_t play = text.find("\"play\": ");
  ASSERT_NE(play, std::string::npos) << text;
  // 8 is the length of the searched text, quotes, colon and space included, so the substring
  // starts at the number; stod stops at the first character after it. Wall-clock time differs from
  // run to run, so the check asks only for more than zero.
  EXPECT_GT(std::stod(text.substr(play + 8)), 0.0) << text;
  auto read = [](const fs::path& file) {
    std::ifstream log(file);
    return std::string(std::istreambuf_iterator<char>(log), {});
  };
  EXPECT_EQ(read(folder_ / "timed.jsonl"), read(folder_ / "plain.jsonl")) << "wall-clock figures stay out of the log";

  Outcome unwritable = run("refused", {"--timing", (folder_ / "no/such/folder.json").string()});
  EXPECT_NE(unwritable.errors.find("wildrun run: --timing: cannot write "), std::string::npos) << unwritable.errors;
}

TEST_F(CommandLine, AutoplayRefusesABadPlaytestListWithOneLineAndFailsOnAnotherVerdict) {
  struct Case {
    const char* name;
    std::string manifest;
    std::string line;  // after "FILE: "
  };
  // The part before the first colon is a path into the manifest with list positions counted from
  // 0: in "seeds", [1, -2] fails at /playtests/0/seeds/1, and in "twice" it is the second playtest
  // that is blamed for the repeated name.
  const Case cases[] = {
      {"list", R"([1])", "/: expected an object with a \"playtests\" list, found an array of 1"},
      {"key", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expct": "won"}]})",
       "/playtests/0/expct: expected no such key (did you mean \"expect\"?)"},
      {"missing", R"({"playtests": [{"name": "a", "frames": 9, "expect": "won"}]})",
       "/playtests/0: expected a \"level\", found none"},
      {"verdict", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expect": "draw"}]})",
       "/playtests/0/expect: expected won, lost or none, found string \"draw\""},
      {"twice", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expect": "won"},
                                  {"name": "a", "level": 2, "frames": 9, "expect": "won"}]})",
       "/playtests/1/name: expected a name of its own, found \"a\" again"},
      {"path", R"({"playtests": [{"name": "../a", "level": 1, "frames": 9, "expect": "won"}]})",
       "/playtests/0/name: expected a name of letters, digits, - and _ (1 to 64), found string \"../a\""},
      {"input", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expect": "won", "input": "gone.json"}]})",
       "/playtests/0/input: expected an input file beside the manifest, found no file \"" +
           (folder_ / "gone.json").string() + "\""},
      {"stored", R"({"playtests": [{"name": "a", "scene": "MainMenu", "frames": 9, "expect": "none",
                                    "expect-keys": {"GunUnlocked5": "yes"}}]})",
       "/playtests/0/expect-keys/GunUnlocked5: expected a whole number, a number with a fraction or null, found string "
       "\"yes\""},
      {"no keys", R"({"playtests": [{"name": "a", "scene": "MainMenu", "frames": 9, "expect": "none", "expect-keys": []}]})",
       "/playtests/0/expect-keys: expected an object of stored keys and their values, found an empty array"},
      {"prefs", R"({"playtests": [{"name": "a", "scene": "MainMenu", "frames": 9, "expect": "none",
                                   "prefs": {"LevelsUnlocked": null}}]})",
       "/playtests/0/prefs/LevelsUnlocked: expected a whole number or a number with a fraction, found null"},
      {"log line", R"({"playtests": [{"name": "a", "scene": "MainMenu", "frames": 9, "expect": "none",
                                      "expect-log": ["scene: loaded MainMenu", "loaded"]}]})",
       "/playtests/0/expect-log/1: expected a \"kind: text\" line, found string \"loaded\""},
      {"bot", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expect": "won", "bot": [{"tap": "NEXT"}, {"hunt": []}]}]})",
       "/playtests/0/bot/1/hunt: expected a list of tags, found an empty array"},
      {"seeds", R"({"playtests": [{"name": "a", "level": 1, "frames": 9, "expect": "won", "seeds": [1, -2]}]})",
       "/playtests/0/seeds/1: expected a seed, a whole number from 0, found int -2"},
  };
  for (const Case& c : cases) {
    const fs::path manifest = folder_ / (std::string(c.name) + ".json");
    // The unnamed stream is closed at the end of this statement, so autoplay finds the manifest
    // complete.
    std::ofstream(manifest) << c.manifest;
    Outcome out = Wildrun({"autoplay", "--manifest", manifest.string()});
    EXPECT_EQ(out.status, 1) << c.name;
    EXPECT_EQ(out.errors, manifest.string() + ": " + c.line + "\n") << c.name;
  }
  // A range must run upwards: "3-5" is the form the message gives, so "3-1" is refused and not
  // read backwards.
  Outcome levels = Wildrun({"autoplay", "--levels", "3-1"});
  EXPECT_EQ(levels.errors, "wildrun autoplay: --levels: expected level numbers such as 1,3-5, found \"3-1\"\n");

  // The training level left alone is lost, not won: the verdict differs and autoplay fails.
  const fs::path wrong = folder_ / "wrong.json";
  std::ofstream(wrong) << R"({"playtests": [{"name": "idle", "level": 1, "frames": 6000, "expect": "won"}]})";
  Outcome out = Wildrun({"autoplay", "--manifest", wrong.string(), "--jobs", "1"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.errors, "wildrun autoplay: failed: 1 of 1 playtests did not end as expected\n");
}

// A playtest of the menu has no level; what it must leave in the run's preference store is
// read back once the run has ended, its log must show the lines it names in their order, and
// a key or line that differs fails autoplay like a verdict. The keys it starts with are
// written into its store first.
TEST_F(CommandLine, AutoplayChecksTheKeysAndLogLinesAMenuPlaytestNames) {
  // Writes a manifest with one menu playtest and runs it. `keys` and `lines` are pasted in as JSON
  // text, so they must be a complete object and a complete array. Standard output goes to a file
  // because the details of a mismatch are printed there.
  auto autoplay = [&](const char* name, const std::string& keys, const std::string& lines) {
    const fs::path manifest = folder_ / (std::string(name) + ".json");
    std::ofstream(manifest) << R"({"playtests": [{"name": "menu", "scene": "MainMenu", "frames": 3, "expect": "none",
                                                  "expect-keys": )" + keys + R"(, "expect-log": )" + lines + "}]}";
    return Wildrun({"autoplay", "--manifest", manifest.string(), "--jobs", "1"}, (folder_ / (std::string(name) + ".out")).string());
  };
  // null states that the key must be absent after the run, so a fresh store has to hold the first
  // two keys and no GunUnlocked0.
  Outcome fresh = autoplay("fresh", R"({"LevelsUnlocked": 1, "SoundsOn": 1, "GunUnlocked0": null})",
                           R"(["scene: loaded MainMenu", "ad: display network"])");
  EXPECT_EQ(fresh.status, 0) << fresh.errors << fresh.output;

  // Three keys differ and one agrees. MusicOn shows that the kind of number counts: the stored
  // whole number 1 does not satisfy 1.0. RateUs is rightly absent. The log lines are the ones from
  // the fresh run in reverse order, so the second is not found after the first.
  Outcome wrong = autoplay("wrong", R"({"LevelsUnlocked": 2, "MusicOn": 1.0, "GunUnlocked0": 1, "RateUs": null})",
                           R"(["ad: display network", "scene: loaded MainMenu"])");
  EXPECT_EQ(wrong.status, 1);
  // The line break right after the last mismatch shows that RateUs, which agreed, is not listed.
  EXPECT_NE(wrong.output.find("stored keys: LevelsUnlocked: expected 2, found 1; MusicOn: expected 1.0, found 1; "
                              "GunUnlocked0: expected 1, found none\n"),
            std::string::npos)
      << wrong.output;
  EXPECT_NE(wrong.output.find("the log never showed, in order: scene: loaded MainMenu\n"), std::string::npos) << wrong.output;

  // Keys a playtest starts with are in the store when the menu opens it, and stay there.
  const fs::path seeded = folder_ / "seeded.json";
  // The fresh run above ends with LevelsUnlocked at 1, so finding 3 shows that the menu kept the
  // given value. 0.25 has an exact binary form, so no rounding can disturb the comparison.
  std::ofstream(seeded) << R"({"playtests": [{"name": "menu", "scene": "MainMenu", "frames": 3, "expect": "none",
                                              "prefs": {"LevelsUnlocked": 3, "MusicVolume": 0.25},
                                              "expect-keys": {"LevelsUnlocked": 3, "MusicVolume": 0.25}}]})";
  Outcome opened = Wildrun({"autoplay", "--manifest", seeded.string(), "--jobs", "1"}, (folder_ / "seeded.out").string());
  EXPECT_EQ(opened.status, 0) << opened.errors << opened.output;
}

// "ads." settings reach the ad networks before the menu's ads controller starts them, and no
// account identifier reaches the log.
TEST_F(CommandLine, AdSettingsReachTheNetworksAndIdentifiersStayOutOfTheLog) {
  // Plays two frames of the menu and returns its log. The name gives each run its own store and
  // log, so no run sees keys from another.
  auto menu = [&](const char* name, std::vector<std::string> extra) {
    std::vector<std::string> args = {"run", "MainMenu", "--frames", "2", "--prefs", (folder_ / name).string(),
                                     "--log", (folder_ / (std::string(name) + ".jsonl")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Outcome out = Wildrun(args);
    EXPECT_EQ(out.status, 0) << name << ": " << out.errors;
    std::ifstream in(folder_ / (std::string(name) + ".jsonl"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string samples = menu("samples", {});
  // The quotes belong to the search: the message must be exactly this text, with no identifier
  // added to it.
  EXPECT_NE(samples.find("\"video network initialised\""), std::string::npos) << "the sample game id starts the video network";
  EXPECT_EQ(samples.find("sample-"), std::string::npos) << samples;

  // Both identifiers end in "given-1", so one search of the log covers the two.
  const std::string given = menu("given", {"--set", "ads.appId=app-given-1", "--set", "ads.videoGameId=game-given-1"});
  EXPECT_NE(given.find("\"video network initialised\""), std::string::npos);
  EXPECT_EQ(given.find("given-1"), std::string::npos) << given;

  EXPECT_EQ(menu("short", {"--set", "ads.videoGameId=abcd"}).find("video network"), std::string::npos)
      << "a game id of 4 characters leaves the video network alone";
  // The sample identifier is long enough to start the network, as the first run showed, so here
  // the support setting alone must hold it back.
  EXPECT_EQ(menu("unsupported", {"--set", "ads.videoSupported=false"}).find("video network"), std::string::npos);
  EXPECT_EQ(samples.find("video ready"), std::string::npos) << "2 frames are too few for the usual ready delay";
  EXPECT_NE(menu("quick", {"--set", "ads.videoReadyDelay=0"}).find("video ready: rewardedVideo"), std::string::npos);
}

}  // namespace
