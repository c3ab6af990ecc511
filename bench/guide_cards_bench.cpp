// Opens the live page on 2,000 channels whose guide is cached (read from a 2,000-channel XMLTV
// guide into the account's guide service beforehand), in a window tall enough for 40 cards,
// and times the first drawn frame with and without the guide. Counts the cards that show
// their programme on now in that first frame. Prints figures and ratios only.
//
// Goal: now and next of every card on screen in the first frame (40 of 40), the guide adding
// at most one frame (16.7 ms) of work to the opening (processor time; the wall times are
// printed too, but on a shared machine they mostly measure the other processes).

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "browse/guide_lines.h"
#include "browse/live_tv_page.h"
#include "core/guide/guide.h"
#include "core/secure_profile_store.h"
#include "core/guide/guide_feed.h"

#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;

namespace {

constexpr int kChannels = 2000;
constexpr int kProgrammes = 48; // half an hour each: a day per channel
constexpr int kRuns = 11;
constexpr double kFrameMs = 1000.0 / 60.0;

QString xmlTime(qint64 epoch)
{
    return QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC).toString(QStringLiteral("yyyyMMddHHmmss")) + " +0000";
}

QByteArray xmltvGuide(qint64 from)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < kChannels; ++c)
        xml += "<channel id=\"ch" + QByteArray::number(c) + ".test\"><display-name>Channel " + QByteArray::number(c)
            + "</display-name></channel>\n";
    for (int c = 0; c < kChannels; ++c) {
        for (int p = 0; p < kProgrammes; ++p) {
            const qint64 start = from + p * 1800;
            xml += "<programme start=\"" + xmlTime(start).toUtf8() + "\" stop=\"" + xmlTime(start + 1800).toUtf8()
                + "\" channel=\"ch" + QByteArray::number(c) + ".test\"><title>Programme " + QByteArray::number(p)
                + " on " + QByteArray::number(c) + "</title><desc>About it</desc></programme>\n";
        }
    }
    return xml + "</tv>\n";
}

QList<IptvItem> channels(const QString &server)
{
    QList<IptvItem> items;
    for (int c = 0; c < kChannels; ++c) {
        IptvItem item;
        item.id = QString::number(1000 + c);
        item.name = QStringLiteral("Channel %1").arg(c);
        item.kind = MediaKind::live;
        item.group = QStringLiteral("Group %1").arg(c % 20);
        item.streamUrl = server + QStringLiteral("/live/u/p/%1.ts").arg(1000 + c);
        item.epgChannelId = QStringLiteral("ch%1.test").arg(c);
        items.append(item);
    }
    return items;
}

// The processor time the process spent until the frame, beside the wall time: on a busy
// machine the wall time mostly measures the other processes.
double g_cpuMs = 0;

double untilFrame(QQuickWindow &window, const std::function<void()> &work)
{
    QEventLoop loop;
    QElapsedTimer clock;
    std::clock_t cpuStart = 0;
    auto connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, [&] {
        clock.start();
        cpuStart = std::clock();
        work();
        window.update();
    });
    loop.exec();
    g_cpuMs = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The channel cards the view has made, and how many of them show a programme on now.
