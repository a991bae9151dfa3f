#include "platform/prefs/PlayerPrefs.h"

namespace rt {
namespace {

PreferenceStore* installed = nullptr;

// Made on first use and never destroyed, so calls from other static destructors still work.
PreferenceStore& InMemory() {
  static PreferenceStore* store = PreferenceStore::OpenInMemory().release();
  return *store;
}

}  // namespace

PreferenceStore* PlayerPrefs::Use(PreferenceStore* store) {
  PreferenceStore* previous = installed;
  installed = store;
  return previous;
}

PreferenceStore& PlayerPrefs::Current() { return installed ? *installed : InMemory(); }

void PlayerPrefs::Forget(const PreferenceStore* store) {
  if (installed == store) installed = nullptr;
}

}  // namespace rt
