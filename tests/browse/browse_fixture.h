#pragma once

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "browse/card_models.h"
#include "browse/section_page_p.h"
#include "core/category_ordering_p.h"
#include "core/compact_catalog.h"
#include "core/downloads/download_manager.h"
#include "core/iptv_repository.h"
#include "core/secure_profile_store.h"

#include "support/temp_store.h"
#include "support/test_util.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace tiravond::test {

inline IptvItem makeItem(MediaKind kind, const QString &id, const QString &name, std::optional<QString> group = {},
                         std::optional<QString> streamUrl = QStringLiteral("http://s.test/stream"))
{
    IptvItem item;
    item.kind = kind;
    item.id = id;
    item.name = name;
    item.group = std::move(group);
    item.streamUrl = std::move(streamUrl);
    return item;
}

// The section of `kind` as the host hands it over: the items of that kind, in their order.
inline CatalogPtr catalogOf(MediaKind kind, const QList<IptvItem> &items)
{
    return CompactCatalog::fromItems(kind, _onlyKind(items, kind));
}

// "NAME count" per category row.
inline QStringList categoryRows(const CategoryListModel &model)
{
    QStringList rows;
    for (const CategoryEntry &entry : model.entries())
        rows << entry.name + QLatin1Char(' ') + QString::number(entry.count);
    return rows;
}

inline QStringList cardIds(const CardGridModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids << model.idAt(row);
    return ids;
}

inline QVariant cardValue(const CardGridModel &model, int row, int role)
{
    return model.data(model.index(row), role);
}

// A navigator without a window (frames are the next turns of the event loop), a temporary
// store, a download manager of its own, and a player that only records what it was given.
struct BrowseFixture {
    TempStore temp;
    DownloadManager downloads;
    Navigator navigator{nullptr};
    std::shared_ptr<BrowseServices> services = std::make_shared<BrowseServices>();
    Screen *home = new Screen(QUrl());
    QList<IptvItem> played;
    // The channel list each live player was given (empty for other players).
    QList<ChannelList> playedChannels;
    QPointer<Screen> player;
    // The view drawn for the recording player (tests with a window set one).
    QUrl playerView;
    RepositoryLimits limits;

    explicit BrowseFixture(DownloadManagerSettings downloadSettings = {})
        : downloads(*temp.store, std::move(downloadSettings))
    {
        navigator.setDisposeDelay(Millis(0));
        services->store = temp.store.get();
        services->downloads = &downloads;
        services->makePlayer = [this](IptvItem item, IptvProfile) -> Screen * {
            played.append(item);
            playedChannels.append(ChannelList());
            player = new Screen(playerView);
            return player;
        };
        services->makeChannelPlayer = [this](IptvItem item, IptvProfile, ChannelList channels) -> Screen * {
            played.append(item);
            playedChannels.append(channels);
            player = new Screen(playerView);
            return player;
        };
        services->makeRepository = [this] { return std::make_unique<NetworkIptvRepository>(limits); };
        [[maybe_unused]] auto shown = navigator.push(home);
    }

    // A section host on the stack, holding the page that `make` builds for it.
    template<typename Page, typename Make>
    Page *open(Make make)
    {
        auto *host = new Screen(QUrl());
        Page *page = make(host);
        [[maybe_unused]] auto shown = navigator.push(host);
        // The page's own first read runs now; waiting for a second one settles the lists.
        if (!run(SectionPagePrivate::_loadPersonalLists(*page)).ok())
            QTest::qFail("the personal lists could not be read", __FILE__, __LINE__);
        return page;
    }

    void addFavorite(const IptvItem &item) { QVERIFY(run(temp.store->toggleFavorite(item)).ok()); }
    void addRecent(const IptvItem &item)
    {
        QVERIFY(run(temp.store->savePlaybackProgress(item, Millis(60000), Millis(3600000))).ok());
    }
};

} // namespace tiravond::test
