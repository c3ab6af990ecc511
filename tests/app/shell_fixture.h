#pragma once

#include "app/app_services.h"
#include "shell/navigator.h"
#include "core/secure_profile_store.h"

#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QUrlQuery>

#include <memory>

namespace tiravond::test {

// Everything a screen needs, in temporary folders: the real store, a loopback server for the
// resolve-portal endpoint and the portals, a navigator, and timings shortened for tests.
struct ShellFixture {
    // Declared before the services and the navigator because members are destroyed in reverse
    // order: the store outlives both, and the constructor hands the services only a pointer to it.
    TempStore temp;
    TestHttpServer server;
    std::shared_ptr<AppServices> services = std::make_shared<AppServices>();
    Navigator navigator{nullptr};
    QDateTime clockNow = QDateTime(QDate(2025, 3, 14), QTime(9, 26));

    static constexpr int kWaitMs = 5000; // upper bound for waits that normally end in milliseconds

    ShellFixture()
    {
        services->store = temp.store.get();
        services->resolvePortalUrl = server.baseUrl() + QStringLiteral("/api/resolve-portal.php");
        // The .invalid top-level domain is reserved and does not resolve, so falling back to this
        // host cannot reach a real portal.
        services->fallbackPortalHost = QStringLiteral("fallback.invalid");
        services->resolveTimeout = Millis(1000);
        services->repositoryLimits.authentication = Millis(300);
        services->repositoryLimits.categories = Millis(1000);
        services->repositoryLimits.itemsHead = Millis(1000);
        services->repositoryLimits.chunkGap = Millis(1000);
        services->timings.splashDelay = Millis(1);
        services->timings.refreshPause = Millis(40);
        services->timings.progressTick = Millis(2);
        services->timings.retryWait = Millis(30);
        services->timings.completedHold = Millis(5);
        // Reads clockNow at each call, so a test moves time by assigning that member. The lambda
        // holds this: the fixture must not be copied or moved, and the clock must not be called
        // after it is gone.
        services->clock = [this] { return clockNow; };
        navigator.setMessageDuration(Millis(100));
        navigator.setDisposeDelay(Millis(0));
    }

    // The player API of portal `name` ("/p1" ...): answers every action from `replies`, the
    // authentication (no action) with `auth`.
    void portal(const QString &name, TestReply auth, QHash<QString, TestReply> replies = {})
    {
        // The slash is added here, so the name is passed bare: "p1" gives the path
        // "/p1/player_api.php". The handler keeps its own copies of the replies because it runs
        // long after this call has returned.
        server.route(QLatin1Char('/') + name + QStringLiteral("/player_api.php"),
                     [auth, replies](const RecordedRequest &request) {
                         const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
                         if (action.isEmpty())
                             return auth;
                         // An action without a reply gets an empty list, so a test names only the
                         // actions it cares about.
                         return replies.value(action, TestReply::json("[]"));
                     });
    }

    QString portalUrl(const QString &name) const { return server.baseUrl() + QLatin1Char('/') + name; }

    IptvProfile profileFor(const QString &portalName) const
    {
        IptvProfile profile{portalUrl(portalName), QStringLiteral("user"), QStringLiteral("pass")};
        profile.displayUsername = QStringLiteral("Display");
        return profile;
    }

    // The actions the portal was asked for, in order (authentication is "").
    QStringList actionsOf(const QString &portalName) const
    {
        QStringList actions;
        // The path must be built exactly as in portal(), or the list comes back empty.
        for (const RecordedRequest &request : server.requestsFor(QLatin1Char('/') + portalName + QStringLiteral("/player_api.php")))
            actions << QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
        return actions;
    }

    // The requests made besides the home screen's account check at start (a player API call
    // without an action): a start from the cache asks for nothing else.
    int requestsBesidesAccountCheck() const
    {
        int count = 0;
        for (const RecordedRequest &request : server.requests()) {
            if (!request.url().path().endsWith(QStringLiteral("/player_api.php"))
                || QUrlQuery(request.url()).hasQueryItem(QStringLiteral("action")))
                ++count;
        }
        return count;
    }

    template<typename S>
    S *topAs() const
    {
        // Null when the top screen is of another type, which lets a test wait on the result until
        // the screen appears.
        return qobject_cast<S *>(navigator.top());
    }
};

inline IptvItem item(const QString &id, MediaKind kind)
{
    IptvItem result;
    result.id = id;
    result.name = QStringLiteral("Item ") + id;
    result.kind = kind;
    result.streamUrl = QStringLiteral("http://example.invalid/") + id;
    return result;
}

inline TestReply authOk()
{
    // Read as Unix seconds, exp_date is later than the starting value of clockNow, so the account
    // has not run out on the fixture's clock.
    return TestReply::json(q("{'user_info':{'auth':1,'status':'Active','exp_date':'1767225600'}}"));
}

} // namespace tiravond::test

namespace tiravond::test {

// The catalog actions of one section answering `count` records.
inline QHash<QString, TestReply> sectionReplies(MediaKind kind, int count, int headDelayMs = 0)
{
    QByteArray records = "[";
    for (int i = 1; i <= count; ++i) {
        const QByteArray id = QByteArray::number(i);
        // The comma goes before each record but the first: a count of 2 gives [{..1..},{..2..}],
        // and 0 gives a valid empty list.
        if (i > 1)
            records += ',';
        records += kind == MediaKind::series ? "{\"series_id\":" + id + ",\"name\":\"S" + id + "\"}"
                                             : "{\"stream_id\":" + id + ",\"name\":\"N" + id + "\"}";
    }
    records += ']';
    TestReply items = TestReply::json(records);
    // Only the item list is delayed. The categories answer at once, so a test can look at the
    // state between the two.
    items.headDelayMs = headDelayMs;
    switch (kind) {
    case MediaKind::live:
        return {{QStringLiteral("get_live_categories"), TestReply::json("[]")}, {QStringLiteral("get_live_streams"), items}};
    case MediaKind::movie:
        return {{QStringLiteral("get_vod_categories"), TestReply::json("[]")}, {QStringLiteral("get_vod_streams"), items}};
    case MediaKind::series:
        // Series leaves the switch for the return below it, which gives the function a result on
        // every path without a default case.
        break;
    }
    return {{QStringLiteral("get_series_categories"), TestReply::json("[]")}, {QStringLiteral("get_series"), items}};
}

inline QString itemsAction(MediaKind kind)
{
    // These names must stay equal to the item keys in sectionReplies(), since tests look for them
    // among the recorded actions.
    switch (kind) {
    case MediaKind::live:
        return QStringLiteral("get_live_streams");
    case MediaKind::movie:
        return QStringLiteral("get_vod_streams");
    case MediaKind::series:
        break;
    }
    return QStringLiteral("get_series");
}

} // namespace tiravond::test
