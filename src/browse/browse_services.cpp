/*
 * Builds the product's services: the process-wide store and download manager by address, and
 * factories that make a new player page or repository on each call.
 */
#include "browse/browse_services.h"

#include "core/downloads/download_manager.h"
#include "core/iptv_repository.h"
#include "core/secure_profile_store.h"
#include "player/desktop_player_page.h"

namespace tiravond {

std::shared_ptr<const BrowseServices> BrowseServices::forProduct()
{
    // Stays writable only in here: callers get it as const. The guide is not set, so it stays
    // null.
    auto services = std::make_shared<BrowseServices>();
    services->store = &SecureProfileStore::instance();
    services->downloads = &DownloadManager::instance();
    services->makePlayer = [](IptvItem item, IptvProfile profile) -> Screen * {
        return playerFor(std::move(item), std::move(profile));
    };
    services->makeChannelPlayer = [](IptvItem item, IptvProfile profile, ChannelList channels) -> Screen * {
        return playerFor(std::move(item), std::move(profile), std::move(channels));
    };
    services->makeRepository = [] { return std::make_unique<NetworkIptvRepository>(); };
    return services;
}

} // namespace tiravond
