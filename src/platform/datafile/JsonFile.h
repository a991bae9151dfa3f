#pragma once
// Reading JSON data files: the part every reader of scenes, templates, input scripts and
// animator controllers shares, so their error lines read alike (see FileError.h).
//
// A file that cannot be read, a syntax error and a number too large for a double are found
// here; each reader then checks the document's shape and values itself, building its
// messages as "expected WHAT, found " + Describe(value), with Quote for names it quotes and
// Suggest for a close match among the names it knows. Pure functions; any thread.

#include "platform/datafile/FileError.h"
#include "platform/datafile/Quote.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt::json {

using Json = nlohmann::ordered_json;  // keeps keys in file order, so errors come in file order

// Reads the whole of `file`. False when it cannot, with `found` saying what is there instead:
// "no file", "a folder", "a file that cannot be read (why)".
bool ReadText(const std::filesystem::path& file, std::string& text, std::string& found);
// The same, with `error` saying
// "FILE: expected WHAT, found no file" (or "a folder", or "a file that cannot be read (why)").
bool ReadFile(const std::filesystem::path& file, std::string_view what, std::string& text, FileError& error);

// Parses `text` (the contents of `file`). False on a syntax error, with its line and column,
// or on a number too large for a double, with the JSON path of that value:
//   FILE: /0/frame: expected a number, found a number too large (2e299999999999)
bool Parse(std::string_view text, const std::string& file, Json& out, FileError& error);

// JSON pointer token for an object key: "/" + the key with RFC 6901 escaping, its control
// characters shown as Quote shows them.
std::string PointerToken(std::string_view key);
// "string \"ninety\"", "int 3", "float 2.5", "bool true", "null", "an array of 2", "an empty
// object", ... for "found" in messages.
std::string Describe(const Json& value);
// " (did you mean \"x\"?)" when one candidate is close to `name` (ignoring case), else "".
std::string Suggest(std::string_view name, const std::vector<std::string>& candidates);
// The same as "; did you mean \"x\"?", for use inside a parenthesis.
std::string SuggestInline(std::string_view name, const std::vector<std::string>& candidates);
// "a, b or c".
std::string ListNames(const std::vector<std::string>& names);

}  // namespace rt::json