std::pair<int, int> cardsWithGuide(QQuickItem *root)
{
    int cards = 0;
    int withGuide = 0;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("channelCard") && item->isVisible()) {
            // On screen: inside the window (the grid also makes the rows just below it).
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (rect.bottom() <= root->height()) {
                ++cards;
                for (QQuickItem *now : item->findChildren<QQuickItem *>(QStringLiteral("guideNow"))) {
                    if (now->isVisible() && !now->property("text").toString().isEmpty())
                        ++withGuide;
                }
            }
            return;
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return {cards, withGuide};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    test::TempStore temp;
    Navigator navigator(nullptr);
    Navigator::setQmlInstance(&navigator);

    // The provider: the whole guide as XMLTV, no short listings.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 from = now - now % 1800 - 6 * 3600;
    test::TestHttpServer server;
    server.route(QStringLiteral("/xmltv.php"), test::TestReply{200, {}, xmltvGuide(from)});
    server.route(QStringLiteral("/player_api.php"), test::TestReply::json("{\"epg_listings\":[]}"));
    const IptvProfile profile{server.baseUrl(), QStringLiteral("u"), QStringLiteral("p")};

    GuideService guide(profile, *temp.store);
    test::run(guide.load());
    const auto refreshed = test::run(guide.refreshFromXmltv());
    if (!refreshed.ok() || !*refreshed.value) {
        std::fprintf(stderr, "the guide could not be read\n");
        return 1;
    }
    ServiceGuideFeed feed(&guide);
    const QList<IptvItem> items = channels(server.baseUrl());
    const CatalogPtr section = CompactCatalog::fromItems(MediaKind::live, items);

    auto withGuide = std::make_shared<BrowseServices>();
    withGuide->store = temp.store.get();
    withGuide->makePlayer = [](IptvItem, IptvProfile) -> Screen * { return new Screen(QUrl()); };
    withGuide->guide = &feed;
    auto withoutGuide = std::make_shared<BrowseServices>(*withGuide);
    withoutGuide->guide = nullptr;

    // Four columns of tiles 1.05 as wide as high: this height holds ten rows, 40 cards.
    QQuickView view;
    view.resize(1180, 2240);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.show();
    settle(50);

    std::vector<double> cpu;
    auto open = [&](const BrowseServicesPtr &services, std::pair<int, int> *counted) {
        auto *host = new Screen(QUrl());
        LiveTvPage *page = nullptr;
        const double ms = untilFrame(view, [&] {
            page = new LiveTvPage(host, section, profile, services);
            [[maybe_unused]] auto shown = navigator.push(host);
            view.setInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject *>(page))}});
            view.setSource(QUrl(QStringLiteral("qrc:/Tiravond/Browse/LiveTvPage.qml")));
        });
        // What the first frame showed: nothing ran between it and this count.
        cpu.push_back(g_cpuMs);
        if (counted)
            *counted = cardsWithGuide(view.rootObject());
        settle(30);
        view.setSource(QUrl());
        host->close();
        settle(30);
        return ms;
    };

    open(withoutGuide, nullptr); // warm-up: theme, controls and fonts loaded once
    open(withGuide, nullptr);
    std::vector<double> plain;
    std::vector<double> guided;
    std::vector<double> plainCpu;
    std::vector<double> guidedCpu;
    // Every run's first frame must show the guide on every card: the fewest seen are kept.
    std::pair<int, int> counted{0, 0};
    std::pair<int, int> fewest{INT_MAX, INT_MAX};
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(open(withoutGuide, nullptr));
        plainCpu.push_back(cpu.back());
        guided.push_back(open(withGuide, &counted));
        guidedCpu.push_back(cpu.back());
        fewest = {std::min(fewest.first, counted.first), std::min(fewest.second, counted.second)};
    }
    counted = fewest;
    // The lookups alone: now and next of the cards the first frame showed, from the cache.
    QElapsedTimer lookupClock;
    lookupClock.start();
    int found = 0;
    for (int row = 0; row < counted.first; ++row)
        found += feed.nowAndNext(section->item(CompactCatalog::Row(row))).now ? 1 : 0;
    const double lookupMs = double(lookupClock.nsecsElapsed()) / 1e6;

    // Medians of runs taken in turns, so other work on the machine weighs on both alike.
    const double plainMs = median(plain);
    const double guidedMs = median(guided);
    // The goal is judged on processor time: what the guide adds to the work of the first frame.
    const double addedMs = std::max(0.0, median(guidedCpu) - median(plainCpu));

    std::printf("live channels %d, guide of %d programmes each (cached)\n", kChannels, kProgrammes);
    std::printf("cards in the first frame %d, showing now and next %d (goal: all, at least 40)\n", counted.first,
                counted.second);
    std::printf("open live page to first frame without the guide %8.1f ms (median of %d; best %.1f)\n", plainMs, kRuns,
                *std::min_element(plain.begin(), plain.end()));
    std::printf("open live page to first frame with the guide    %8.1f ms (median of %d; best %.1f)\n", guidedMs, kRuns,
                *std::min_element(guided.begin(), guided.end()));
    std::printf("processor time to first frame without / with the guide %.1f / %.1f ms (medians)\n", median(plainCpu),
                median(guidedCpu));
    std::printf("  of which now and next of those cards from the guide %.2f ms (%d found)\n", lookupMs, found);
    std::printf("the guide adds %.1f ms of processor time = %.2f frames (goal <= 1)\n", addedMs, addedMs / kFrameMs);
    return counted.second == counted.first && counted.first >= 40 && addedMs <= kFrameMs ? 0 : 2;
}
