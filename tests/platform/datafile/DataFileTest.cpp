// What every data-file reader shares: quoting input so an error stays one line, and finding
// where in a file a number too large for a double stands.

#include "platform/datafile/JsonFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

TEST(Quote, EscapesWhatWouldBreakTheLineAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  // The nul case passes its length, 13, because a string made from the bare literal would end at
  // the nul. Its literal is split so that the "de" of "del" is not read as more hex digits of
  // \x07. The last case shows that the limit counts bytes, not characters: 58 + 2 + 2 = 62 bytes
  // go in, 60 are kept and "..." follows.
  const Case cases[] = {
      {"Gazelle", R"("Gazelle")"},
      {"say \"hi\" \\ bye", R"("say \"hi\" \\ bye")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("nul\0bell\x07" "del\x7f", 13), R"("nul\x00bell\x07del\x7f")"},
      {"Bär ünd 鹿", R"("Bär ünd 鹿")"},
      {"next\xc2\x85line\xe2\x80\xa8par\xe2\x80\xa9", R"("next\xc2\x85line\xe2\x80\xa8par\xe2\x80\xa9")"},
      {"bad\xff\xc3(", R"("bad\xff\xc3(")"},                       // not UTF-8
      {"\xed\xa0\x80 \xc0\xaf", R"("\xed\xa0\x80 \xc0\xaf")"},    // a surrogate, an overlong '/'
      {std::string(58, 'x') + "éé", "\"" + std::string(58, 'x') + "é...\""},  // cut between characters
  };
  for (const Case& c : cases) EXPECT_EQ(rt::Quote(c.text), c.quoted) << c.quoted;
  // The fuzz targets call a line clean when OneLine returns it unchanged, so escaping quotes or
  // backslashes here would make them report every error that quotes its input.
  EXPECT_EQ(rt::OneLine("say \"a\nb\" \\ \x01"), "say \"a\\nb\" \\ \\x01") << "quotes and backslashes stay";
}

TEST(JsonParse, ANumberTooLargeIsRefusedAtItsPath) {
  struct Case {
    const char* text;
    const char* where;
    const char* number;
  };
  // Places are JSON pointers: indexes count from 0, and in a key "~" becomes "~0" and "/" becomes
  // "~1", so "b~/c" reads b~0~1c. An empty or finished inner array still counts as one element of
  // its parent, which is why the object after [] is /y/1. The number is quoted as it was spelled,
  // not as a parsed value.
  const Case cases[] = {
      {"1e999", "/", "1e999"},
      {"[1, 2e400]", "/1", "2e400"},
      {R"({"a": [1, {"b~/c": -1e999}]})", "/a/1/b~0~1c", "-1e999"},
      {"[[1], [2, [3, 1e999]], 4]", "/1/1/1", "1e999"},
      {R"({"x": {}, "y": [[], {"z": 1E+400}]})", "/y/1/z", "1E+400"},
      {"[1e999999999999999999999999999999999999999999999999999]", "/0", "1e99999999999999999999999999999999999..."},
  };
  for (const Case& c : cases) {
    rt::json::Json out;
    rt::FileError error;
    ASSERT_FALSE(rt::json::Parse(c.text, "big.json", out, error)) << c.text;
    EXPECT_EQ(error.Line(), std::string("big.json: ") + c.where + ": expected a number, found a number too large (" + c.number + ")")
        << c.text;
  }
  rt::json::Json out;
  rt::FileError error;
  // Line and column count from 1: on the third line two spaces, "b" and a space fill columns 1 to
  // 6, so the stray 2 is at 7.
  EXPECT_FALSE(rt::json::Parse("{\n  \"a\": 1,\n  \"b\" 2}", "bad.json", out, error));
  EXPECT_EQ(error.Line(), "bad.json:3:7: syntax error while parsing object separator - unexpected number literal; expected ':'");
  EXPECT_TRUE(rt::json::Parse(R"({"tiny": 1e-999, "b": [1]})", "ok.json", out, error)) << "a number too small is 0";
}

TEST(JsonReadFile, SaysWhatIsThereInsteadOfAFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("wr_datafile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string text;
  rt::FileError error;
  EXPECT_FALSE(rt::json::ReadFile(folder, "a scene file", text, error));
  EXPECT_EQ(error.Line(), folder.string() + ": expected a scene file, found a folder");
  EXPECT_FALSE(rt::json::ReadFile(folder / "none.json", "a scene file", text, error));
  EXPECT_EQ(error.Line(), (folder / "none.json").string() + ": expected a scene file, found no file");
  std::filesystem::remove_all(folder);
}

}  // namespace
