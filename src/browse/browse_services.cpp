#include "browse/browse_services.h"

#include "app/home_screen.h"
#include "browse/live_tv_page.h"
#include "browse/poster_page.h"
#include "core/downloads/download_manager.h"
#include "core/iptv_repository.h"
#include "core/secure_profile_store.h"
#include "player/desktop_player_page.h"

namespace tiravond {

std::shared_ptr<const BrowseServices> BrowseServices::forProduct()
{
    auto services = std::make_shared<BrowseServices>();
    services->store = &SecureProfileStore::instance();
    services->downloads = &DownloadManager::instance();
    services->makePlayer = [](IptvItem item, IptvProfile profile) -> Screen * {
        return playerFor(std::move(item), std::move(profile));
    };
    services->makeRepository = [] { return std::make_unique<NetworkIptvRepository>(); };
    return services;
}

void installBrowsePages(BrowseServicesPtr services)
{
    RefreshableContentPage::setSectionFactory([services](RefreshableContentPage &host) -> QObject * {
        switch (host.kind()) {
        case MediaKind::live:
            return new LiveTvPage(&host, host.items(), host.profile(), services);
        case MediaKind::movie:
            return new CatalogPage(&host, host.items(), QStringLiteral("Movies"), host.profile(), services);
        case MediaKind::series:
            return new SeriesCatalogPage(&host, host.items(), host.profile(), services);
        }
        return nullptr;
    });
}

} // namespace tiravond
