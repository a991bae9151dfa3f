#include "platform/ads/AdNetworkSettings.h"

namespace rt {

AdNetworkSettings& AdNetworkSettings::Current() {
  static AdNetworkSettings settings;
  return settings;
}

AdIdentifiers& AdIdentifiers::Current() {
  static AdIdentifiers identifiers;
  return identifiers;
}

}  // namespace rt
