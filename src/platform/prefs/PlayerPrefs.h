#pragma once
// The game's way to the preference store: process-wide static functions, called as
// `rt::PlayerPrefs::GetInt("LevelsUnlocked")`, that forward to the current store.
//
// The front end opens the user's store and installs it with Use; a test installs its own.
// With none installed (or after the installed store is destroyed) the calls go to a
// process-wide store in memory, so code run by unrelated tests never touches the user's
// folder. Installing does not transfer ownership: whoever opened the store keeps it, and a
// store uninstalls itself when destroyed. Main thread only.

#include "platform/prefs/PreferenceStore.h"

#include <string_view>

namespace rt {

class PlayerPrefs {
 public:
  // Makes `store` current (nullptr: back to the in-memory store) and returns the store that
  // was installed before, or nullptr when that was the in-memory one.
  static PreferenceStore* Use(PreferenceStore* store);
  // The store the calls below go to.
  static PreferenceStore& Current();

  static int GetInt(std::string_view key) { return Current().GetInt(key); }
  static int GetInt(std::string_view key, int defaultValue) {
    return Current().GetInt(key, defaultValue);
  }
  static float GetFloat(std::string_view key) { return Current().GetFloat(key); }
  static float GetFloat(std::string_view key, float defaultValue) {
    return Current().GetFloat(key, defaultValue);
  }
  static void SetInt(std::string_view key, int value) { Current().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
  static bool HasKey(std::string_view key) { return Current().HasKey(key); }
  static void DeleteKey(std::string_view key) { Current().DeleteKey(key); }
  static void DeleteAll() { Current().DeleteAll(); }

 private:
  friend class PreferenceStore;
  // Called by a store being destroyed: when it is current, the in-memory store takes over.
  static void Forget(const PreferenceStore* store);
};

// Installs a store for the life of a scope (a test, say) and puts the previous one back.
class ScopedPlayerPrefs {
 public:
  explicit ScopedPlayerPrefs(PreferenceStore& store) : previous_(PlayerPrefs::Use(&store)) {}
  ~ScopedPlayerPrefs() { PlayerPrefs::Use(previous_); }
  ScopedPlayerPrefs(const ScopedPlayerPrefs&) = delete;
  ScopedPlayerPrefs& operator=(const ScopedPlayerPrefs&) = delete;

 private:
  PreferenceStore* previous_;
};

}  // namespace rt
