// The customer's arrangement at catalog scale: 250k movies in 1,000 categories, 500 of them in
// the customer's order and 200 hidden, against the same with no arrangement, in the same run.
// (1) Opening the movie page until all its categories are grouped and drawn; (2) a refresh from
// the loopback server whose catalog the open page takes, until it is grouped and drawn. Medians
// of interleaved runs. Figures only: nothing here fails.
//
// Goals: opening with the arrangement / without <= 1.1; refresh with it / without <= 1.05.

#include "shell/navigator.h"
#include "browse/browse_services.h"
#include "browse/poster_page.h"
#include "browse/provider_images.h"
#include "core/iptv_repository.h"
#include "core/lineup.h"
#include "core/secure_profile_store.h"

#include "support/temp_store.h"
#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Statically linked QML plugins are registered only when something refers to them; without these
// lines the engine would not find the modules.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;

namespace {

constexpr int kMovies = 250000;
// Multiplying by 31, which shares no factor with 1000, spreads the movies evenly: each category
// gets exactly 250.
constexpr int kCategories = 1000;
// The ordered categories are the even numbers 0 to 998, the hidden ones 1, 6, 11 up to 996. A
// hundred of them, such as 6 and 16, are both ordered and hidden. Raising either count means
// checking that the numbers stay below kCategories.
constexpr int kOrdered = 500;
constexpr int kHidden = 200;
// An odd count, so that the median is a run really measured, the fourth of seven.
constexpr int kRuns = 7;

// The server's answer and the customer's arrangement both take their names from here, and the
// arrangement refers to categories by name alone. Number 36 is "EN | Category 36 (1991)" in both.
QByteArray categoryName(int i) { return "EN | Category " + QByteArray::number(i) + " (" + QByteArray::number(1990 + i % 35) + ")"; }

QByteArray movieBody()
{
    QByteArray body;
    // Room for 330 bytes a movie plus the two brackets, about 82.5 MB, so the array need not
    // regrow while it is filled.
    body.reserve(qsizetype(kMovies) * 330 + 2);
    body += '[';
    for (int i = 0; i < kMovies; ++i) {
        if (i > 0)
            body += ',';
        // Starting at 100000 keeps every id at six digits, so the "added" value is always ten
        // digits long, as in 1700100000.
        const QByteArray n = QByteArray::number(100000 + i);
        const QByteArray category = QByteArray::number((i * 31) % kCategories);
        body += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"Movie " + n
            + " (2023)\",\"stream_type\":\"movie\",\"stream_id\":" + n
            + ",\"stream_icon\":\"http://127.0.0.1:9/p/" + n + ".jpg\",\"rating\":\"7.3\",\"added\":\"1700" + n
            + "\",\"is_adult\":0,\"category_id\":\"" + category + "\",\"container_extension\":\"mkv\"}";
    }
    body += ']';
    return body;
}

QByteArray categoriesBody()
{
    // The ids are the plain numbers 0 to 999 as strings, the same form that movieBody() writes
    // into category_id.
    QByteArray body = "[";
    for (int i = 0; i < kCategories; ++i)
        body += (i ? "," : "") + QByteArray("{\"category_id\":\"") + QByteArray::number(i) + "\",\"category_name\":\""
            + categoryName(i) + "\",\"parent_id\":0}";
    return body + "]";
}

// Runs the event loop for the given time, so that queued work such as showing and deferred
// deletion can go on.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes a copy, so sorting leaves the caller's runs in the order measured. An empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Waits until the page has grouped its section, then for the frame drawn after that.
void untilGroupedAndDrawn(SectionPage &page, QQuickWindow &window)
{
    // The state is tested first because a page that has already finished would not emit the signal
    // again, and the loop would wait for good.
    if (page.preparing()) {
        QEventLoop grouping;
        QObject::connect(&page, &SectionPage::prepared, &grouping, &QEventLoop::quit);
        grouping.exec();
    }
    QEventLoop frame;
    // The signal can come from the render thread, so the connection is queued and the loop is
    // ended from its own thread. The frame is requested explicitly because an unchanged window
    // might otherwise draw none.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &frame, &QEventLoop::quit, Qt::QueuedConnection);
    window.update();
    frame.exec();
}

// The lineup is a plain pointer owned by the application object; services refers to the same one,
// so both views of the arrangement agree.
struct Setup {
    std::shared_ptr<BrowseServices> services;
    CustomerLineup *lineup;
};

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when the application object is created, so it has to be chosen before
    // that. Without a display the run goes offscreen; with one, OpenGL is asked for.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    test::TempStore temp;
    Navigator navigator(nullptr);
    Navigator::setQmlInstance(&navigator);

