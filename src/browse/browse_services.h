#pragma once

#include "core/channel_list.h"
#include "core/models.h"

#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace tiravond {

class DownloadManager;
class CustomerLineup;
class GuideFeed;
class NetworkIptvRepository;
class Screen;
class SecureProfileStore;

// What the browsing pages use from the rest of the system. The product's instance uses the
// process-wide store and download manager and the real player; tests replace any of it.
struct BrowseServices {
    SecureProfileStore *store = nullptr;
    // Absent on pages that never show downloads.
    DownloadManager *downloads = nullptr;
    // The player page for an item (playerFor in the product).
    std::function<Screen *(IptvItem, IptvProfile)> makePlayer;
    // The player page for a live channel that switches within the channels shown beside it,
    // in their order; makePlayer when absent.
    std::function<Screen *(IptvItem, IptvProfile, ChannelList)> makeChannelPlayer;
    // A player API client with an HTTP client of its own (series episodes).
    std::function<std::unique_ptr<NetworkIptvRepository>()> makeRepository;
    // Hands a web page (a trailer) to the desktop's browser; the platform's when absent.
    std::function<bool(QUrl)> openWebPage;
    // The signed-in account's programme guide (the home screen's); the live page shows no
    // guide without it.
    QPointer<GuideFeed> guide;
    // The signed-in account's order and hidden entries; the standard arrangement without one.
    QPointer<CustomerLineup> lineup;
    // Sections larger than this are grouped this many items per turn of the event loop, so
    // opening 250k movies never holds the loop for long.
    qsizetype preparationSlice = 5000;

    static std::shared_ptr<const BrowseServices> forProduct();
};

using BrowseServicesPtr = std::shared_ptr<const BrowseServices>;

} // namespace tiravond
