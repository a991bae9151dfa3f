#pragma once
// The persistent preference store: 32-bit integers and floats under case-sensitive string
// keys, kept in one SQLite file, `prefs.sqlite`, inside a folder of the user's choosing.
//
// A key holds exactly one value of one kind. Writing a float to a key that held an int
// replaces it; reading a key as the other kind reads as absent (0, or the caller's default),
// while HasKey still says the key exists.
//
// Every write is durable when the call returns: it is committed to the file with a full
// fsync before Set*/Delete* return, so a crash or a kill loses nothing already written. The
// game never flushes. A write the file refuses (a full disk, a store turned read-only) does
// not stop the game: it logs one error line naming the file, the key and the problem (once
// per key), the store keeps the change in memory for the rest of its life, so reads return
// it, and the file keeps everything it held; a later write of that key tries the file again. Reads are served from an in-memory copy loaded at open; the store holds
// the file's lock for its whole life, so no other process or connection can change the file
// under that copy, and the copy is updated only after the file has taken the change.
//
// A file at the store's path that is not one of ours (a foreign SQLite database, a damaged
// file, a store of a newer layout) is never changed: Open refuses it with one PrefsError
// line naming the file and the problem, and leaves it as it was. Open removes what an
// interrupted making of a new store left beside it ("prefs.sqlite.new-XXXXXX" and its
// journal), and nothing else.
//
// Main thread only. The store is neither copied nor moved, so a pointer to it (see
// PlayerPrefs) stays valid for its whole life.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// A store that cannot be opened. The message is one line that names the file, the problem
// and what to do about it.
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreferenceStore {
 public:
  static constexpr std::string_view kFileName = "prefs.sqlite";

  // The folder the store lives in unless a setting or `--prefs DIR` says otherwise:
  // $XDG_DATA_HOME/wildrun when that is set to an absolute path, else ~/.local/share/wildrun.
  static std::filesystem::path DefaultFolder();

  // Opens (creating when missing) `folder`/prefs.sqlite; creates the folder too. A missing or
  // zero-length file becomes a new, empty store. Throws PrefsError for anything else that is
  // not a healthy store of ours, or when another process or store has the file open.
  static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& folder);
  // A store that lives in memory only and forgets everything when destroyed.
  static std::unique_ptr<PreferenceStore> OpenInMemory();

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Reads; an absent key, or a key of the other kind, gives the default.
  int GetInt(std::string_view key) const { return GetInt(key, 0); }
  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key) const { return GetFloat(key, 0.0f); }
  float GetFloat(std::string_view key, float defaultValue) const;
  bool HasKey(std::string_view key) const;

  // Writes, durable on return unless the file refuses them (see above): they never throw.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // The store's file; empty for a store in memory.
  const std::filesystem::path& File() const { return file_; }
  size_t KeyCount() const { return values_.size(); }

 private:
  using Value = std::variant<int, float>;

  // Lets the mirror be searched with a string_view without building a std::string.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  PreferenceStore() = default;
  void Write(std::string_view key, Value value);
  void Attach();
  void Load();
  void Saved(std::string_view key);
  void Refused(std::string_view action, std::string_view key, bool everyKey = false);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;  // null for a store in memory
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
  // Keys whose value in memory the file refused: written again even when unchanged.
  std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
};

}  // namespace rt
