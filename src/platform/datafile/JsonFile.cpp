#include "platform/datafile/JsonFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rt::json {
namespace {

size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Follows a document being parsed as far as the first error, to say where that error is: the
// library names no place for a number it cannot hold.
class PathTracker : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override {
    Value();
    levels_.push_back({false, 0, {}});
    return true;
  }
  bool key(string_t& key) override {
    levels_.back().key = key;
    return true;
  }
  bool end_object() override {
    levels_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Value();
    levels_.push_back({true, 0, {}});
    return true;
  }
  bool end_array() override {
    levels_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception&) override {
    // An open container is the last value its array counted; the value that failed is the
    // next one of the innermost array.
    for (size_t i = 0; i < levels_.size(); ++i) {
      const Level& level = levels_[i];
      const size_t index = i + 1 < levels_.size() ? level.count - 1 : level.count;
      where_ += level.array ? "/" + std::to_string(index) : PointerToken(level.key);
    }
    if (where_.empty()) where_ = "/";
    token_ = token;
    return false;
  }

  const std::string& Where() const { return where_; }
  const std::string& Token() const { return token_; }

 private:
  struct Level {
    bool array;
    size_t count;  // values of the array seen so far
    std::string key;
  };
  bool Value() {
    if (!levels_.empty() && levels_.back().array) ++levels_.back().count;
    return true;
  }
  std::vector<Level> levels_;
  std::string where_, token_;
};

// Line and column (1-based) of byte `offset` of `text`.
void Locate(std::string_view text, size_t offset, int& line, int& column) {
  offset = std::min(offset, text.size());
  line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
  size_t lineStart = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  column = static_cast<int>(offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
}

}  // namespace

bool ReadText(const std::filesystem::path& file, std::string& text, std::string& found) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  found.clear();
  if (status.type() == fs::file_type::not_found) found = "no file";
  else if (status.type() == fs::file_type::directory) found = "a folder";
  else if (ec) found = "a file that cannot be read (" + ec.message() + ")";
  else if (status.type() != fs::file_type::regular) found = "something that is not a file";
  if (!found.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    found = std::string("a file that cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    found = "a file that cannot be read (a read failed)";
    return false;
  }
  text = buffer.str();
  return true;
}

bool ReadFile(const std::filesystem::path& file, std::string_view what, std::string& text, FileError& error) {
  error = FileError{file.string(), {}, {}, 0, 0};
  std::string found;
  if (ReadText(file, text, found)) return true;
  error.message = "expected " + std::string(what) + ", found " + found;
  return false;
}

bool Parse(std::string_view text, const std::string& file, Json& out, FileError& error) {
  error = FileError{file, {}, {}, 0, 0};
  try {
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string what = e.what();
    error.message = what;
    if (size_t at = what.find(" at line "); at != std::string::npos) {
      std::sscanf(what.c_str() + at, " at line %d, column %d", &error.line, &error.column);
    }
    if (size_t colon = what.find(": ", what.find("parse error")); colon != std::string::npos) {
      error.message = what.substr(colon + 2);
    }
    // No position in the message: count lines up to the byte where parsing stopped.
    if (error.line == 0) Locate(text, e.byte > 0 ? e.byte - 1 : 0, error.line, error.column);
  } catch (const Json::exception&) {
    // A number the library cannot hold ("number overflow parsing '1e999'"): its message says
    // neither where nor in which value, so a second pass follows the document to it.
    PathTracker tracker;
    Json::sax_parse(text.begin(), text.end(), &tracker);
    std::string token = tracker.Token();
    if (token.size() > 40) token = token.substr(0, 37) + "...";
    error.where = tracker.Where().empty() ? "/" : tracker.Where();
    error.message = "expected a number, found a number too large (" + OneLine(token) + ")";
  }
  error.message = OneLine(error.message);
  return false;
}

std::string PointerToken(std::string_view key) {
  std::string out = "/";
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return OneLine(out);
}

std::string Describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "bool true" : "bool false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int " + value.dump();
    case Json::value_t::number_float: return "float " + value.dump();
    case Json::value_t::string: return "string " + Quote(value.get_ref<const std::string&>());
    case Json::value_t::array: return value.empty() ? "an empty array" : "an array of " + std::to_string(value.size());
    case Json::value_t::object: return value.empty() ? "an empty object" : "an object";
    default: return "nothing";
  }
}

std::string Suggest(std::string_view name, const std::vector<std::string>& candidates) {
  std::string hint = SuggestInline(name, candidates);
  return hint.empty() ? hint : " (" + hint.substr(2) + ")";
}

std::string SuggestInline(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string* best = nullptr;
  size_t bestDistance = std::max<size_t>(2, name.size() / 3) + 1;
  for (const auto& c : candidates) {
    // Lengths this far apart are this far apart at least; long input is not compared at all.
    size_t apart = name.size() > c.size() ? name.size() - c.size() : c.size() - name.size();
    if (apart >= bestDistance) continue;
    size_t d = EditDistance(name, c);
    // A candidate that shares nothing with the name is no hint ("Z" for "A").
    if (d < bestDistance && d < name.size() && d < c.size()) {
      bestDistance = d;
      best = &c;
    }
  }
  return best ? "; did you mean " + Quote(*best) + "?" : "";
}

std::string ListNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return out;
}

}  // namespace rt::json