    test::TestHttpServer server;
    // Built once before any timing. The handler refers to it instead of copying it, so it must
    // stay alive while requests are served.
    const QByteArray body = movieBody();
    server.route(QStringLiteral("/player_api.php"), [&body](const test::RecordedRequest &request) {
        if (request.target.contains("action=get_vod_categories"))
            return test::TestReply::json(categoriesBody());
        // Every request other than the category list is answered with the full movie list. The
        // server runs in this thread, so serving is part of each refresh time, the same for both
        // setups.
        return test::TestReply::json(body);
    });
    const IptvProfile profile{server.baseUrl(), QStringLiteral("user"), QStringLiteral("pass")};
    NetworkIptvRepository repository;
    auto fetched = test::run(repository.refreshMovies(profile));
    if (!fetched.ok() || (*fetched.value)->size() != kMovies) {
        std::fprintf(stderr, "the first refresh failed\n");
        return 1;
    }
    // Every opening starts from this first catalog; the later refreshes reach only the page open
    // at the time, so one run does not change what the next opens.
    const CatalogPtr section = *fetched.value;

    // Two accounts' arrangements on one store: none, and the customer's.
    auto makeSetup = [&](const QString &user, bool arranged) {
        Setup setup;
        setup.services = std::make_shared<BrowseServices>();
        setup.services->store = temp.store.get();
        setup.services->makePlayer = [](IptvItem, IptvProfile) -> Screen * { return new Screen(QUrl()); };
        // Only the user name differs, which keeps the two arrangements apart in the store while
        // both talk to the same server.
        IptvProfile account = profile;
        account.username = user;
        setup.lineup = new CustomerLineup(temp.store.get(), account, &app);
        (void)test::run(setup.lineup->load());
        if (arranged) {
            SectionLineup lineup;
            // Counting down puts Category 998 first and Category 0 last, so the order really has
            // to move categories and can't match the one they arrive in.
            for (int i = kOrdered - 1; i >= 0; --i) // the standard order turned round
                lineup.order.append(LineupRef{{}, QString::fromUtf8(categoryName(i * 2))});
            for (int i = 0; i < kHidden; ++i)
                lineup.hiddenCategories.append(LineupRef{{}, QString::fromUtf8(categoryName(i * 5 + 1))});
            (void)test::run(setup.lineup->setSection(MediaKind::movie, lineup));
        }
        setup.services->lineup = setup.lineup;
        return setup;
    };
    const Setup plain = makeSetup(QStringLiteral("plain"), false);
    const Setup arranged = makeSetup(QStringLiteral("arranged"), true);

    QQuickView view;
    ProviderImages::install(*view.engine(), temp.supportDir + QStringLiteral("/images"));
    view.resize(1180, 760);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    view.show();
    // Gives the window time to appear, so its first showing does not fall into an opening.
    settle(50);

