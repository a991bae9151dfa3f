#pragma once
// Application services: what the game asks of the device it runs on.
//
// Every answer is a setting of the current engine's AppServices, so a run decides them from
// outside ("--set app.mobilePlatform=true") and tests from code:
//   app.identifier       the application identifier       (default "com.wildrun.game")
//   app.internetReachable whether the internet is reachable (default true)
//   app.mobilePlatform   whether this is a phone or tablet (default false)
// Opening a web address records it (OpenedUrls) and writes a "url" entry to the event log;
// nothing is started, and the address never reaches a shell. Quit records the request and
// logs it ("app" entry); the front end's loop checks QuitRequested and ends the run.
//
// AppServices is a system of the engine (created on first use), so each engine, and so each
// test, starts from empty settings. Application is the static facade the game calls. Main
// thread only; an engine must be running.

#include "platform/app/Settings.h"
#include "platform/core/Engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace rt {

class AppServices : public System {
 public:
  static constexpr std::string_view kIdentifierKey = "app.identifier";
  static constexpr std::string_view kInternetReachableKey = "app.internetReachable";
  static constexpr std::string_view kMobilePlatformKey = "app.mobilePlatform";
  static constexpr std::string_view kDefaultIdentifier = "com.wildrun.game";

  Settings settings;

  void OpenUrl(std::string_view address);
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }  // oldest first

  std::string Identifier() const { return settings.GetString(kIdentifierKey, kDefaultIdentifier); }
  bool InternetReachable() const { return settings.GetBool(kInternetReachableKey, true); }
  bool IsMobilePlatform() const { return settings.GetBool(kMobilePlatformKey, false); }

  void Quit();
  bool QuitRequested() const { return quitRequested_; }
  void CancelQuit() { quitRequested_ = false; }  // the front end declined (or a test resets)

 private:
  std::vector<std::string> openedUrls_;
  bool quitRequested_ = false;
};

class Application {
 public:
  static AppServices& Current();  // the current engine's, created on first use
  static Settings& CurrentSettings() { return Current().settings; }

  static void OpenUrl(std::string_view address) { Current().OpenUrl(address); }
  static const std::vector<std::string>& OpenedUrls() { return Current().OpenedUrls(); }
  static std::string Identifier() { return Current().Identifier(); }
  static bool InternetReachable() { return Current().InternetReachable(); }
  static bool IsMobilePlatform() { return Current().IsMobilePlatform(); }
  static void Quit() { Current().Quit(); }
  static bool QuitRequested() { return Current().QuitRequested(); }
};

}  // namespace rt
