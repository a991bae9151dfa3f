#pragma once
// The video network's interface, as the game calls it: is video supported on this platform,
// initialise with the game identifier, is a placement ready, show a placement.
//
// Placements are named by the network's configuration (AdNetworkSettings::placements); a call
// that names none, or names the empty text, uses the default placement. A placement becomes
// ready some time after initialisation and again some time after each show's result; while a
// video plays no placement is ready. Show returns at once and the result arrives later, on the
// main thread, through the options' callback. A show of a placement that is not ready reports
// Failed the same way. The calls work on the
// networks of the current engine (AdNetworks). Main thread only.

#include <functional>
#include <string_view>

namespace rt {

// Result codes as the network reports them.
enum class ShowResult : int { Failed = 0, Skipped = 1, Finished = 2 };
const char* ShowResultName(ShowResult result);  // "failed", "skipped", "finished"

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;  // may be empty: the result is dropped
};

class VideoAds {
 public:
  static bool IsSupported();
  // Starts the network; later calls (and calls on an unsupported platform) change nothing.
  static void Initialize(std::string_view gameId);
  static bool IsInitialized();
  static bool IsReady();  // the default placement
  static bool IsReady(std::string_view placement);
  static void Show(const ShowOptions& options = {});  // the default placement
  static void Show(std::string_view placement, const ShowOptions& options = {});
};

}  // namespace rt
