// Opens the movie page for 250k generated movies in 2,000 categories and selects a provider
// category, each timed to its first drawn frame, beside the time to copy the 250k-item list
// once in the same run (the floor). A 1 ms probe timer measures the longest stretch during
// which the event loop could not run. Then types a search into "ALL" letter by letter, each
// keystroke timed to its drawn frame. Prints figures and ratios only.
//
// Goals: opening <= 8 x the floor; no stretch over 50 ms; while the 250k movies are grouped
// no stretch over 16 ms; each keystroke of the item search over the 250k names within 16 ms
// (its longest stretch, the frame included); a sort of the 250k movies A-Z: no stretch over
// 16 ms, and its first sorted frame within 1.5 x the open of the page.

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "browse/poster_page.h"
#include "browse/section_page_p.h"
#include "browse/grid_order.h"
#include "core/category_ordering.h"
#include "core/secure_profile_store.h"

#include "support/temp_store.h"

#include "stall_probe.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;

namespace {

constexpr int kMovies = 250000;
constexpr int kCategories = 2000;

// Titles made of common words, some with accented letters, so a search narrows as it would
// in a real catalog.
QString movieTitle(int i)
{
    static const char *const first[] = {"The Silent", "Last",    "Dark",    "Éternel", "Golden", "Broken",  "Wild",
                                        "Größte",     "Hidden",  "Lost",    "Red",     "Secret", "Frozen",  "Brave",
                                        "Midnight",   "Crimson", "Distant", "Falling", "Señor",  "Electric"};
    static const char *const second[] = {"River",  "Kingdom", "Summer", "Road",   "Empire", "Garden", "Storm", "Heart",
                                         "City",   "Island",  "Mirror", "Shadow", "Ocean",  "Night",  "Dream", "Train",
                                         "Valley", "Fire",    "Crown",  "Winter", "Sky",    "Hunter", "Legacy"};
    return QStringLiteral("%1 %2 %3 (%4)")
        .arg(QString::fromUtf8(first[i % 20]), QString::fromUtf8(second[(i / 20) % 23]))
        .arg(i / 460 + 1)
        .arg(1960 + i % 64);
}

QList<IptvItem> generateMovies()
{
    static const char *const kinds[] = {"EN | Action", "Hindi", "PK Drama", "Kids", "Hollywood", "Punjabi",
                                        "Documentary", "Bollywood", "Comedy", "UK Crime"};
    QList<IptvItem> items;
    items.reserve(kMovies);
    for (int i = 0; i < kMovies; ++i) {
        IptvItem item;
        item.id = QString::number(100000 + (i * 7919) % kMovies);
        item.name = movieTitle(i);
        item.kind = MediaKind::movie;
        item.streamUrl = QStringLiteral("http://provider.example.test:8080/movie/user/pass/%1.mkv").arg(i);
        item.logoUrl = QStringLiteral("http://127.0.0.1:9/poster/%1.jpg").arg(i); // refused at once
        const int category = (i * 31) % kCategories;
        item.group = QStringLiteral("%1 %2 %3").arg(QLatin1String(kinds[category % 10])).arg(category).arg(1990 + category % 35);
        items.append(item);
    }
    return items;
}


// Runs `work` from the event loop and returns the milliseconds until the window has drawn a
// frame after it.
double untilFrame(QQuickWindow &window, const std::function<void()> &work)
{
    QEventLoop loop;
    QElapsedTimer clock;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(0, [&] {
        clock.start();
        work();
        window.update();
    });
    loop.exec();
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

} // namespace

int main(int argc, char **argv)
{
    // Under a display (xvfb-run) the scene graph renders on its own thread as in the product;
    // offscreen it rasterises on this thread, which adds to the stretches.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    test::TempStore temp;
    Navigator navigator(nullptr);
    Navigator::setQmlInstance(&navigator);
    auto services = std::make_shared<BrowseServices>();
    services->store = temp.store.get();
    services->makePlayer = [](IptvItem, IptvProfile) -> Screen * { return new Screen(QUrl()); };

    const QList<IptvItem> catalog = generateMovies();
    const CatalogPtr section = CompactCatalog::fromItems(MediaKind::movie, catalog);

    // The floor: one copy of every item.
    QElapsedTimer floorClock;
    floorClock.start();
    QList<IptvItem> copy;
    copy.reserve(catalog.size());
    for (const IptvItem &item : catalog)
        copy.append(item);
    const double floorMs = double(floorClock.nsecsElapsed()) / 1e6;
    copy.clear();

    QQuickView view;
    view.resize(1180, 760);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.show();
    settle(50);
    StallProbe probe;

    // Warm-up: the home screen has loaded the theme, controls and fonts before a section
    // opens; a small section loads them here so the figures below are the section's own.
    {
        auto *warmHost = new Screen(QUrl());
        auto *warmPage = new CatalogPage(warmHost, CompactCatalog::fromItems(MediaKind::movie, catalog.mid(0, 50)),
                                         QStringLiteral("Movies"), IptvProfile{}, services);
        [[maybe_unused]] auto shown = navigator.push(warmHost);
        probe.start();
        const double coldMs = untilFrame(view, [&] {
            view.setInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject *>(warmPage))}});
            view.setSource(QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")));
        });
        std::printf("warm-up: first view in the process (50 movies) %.1f ms, longest stretch %.1f ms\n", coldMs,
                    probe.stopMs());
        view.setSource(QUrl());
        warmHost->close();
        settle(50);
    }

    // Opening: the page prepares the section, the view draws it for the first time.
    auto *host = new Screen(QUrl());
    CatalogPage *page = nullptr;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    double prepareMs = 0;
    const double openMs = untilFrame(view, [&] {
        QElapsedTimer step;
        step.start();
        page = new CatalogPage(host, section, QStringLiteral("Movies"), IptvProfile{}, services);
        [[maybe_unused]] auto shown = navigator.push(host);
        prepareMs = double(step.nsecsElapsed()) / 1e6;
        view.setInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject *>(page))}});
        view.setSource(QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")));
    });
    const double firstFrameStallMs = probe.stopMs();
    // The provider's categories, grouped a slice per turn after the first frame.
    probe.start();
    QEventLoop grouping;
    QObject::connect(page, &SectionPage::prepared, &grouping, &QEventLoop::quit);
    if (page->preparing())
        grouping.exec();
    const double groupedMs = double(clock.nsecsElapsed()) / 1e6;
    const double groupingStallMs = probe.stopMs();
    settle(100); // the personal lists arrive
    if (view.status() != QQuickView::Ready || page->cards()->count() != kMovies) {
        std::fprintf(stderr, "the page did not open: status %d, %d cards\n", int(view.status()), page->cards()->count());
        return 1;
    }

    // Selecting a provider category: sorted newest first on its first showing.
    const QString category = page->baseCategoryNames().at(page->baseCategoryNames().size() / 2);
    probe.start();
    const double selectMs = untilFrame(view, [&] { page->selectCategory(category); });
    const double selectStallMs = probe.stopMs();

    // Rebuild as a download notification would cause it, in "ALL".
    page->selectCategory(kAllCategory);
    settle(20);
    probe.start();
    const double rebuildMs = untilFrame(view, [&] { SectionPagePrivate::_onDownloadProgressChanged(*page); });
    const double rebuildStallMs = probe.stopMs();

    // The item search in "ALL", typed letter by letter once the names are folded.
    while (page->preparingSearch())
        settle(10);
    const QString query = QStringLiteral("silent river 4");
    std::vector<double> keyMs;
    std::vector<double> keyStallMs;
    std::vector<double> keyOwnMs;
    for (qsizetype length = 1; length <= query.size(); ++length) {
        probe.start();
        double ownMs = 0;
        keyMs.push_back(untilFrame(view, [&] {
            QElapsedTimer own;
            own.start();
            page->setItemQuery(query.left(length));
            ownMs = double(own.nsecsElapsed()) / 1e6;
        }));
        keyOwnMs.push_back(ownMs);
        keyStallMs.push_back(probe.stopMs());
        settle(5);
    }
    const qsizetype found = page->cards()->count();
    // The result is the one QString's case-insensitive search gives.
    qsizetype expected = 0;
    for (const IptvItem &item : catalog)
        expected += item.name.contains(query.toLower(), Qt::CaseInsensitive) ? 1 : 0;
    if (found != expected || found == 0) {
        std::fprintf(stderr, "the search found %lld movies, not %lld\n", qlonglong(found), qlonglong(expected));
        return 1;
    }
    // Deleting the query letter by letter, each shorter query searched anew.
    std::vector<double> backStallMs;
    for (qsizetype length = query.size() - 1; length >= 1; --length) {
        probe.start();
        untilFrame(view, [&] { page->setItemQuery(query.left(length)); });
        backStallMs.push_back(probe.stopMs());
        settle(5);
    }

    // The work of the A-Z index alone, in one go (what the slices below share out).
    double indexMs = 0;
    {
        QElapsedTimer indexClock;
        indexClock.start();
        CatalogOrder index(section, GridOrder::name);
        index.build(std::chrono::hours(1));
        indexMs = double(indexClock.nsecsElapsed()) / 1e6;
    }
    // Sorting "ALL" A-Z: the index is built a slice per turn; timed to the first frame that
    // shows the sorted grid.
    page->setItemQuery(QString());
    settle(20);
    probe.start();
    QElapsedTimer sortClock;
    sortClock.start();
    page->setGridOrder(GridOrder::name);
    while (page->sorting())
        settle(1);
    untilFrame(view, [] {});
    const double sortMs = double(sortClock.nsecsElapsed()) / 1e6;
    const double sortStallMs = probe.stopMs();
    {
        std::string first;
        QString firstId;
        for (CompactCatalog::Row row = 0; row < section->size(); ++row) {
            std::string key;
            appendNameSortKey(section->nameUtf8(row), key);
            if (firstId.isEmpty() || key < first) {
                first = std::move(key);
                firstId = section->id(row);
            }
        }
        if (page->cards()->count() != kMovies || page->cards()->idAt(0) != firstId) {
            std::fprintf(stderr, "the sort did not put the first name first\n");
            return 1;
        }
    }

    std::printf("movies %d in %lld categories\n", kMovies, qlonglong(page->baseGroups().size() - 1));
    std::printf("floor: copy of the item list   %8.1f ms\n", floorMs);
    std::printf("open movie page to first frame %8.1f ms  %5.2f x floor (goal <= 8)\n", openMs, openMs / floorMs);
    std::printf("  of which the page's own setup %8.1f ms\n", prepareMs);
    std::printf("all categories grouped after   %8.1f ms  %5.2f x floor\n", groupedMs, groupedMs / floorMs);
    std::printf("select \"%s\" (%lld items)      %8.1f ms  %5.2f x floor\n", qPrintable(category),
                qlonglong(page->cards()->count() ? page->catalogByGroup().items(category).size() : 0), selectMs,
                selectMs / floorMs);
    std::printf("rebuild on a download change   %8.1f ms  %5.2f x floor\n", rebuildMs, rebuildMs / floorMs);
    std::printf("longest stretch (goal <= 50 ms): open to first frame %.1f ms, grouping %.1f ms, select %.1f ms, "
                "rebuild %.1f ms\n",
                firstFrameStallMs, groupingStallMs, selectStallMs, rebuildStallMs);
    std::printf("longest stretch while grouping %d movies %6.1f ms  %5.2f x goal (goal <= 16 ms)\n", kMovies,
                groupingStallMs, groupingStallMs / 16.0);
    const double worstKey = *std::max_element(keyStallMs.begin(), keyStallMs.end());
    std::printf("item search \"%s\" typed in \"ALL\" (%lld found): per keystroke to its frame median %.1f ms, "
                "worst %.1f ms\n",
                qPrintable(query), qlonglong(found), median(keyMs), *std::max_element(keyMs.begin(), keyMs.end()));
    std::printf("item search per keystroke, longest stretch: median %6.1f ms  %5.2f x goal, worst %.1f ms  %5.2f x "
                "goal (goal <= 16 ms)\n",
                median(keyStallMs), median(keyStallMs) / 16.0, worstKey, worstKey / 16.0);
    std::printf("  of which the page's own work (search and grid update): median %.1f ms, worst %.1f ms\n",
                median(keyOwnMs), *std::max_element(keyOwnMs.begin(), keyOwnMs.end()));
    std::printf("  deleting it letter by letter: median %.1f ms, worst %.1f ms\n", median(backStallMs),
                *std::max_element(backStallMs.begin(), backStallMs.end()));
    std::printf("sort index of %d movies A-Z built in one go %.1f ms\n", kMovies, indexMs);
    std::printf("sort of %d movies A-Z: first sorted frame %.1f ms  %5.2f x the open of the page (goal <= 1.5)\n",
                kMovies, sortMs, sortMs / openMs);
    std::printf("sort of %d movies A-Z: longest stretch %6.1f ms  %5.2f x goal (goal <= 16 ms)\n", kMovies,
                sortStallMs, sortStallMs / 16.0);
    return 0;
}