    // One opening: the page made, shown, grouped and drawn; yields ms and leaves it open.
    auto open = [&](const Setup &setup, CatalogPage *&page, Screen *&host) {
        host = new Screen(QUrl());
        // The host screen already exists; from here the time covers making the page, loading its
        // QML, grouping and drawing.
        QElapsedTimer clock;
        clock.start();
        page = new CatalogPage(host, section, QStringLiteral("Movies"), profile, setup.services);
        [[maybe_unused]] auto shown = navigator.push(host);
        // Initial properties are applied when the root object is created, so they must be set
        // before the source.
        view.setInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject *>(page))}});
        view.setSource(QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")));
        untilGroupedAndDrawn(*page, view);
        return double(clock.nsecsElapsed()) / 1e6;
    };
    auto closePage = [&](Screen *host) {
        // The QML is unloaded before the host closes, so its bindings no longer refer to the page
        // being taken down. The pause after it falls outside both timings.
        view.setSource(QUrl());
        host->close();
        settle(30);
    };

    // Warm-up: the view's components, fonts and the store.
    {
        CatalogPage *page = nullptr;
        Screen *host = nullptr;
        // The time returned is dropped: this opening only pays the one-off costs that would
        // otherwise weigh on the first measured run.
        open(plain, page, host);
        closePage(host);
    }

    std::vector<double> openPlain, openArranged, refreshPlain, refreshArranged;
    qsizetype listedPlain = 0, listedArranged = 0, shownArranged = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Both setups take turns within each run, so a machine that slows down or warms up affects
        // them alike and the ratio stays meaningful.
        for (const Setup *setup : {&plain, &arranged}) {
            const bool isArranged = setup == &arranged;
            CatalogPage *page = nullptr;
            Screen *host = nullptr;
            (isArranged ? openArranged : openPlain).push_back(open(*setup, page, host));
            // A refresh while the page is open: the new catalog replaces the section's.
            QElapsedTimer clock;
            // This time covers fetching and parsing the 250,000 movies as well as the page taking
            // them. The arrangement is only a part of it, which is why the goal is a tighter ratio
            // than for opening.
            clock.start();
            auto fresh = test::run(repository.refreshMovies(profile));
            if (!fresh.ok()) {
                std::fprintf(stderr, "a refresh failed\n");
                return 1;
            }
            page->setItems(*fresh.value);
            untilGroupedAndDrawn(*page, view);
            (isArranged ? refreshArranged : refreshPlain).push_back(double(clock.nsecsElapsed()) / 1e6);
            (isArranged ? listedArranged : listedPlain) = page->listedCategoryNames().size();
            if (isArranged)
                shownArranged = page->cards()->count();
            closePage(host);
        }
    }
    // Without this check an arrangement that was silently ignored would show a fine ratio near 1.
    // Expected are 1000 categories for the plain account, 800 for the arranged one, and fewer
    // movies shown there than the catalog holds.
    if (listedPlain != kCategories || listedArranged != kCategories - kHidden || shownArranged >= kMovies) {
        std::fprintf(stderr, "the arrangement did not apply: %lld and %lld categories listed\n", qlonglong(listedPlain),
                     qlonglong(listedArranged));
        return 1;
    }

    // The ratio is taken between the two medians, so one slow run on either side does not move it:
    // 110 ms against 100 ms gives 1.1, just within the goal.
    const double openRatio = median(openArranged) / median(openPlain);
    const double refreshRatio = median(refreshArranged) / median(refreshPlain);
    std::printf("movies %d in %d categories; %d in the customer's order, %d hidden (%lld movies shown)\n", kMovies,
                kCategories, kOrdered, kHidden, qlonglong(shownArranged));
    std::printf("open, grouped and drawn: none %.1f ms, arranged %.1f ms (medians of %d)\n", median(openPlain),
                median(openArranged), kRuns);
    std::printf("opening a 250k-movie section with 500 ordered and 200 hidden categories / with none: ratio %.3f (goal <= 1.1)\n",
                openRatio);
    std::printf("refresh taken by the open page: none %.1f ms, arranged %.1f ms (medians of %d)\n", median(refreshPlain),
                median(refreshArranged), kRuns);
    std::printf("a refresh of 250k movies with that order and those hides in place / the refresh alone: ratio %.3f (goal <= 1.05)\n",
                refreshRatio);
    return 0;
}
