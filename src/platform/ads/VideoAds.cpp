/*
 * Passes each video call to the AdNetworks current at that moment and keeps no state here; support
 * and initialisation are read straight from its fields, and the overloads without a placement send
 * an empty name to the same functions.
 */
#include "platform/ads/VideoAds.h"

#include "platform/ads/AdNetworks.h"

namespace rt {

bool VideoAds::IsSupported() { return AdNetworks::Current().settings_.videoSupported; }
void VideoAds::Initialize(std::string_view gameId) { AdNetworks::Current().InitializeVideo(gameId); }
bool VideoAds::IsInitialized() { return AdNetworks::Current().videoInitialized_; }
bool VideoAds::IsReady() { return AdNetworks::Current().VideoReady({}); }
bool VideoAds::IsReady(std::string_view placement) { return AdNetworks::Current().VideoReady(placement); }
void VideoAds::Show(const ShowOptions& options) { AdNetworks::Current().ShowVideo({}, options); }
void VideoAds::Show(std::string_view placement, const ShowOptions& options) {
  AdNetworks::Current().ShowVideo(placement, options);
}

}  // namespace rt
