#include "platform/app/Application.h"

#include "platform/core/Log.h"

namespace rt {

void AppServices::OpenUrl(std::string_view address) {
  // Recorded and logged only: an address is data from the game and is never executed.
  openedUrls_.emplace_back(address);
  LogEvent("url", address);
}

void AppServices::Quit() {
  quitRequested_ = true;
  LogEvent("app", "quit requested");
}

AppServices& Application::Current() { return Engine::Current().Get<AppServices>(); }

}  // namespace rt
