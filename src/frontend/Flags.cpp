/*
 * Builds the CLI11 validators for flag values. Each one captures its limits and wording by value,
 * because the validator outlives the call that makes it, and returns an empty string to accept or
 * a sentence to refuse.
 */
#include "frontend/Flags.h"

#include "platform/datafile/Quote.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace frontend {
namespace {

std::string Refusal(const std::string& expected, const std::string& given) {
  return "expected " + expected + ", found " + (given.empty() ? std::string("an empty value") : rt::Quote(given));
}

}  // namespace

CLI::Validator WholeNumber(std::string what, int64_t lowest, int64_t highest) {
  const std::string expected =
      what + " (a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ")";
  return CLI::Validator(
      [expected, lowest, highest](std::string& text) -> std::string {
        int64_t value = 0;
        const char* end = text.data() + text.size();
        // Parsing must use up the whole text: "12x" stops at the x and is refused. An empty text,
        // a leading space or plus sign, and a number too large for 64 bits fail as well.
        auto [stop, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || stop != end || value < lowest || value > highest) return Refusal(expected, text);
        return {};
      },
      "", "whole number");
}

CLI::Validator PositiveSeconds(std::string what) {
  const std::string expected = what + " (a finite number above 0)";
  return CLI::Validator(
      [expected](std::string& text) -> std::string {
        // The value must also fit a float, the type of frame times.
        double value = 0;
        const char* end = text.data() + text.size();
        auto [stop, ec] = std::from_chars(text.data(), end, value);
        // from_chars reads "inf" and "nan" as numbers, hence the finite check. "1e39" fits a
        // double but exceeds the largest float, about 3.4e38, and is refused too.
        if (ec != std::errc() || stop != end || !std::isfinite(value) || !(value > 0) ||
            value > static_cast<double>(std::numeric_limits<float>::max())) {
          return Refusal(expected, text);
        }
        return {};
      },
      "", "seconds");
}

CLI::Validator NonEmpty(std::string what) {
  return CLI::Validator(
      [what](std::string& text) -> std::string { return text.empty() ? "expected " + what + ", found an empty name" : ""; },
      "", "non-empty");
}

}  // namespace frontend
