// Scrolls the movie page's poster grid (the application's own page and cards) for 30 s and, in
// the same run, a plain grid of the same layout that the benchmark builds: the same window, the
// same panels, cells, posters and image provider, each tile one picture and its name. Each side
// runs in a child process of its own, alternately; the posters come from one local image server
// in this process, so neither side pays for serving them.
//
// Per side: CPU seconds of the 30 s of scrolling (getrusage, every thread of the child), frames
// per second, resident memory after 30 s of scrolling minus after the first screen, and the
// poster requests the server saw beyond the first for each address, over the posters shown.
// The scroll follows the clock at a display's pace (a frame every 16 ms at most): a steady pace
// with two fast runs down and slow ones back up, the same in both.
//
// Goals: CPU ours / plain <= 1.5; frames per second pinned to 2 cores (--cores 2) >= 55;
// resident memory growth <= 15 MiB; duplicate poster requests / posters shown <= 2 %.
//
// Run under xvfb-run -a -s "-screen 0 1280x800x24" (Mesa's software renderer, as a machine
// without a graphics card has). Arguments: [--runs N] (3) [--seconds S] (30) [--cores N]
// [--uncached] (the image server sends no caching headers).

#include "app/app_window.h"
#include "browse/browse_services.h"
#include "browse/poster_page.h"
#include "browse/provider_images.h"
#include "core/category_ordering.h"
#include "shell/navigator.h"

#include "loopback_http/loopback_server.h"
#include "support/temp_store.h"

#include "bench_cores.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Compares two poster grids by running this same executable in two roles. Without --child, main
// paints the posters, serves them over HTTP, starts one child per side and turns what the children
// print into per-run figures and medians. With --child, runChild builds one grid, waits for its
// first screen, scrolls it by the clock and prints tagged lines that runSide parses. The page's
// side has to run first, because the geometry it prints is passed to the plain side as an
// argument. The server counts requests by path while a child runs, and that tally is cleared
// before each child.
Q_IMPORT_QML_PLUGIN(Tiravond_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_StylePlugin)
Q_IMPORT_QML_PLUGIN(Tiravond_BrowsePlugin)

using namespace tiravond;

namespace {

// Also the row count the page's grid must report before measuring starts, and the model size
// written into the plain grid, so both sides scroll the same number of tiles.
constexpr int kPosters = 2000;
// The 2000 addresses share 24 pictures: posters 1 and 25 get the same bytes, but their addresses
// differ, so each still costs a request of its own.
constexpr int kVariants = 24;
constexpr int kServerDelayMs = 30; // a provider's image host is not on this machine

double cpuSeconds()
{
    // Seconds and microseconds are summed apart across user and system time. The microsecond sum
    // may pass one million, which the division handles: 2 s 700000 us plus 1 s 600000 us gives 3 +
    // 1.3 = 4.3 s.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel writes the value in kB after a tab and padding, so the text after the label is
    // trimmed and cut at the space before the unit: "204800 kB" gives 204800 / 1024 = 200 MiB.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// Rows scrolled after `t` of `total` seconds: 1.5 rows/s down, a fast run down at 6 rows/s, back
// up at 1.5 rows/s, another fast run down, and up again to the end.
double rowsAt(double t, double total)
{
    // Piece ends are fractions of the run, while speeds are in rows per real second. A 15 s run
    // therefore keeps the same speeds and covers half the rows of a 30 s run.
    struct Piece {
        double until; // fraction of the run
        double rowsPerSecond;
    };
    static const Piece pieces[] = {{8.0 / 30, 1.5}, {12.0 / 30, 6}, {20.0 / 30, -1.5}, {24.0 / 30, 6}, {1.0, -1.5}};
    double rows = 0;
    double from = 0;
    for (const Piece &piece : pieces) {
        const double to = piece.until * total;
        // Adds each finished piece in full and the current one up to t. With a total of 30, t = 10
        // gives 8 * 1.5 + 2 * 6 = 24 rows; the peak is 48 rows at t = 24 and the end is 39. Past
        // the total, min() holds the position at the end value.
        rows += (std::min(t, to) - from) * piece.rowsPerSecond;
        if (t <= to)
            break;
        from = to;
    }
    return std::max(0.0, rows);
}

// The grid's geometry, measured on the page and handed to the plain grid.
struct Layout {
    double x = 0, y = 0, width = 0, height = 0;
    double cellWidth = 0, cellHeight = 0, tileWidth = 0, tileHeight = 0;
    double leftMargin = 0, topMargin = 0, cacheBuffer = 0, panelWidth = 0;

    QString toArgument() const
    {
        // The order here, in fromArgument's pointer list and in the %1 to %12 markers of
        // plainGridQml must stay the same, since nothing but position identifies a value. arg()
        // writes doubles with a decimal point and six significant digits whatever the locale, so
        // the comma is free to separate them.
        return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12")
            .arg(x)
            .arg(y)
            .arg(width)
            .arg(height)
            .arg(cellWidth)
            .arg(cellHeight)
            .arg(tileWidth)
            .arg(tileHeight)
            .arg(leftMargin)
            .arg(topMargin)
            .arg(cacheBuffer)
            .arg(panelWidth);
    }
    static Layout fromArgument(const QString &argument)
    {
        const QStringList parts = argument.split(QLatin1Char(','));
        Layout l;
        double *fields[] = {&l.x,         &l.y,          &l.width,      &l.height,    &l.cellWidth,   &l.cellHeight,
                            &l.tileWidth, &l.tileHeight, &l.leftMargin, &l.topMargin, &l.cacheBuffer, &l.panelWidth};
        // Stops at the shorter of the two lists: missing values stay 0 and extra ones are ignored,
        // so an empty argument gives an all-zero layout.
        for (int i = 0; i < 12 && i < parts.size(); ++i)
            *fields[i] = parts[i].toDouble();
        return l;
    }
};

// The plain grid's QML spells out the same address itself, and the server matches on the /poster/
// prefix, so a change of the path has to be made in all three places.
QString posterAddress(quint16 port, int i)
{
    return QStringLiteral("http://127.0.0.1:%1/poster/%2.jpg").arg(port).arg(i);
}

// The plain grid: the page's panels as flat rectangles, and a GridView of the same cells whose
// tiles are a picture through the same provider and a name.
QByteArray plainGridQml(const Layout &l, quint16 port)
{
    // The object names cardGrid and cardImage are the ones runChild looks up on the page, which
    // lets the same code wait for, scroll and count both sides. Markers are filled in ascending
    // number, and one that appears several times, such as %7, is replaced everywhere by one arg()
    // call. A new value therefore needs both a marker and an arg() at the matching place.
    return QStringLiteral(R"(import QtQuick
Rectangle {
    color: "#F4F3F8"
    Rectangle { width: %12; height: parent.height; color: "white" }
    GridView {
        objectName: "cardGrid"
        x: %1; y: %2; width: %3; height: %4
        cellWidth: %5; cellHeight: %6
        leftMargin: %9; topMargin: %10; bottomMargin: %10
        cacheBuffer: %11
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: %13
        delegate: Item {
            required property int index
            width: %5; height: %6
            Image {
                objectName: "cardImage"
                width: %7; height: %8
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: Math.ceil(width)
                source: "image://provider/" + encodeURIComponent("http://127.0.0.1:%14/poster/" + index + ".jpg")
            }
            Text {
                x: 10; width: %7 - 20; y: %8 - height - 10
                text: "Poster " + index
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font.pixelSize: 14
                font.bold: true
            }
        }
    }
}
)")
        .arg(l.x)
        .arg(l.y)
        .arg(l.width)
        .arg(l.height)
        .arg(l.cellWidth)
        .arg(l.cellHeight)
        .arg(l.tileWidth)
        .arg(l.tileHeight)
        .arg(l.leftMargin)
        .arg(l.topMargin)
        .arg(l.cacheBuffer)
        .arg(l.panelWidth)
        .arg(kPosters)
        .arg(port)
        .toUtf8();
}

// Delegates are in the visual tree, not among the grid's QObject children.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    // Walks depth first and also looks below an item that matched, so nested items of the same
    // name are all found, a parent before its children.
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            found << child;
        collect(child, name, found);
    }
}

QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    collect(root, name, found);
    return found;
}

QList<QQuickItem *> cardImages(QQuickItem *grid)
{
    return itemsNamed(grid, QStringLiteral("cardImage"));
}

// The pictures at least partly inside the grid's viewport.
QList<QQuickItem *> imagesOnScreen(QQuickItem *grid)
{
    QList<QQuickItem *> shown;
    const QRectF viewport(0, 0, grid->width(), grid->height());
    for (QQuickItem *image : cardImages(grid)) {
        // A visible picture counts whatever its load status, which is what makes the first-screen
        // check wait for it. A hidden one counts only once its status is 1, that is, loaded.
        if (!image->isVisible() && image->property("status").toInt() != 1)
            continue;
        // The picture's box is mapped into the grid's own coordinates, where the viewport starts
        // at 0,0 however far the content has scrolled. Tiles kept alive outside the view by the
        // cache buffer fail the overlap test.
        const QRectF box = image->mapRectToItem(grid, QRectF(0, 0, image->width(), image->height()));
        if (box.intersects(viewport))
            shown << image;
    }
    return shown;
}

void wait(int ms)
{
    // A nested event loop rather than a sleep: timers, image loading and frame updates on this
    // thread go on during the wait, and the scroll itself runs inside one such call.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int runChild(int argc, char **argv)
{
    QString side, layoutArgument;
    quint16 port = 0;
    double seconds = 30;
    // Each option here takes a value, so the loop ends one short of the last argument and
    // argv[++i] stays in range. Unknown arguments, such as the --cores that main has already
    // handled, are passed over.
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray arg = argv[i];
        if (arg == "--child")
            side = QString::fromLatin1(argv[++i]);
        else if (arg == "--port")
            port = quint16(QByteArray(argv[++i]).toInt());
        else if (arg == "--seconds")
            seconds = QByteArray(argv[++i]).toDouble();
        else if (arg == "--layout")
            layoutArgument = QString::fromLatin1(argv[++i]);
    }
    AppWindow::prepareProcess();
    QGuiApplication app(argc, argv);
    test::TempStore temp;
    Navigator navigator(nullptr);
    Navigator::setQmlInstance(&navigator);

    QQuickView view;
    view.resize(1180, 760);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(Qt::white);
    ProviderImages::install(*view.engine(), temp.root.path() + QStringLiteral("/images"));
    std::atomic<int> frames{0};
    QByteArray renderer;
    // With a threaded render loop frameSwapped is emitted on the render thread. The direct
    // connection counts the frame there without queueing an event on the main thread, so the
    // counter has to be atomic.
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; }, Qt::DirectConnection);
    // The direct connection is needed here because the OpenGL context is current only on the
    // thread that emits the signal; a queued call on the main thread could find none.
    QObject::connect(
        &view, &QQuickWindow::sceneGraphInitialized, &view,
        [&renderer] {
            if (QOpenGLContext *context = QOpenGLContext::currentContext())
                renderer = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
        },
        Qt::DirectConnection);

    CatalogPage *page = nullptr;
    if (side == QLatin1String("ours")) {
        auto services = std::make_shared<BrowseServices>();
        services->store = temp.store.get();
        services->makePlayer = [](IptvItem, IptvProfile) -> Screen * { return new Screen(QUrl()); };
        QList<IptvItem> items;
        for (int i = 0; i < kPosters; ++i) {
            IptvItem item;
            item.id = QString::number(i);
            item.name = QStringLiteral("Poster %1").arg(i);
            item.kind = MediaKind::movie;
            item.group = QStringLiteral("Drama");
            item.streamUrl = QStringLiteral("http://provider.example.test/movie/u/p/%1.mkv").arg(i);
            item.logoUrl = posterAddress(port, i);
            items << item;
        }
        auto *host = new Screen(QUrl()); // the navigator's
        page = new CatalogPage(host, CompactCatalog::fromItems(MediaKind::movie, items), QStringLiteral("Movies"),
                               IptvProfile{}, services);
        [[maybe_unused]] auto shown = navigator.push(host);
        // Initial properties are applied while setSource creates the root object, so they have to
        // be set before it; the page's bindings then see vm from the start.
        view.setInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(static_cast<QObject *>(page))}});
        view.setSource(QUrl(QStringLiteral("qrc:/Tiravond/Browse/CatalogPage.qml")));
    } else {
        // Anything but "ours" ends up here. The component is parented to the view and so outlives
        // this block, and create() returns null if the generated QML has an error, which is then
        // printed.
        auto *component = new QQmlComponent(view.engine(), &view);
        component->setData(plainGridQml(Layout::fromArgument(layoutArgument), port), QUrl());
        auto *root = qobject_cast<QQuickItem *>(component->create());
        if (!root) {
            std::fprintf(stderr, "%s\n", qPrintable(component->errorString()));
            return 1;
        }
        view.setContent(QUrl(), component, root);
    }
    view.show();

    QQuickItem *grid = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (!grid && waiting.elapsed() < 20000) {
        wait(20);
        if (view.rootObject())
            grid = itemsNamed(view.rootObject(), QStringLiteral("cardGrid")).value(0);
        // The page's grid may exist before its model is filled. Dropping the pointer makes the
        // loop look again until all 2000 rows are there or 20 s have passed, so scrolling never
        // starts on a half-filled grid.
        if (page && grid && grid->property("count").toInt() < kPosters)
            grid = nullptr;
    }
    if (!grid) {
        std::fprintf(stderr, "%s: no grid\n", qPrintable(side));
        return 1;
    }
    // The first screen: every poster in view drawn.
    const auto firstScreenDrawn = [&] {
        const QList<QQuickItem *> shown = imagesOnScreen(grid);
        // all_of is true for an empty list, so without the emptiness check a grid that has not
        // made its tiles yet would pass as fully drawn.
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](QQuickItem *image) {
            return image->property("status").toInt() == 1; // Image.Ready
        });
    };
    // The clock is the one started for the grid search, so the 30 s cover both waits together. The
    // condition is tested once more afterwards to tell success from a timeout.
    while (!firstScreenDrawn() && waiting.elapsed() < 30000)
        wait(20);
    if (!firstScreenDrawn()) {
        std::fprintf(stderr, "%s: the first screen's posters did not arrive\n", qPrintable(side));
        for (QQuickItem *image : cardImages(grid))
            std::fprintf(stderr, "  %s status %d visible %d\n", qPrintable(image->property("source").toString()),
                         image->property("status").toInt(), int(image->isVisible()));
        return 1;
    }
    wait(1000);

    if (page) {
        // The tile size comes from the first card found, as the cell also holds the spacing around
        // it. The panel width is a fixed figure here, not read from the page, so it has to be kept
        // in step with the page by hand.
        QQuickItem *card = itemsNamed(grid, QStringLiteral("channelCard")).value(0);
        Layout l;
        const QPointF at = grid->mapToScene(QPointF(0, 0));
        l.x = at.x();
        l.y = at.y();
        l.width = grid->width();
        l.height = grid->height();
        l.cellWidth = grid->property("cellWidth").toDouble();
        l.cellHeight = grid->property("cellHeight").toDouble();
        l.tileWidth = card ? card->width() : 0;
        l.tileHeight = card ? card->height() : 0;
        l.leftMargin = grid->property("leftMargin").toDouble();
        l.topMargin = grid->property("topMargin").toDouble();
        l.cacheBuffer = grid->property("cacheBuffer").toDouble();
        l.panelWidth = 270;
        std::printf("layout %s\n", qPrintable(l.toArgument()));
    }

    // Posters shown: each address once it is drawn in view.
    QSet<QString> shown;
    // Runs before, during and after the scroll, and the set keeps an address once however often it
    // is seen. At the fastest pace the grid moves 0.6 of a row between two samples 100 ms apart.
    // The sampling runs inside the measured stretch, so its CPU time is part of both sides'
    // figures.
    const auto noteShown = [&] {
        for (QQuickItem *image : imagesOnScreen(grid)) {
            if (image->property("status").toInt() == 1)
                shown.insert(image->property("source").toUrl().toString());
        }
    };
    noteShown();
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &view, noteShown);
    sampler.start(100);

    const double rssBefore = rssMiB();
    const double cpuBefore = cpuSeconds();
    const int framesBefore = frames;
    const double startY = grid->property("contentY").toDouble();
    const double rowHeight = grid->property("cellHeight").toDouble();
    QElapsedTimer clock;
    clock.start();
    // A display's pace: a frame asked for every 16 ms, the grid where the clock says it is by
    // then; a frame that takes longer drops the ones it overlaps, as on a real screen.
    QTimer pace;
    // Qt's default timer type may drift by 5 percent to save wake-ups. The precise type keeps the
    // 16 ms step, which caps the rate at 62.5 frames per second.
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, &view, [&] {
        const double t = double(clock.nsecsElapsed()) / 1e9;
        const double maxY = grid->property("contentHeight").toDouble() - grid->height();
        // The position is computed from the start and the elapsed time instead of being stepped,
        // so a slow side draws fewer frames but covers the same rows. The min() stops it at the
        // end of the content.
        grid->setProperty("contentY", std::min(maxY, startY + rowsAt(t, seconds) * rowHeight));
        // Asks for a frame even when the position did not change, for example when it is held at
        // the end, so frames per second still reflect drawing and not the path.
        view.update();
    });
    pace.start(16);
    wait(int(seconds * 1000));
    pace.stop();
    // The frame rate is divided by the time really taken, as the wait can overrun the requested
    // seconds when the main thread is busy.
    const double elapsed = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const int scrolledFrames = frames - framesBefore;
    const double rssAfter = rssMiB();
    noteShown();

    // runSide looks these keys up by name, splitting on spaces and then on the equals sign, so a
    // key renamed here alone would leave its figure at 0.
    std::printf("result cpu=%.3f fps=%.2f rss_growth=%.2f rss_first=%.1f shown=%lld\n", cpu, scrolledFrames / elapsed,
                rssAfter - rssBefore, rssBefore, qlonglong(shown.size()));
    std::printf("renderer %s\n", renderer.constData());
    // _Exit does not flush stdio buffers, and stdout is a pipe here, so without this flush the
    // parent would get none of the lines above.
    std::fflush(stdout);
    // The figures are out; the window's teardown is no part of them.
    std::_Exit(0);
}

QByteArray posterJpeg(int variant)
{
    QImage image(342, 513, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 342, 513);
    // Hues wrap at 360: variant 10 starts at 370 % 360 = 10. As 37 and 360 share no factor, the 24
    // variants start at 24 different hues. Nothing is random, so each run serves the same
    // pictures.
    gradient.setColorAt(0, QColor::fromHsv((variant * 37) % 360, 180, 200));
    gradient.setColorAt(1, QColor::fromHsv((variant * 37 + 120) % 360, 200, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv((variant * 53 + i * 29) % 360, 160, 230, 150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF((i * 71 + variant * 13) % 342, (i * 97 + variant * 31) % 513), 30 + i * 4,
                            24 + i * 3);
    }
    // Painting is finished before the image is encoded.
    painter.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return buffer.data();
}

struct Figures {
    double cpu = 0, fps = 0, rssGrowth = 0, rssFirst = 0;
    qint64 shown = 0, requests = 0, distinct = 0;
    // Requests beyond the first per address, over the posters seen: 130 requests for 120 addresses
    // with 100 shown give 0.10. Distinct can exceed shown, because the grid also loads tiles
    // outside the view. With nothing shown the result is 0 instead of a division by zero.
    double duplicates() const { return shown > 0 ? double(requests - distinct) / double(shown) : 0; }
};

double median(std::vector<double> values)
{
    // The list is taken by value, so sorting leaves the caller's order alone. An even count gives
    // the mean of the middle two: 1, 2, 4, 9 gives 3.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--child") {
            // Pinning comes before runChild creates the application object and the threads that
            // follow from it.
            tiravond::bench::pinCoresFromArguments(argc, argv);
            return runChild(argc, argv);
        }
    }
    // The children are pinned, not this program, which serves the posters.
    int cores = 0;
    // A negative or unreadable value becomes 0, and 0 means that runSide passes no --cores to the
    // children.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--cores")
            cores = std::max(0, QByteArray(argv[i + 1]).toInt());
    }
    int runs = 3;
    double seconds = 30;
    bool uncached = false;
    // This flag takes no value, so it is searched up to the last argument. The options below need
    // a value after them and stop one earlier.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--uncached")
            uncached = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--seconds")
            seconds = std::max(1.0, QByteArray(argv[++i]).toDouble());
    }
    QCoreApplication app(argc, argv);

    // The pictures are encoded once, before any child starts, so a request costs only a lookup and
    // a copy of ready bytes.
    std::vector<QByteArray> variants;
    for (int i = 0; i < kVariants; ++i)
        variants.push_back(posterJpeg(i));
    QHash<QByteArray, int> asked;
    const QByteArray lastModified = QDateTime::currentDateTimeUtc().addDays(-200).toString(Qt::RFC2822Date).toLatin1();
    loopback::Server server([&](const loopback::Request &request) {
        const QByteArray path = request.rawPath();
        if (!path.startsWith("/poster/"))
            return loopback::Response::text(404, "no such poster");
        // Counted after the prefix check, so a request for any other path does not enter the
        // duplicate figures.
        ++asked[path];
        // Skips the eight characters of "/poster/" and reads up to the dot: "/poster/25.jpg" gives
        // 25, which is variant 25 % 24 = 1.
        const int number = path.mid(8).split('.').value(0).toInt();
        loopback::Response reply;
        reply.body = variants[std::size_t(number % kVariants)];
        // As a poster host answers: cacheable for a day; with --uncached as a host that says
        // nothing of caching.
        reply.headers = {{"Content-Type", "image/jpeg"}};
        if (!uncached)
            reply.headers << std::pair<QByteArray, QByteArray>("Cache-Control", "public, max-age=86400")
                          << std::pair<QByteArray, QByteArray>("Last-Modified", lastModified);
        reply.headDelayMs = kServerDelayMs;
        return reply;
    });
    if (!server.listen()) {
        std::fprintf(stderr, "scroll_bench: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    QString layout;
    const auto runSide = [&](const QString &side, Figures &figures) {
        // Each child starts with an empty tally, so its counts cover its whole life, including the
        // first screen and not just the scroll.
        asked.clear();
        QTemporaryDir home;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The folders lie in a temporary directory that is removed when this call returns. No
        // child finds pictures cached by an earlier one, which would lower its request count.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        if (env.contains(QStringLiteral("DISPLAY")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--child"),   side,
                              QStringLiteral("--port"),    QString::number(server.port()),
                              QStringLiteral("--seconds"), QString::number(seconds)};
        if (cores > 0)
            arguments << QStringLiteral("--cores") << QString::number(cores);
        if (side == QLatin1String("plain"))
            arguments << QStringLiteral("--layout") << layout;
        // An event loop, not a blocking wait for the child, keeps this thread handling events
        // while the child runs.
        QEventLoop loop;
        QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForStarted(10000))
            return false;
        loop.exec();
        // A crash, or one of runChild's early returns with 1, fails the side before any of its
        // output is used.
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("layout "))
                layout = QString::fromLatin1(line.mid(7));
            else if (line.startsWith("renderer "))
                std::printf("  %s renderer: %s\n", qPrintable(side), line.mid(9).constData());
            else if (line.startsWith("result ")) {
                for (const QByteArray &pair : line.mid(7).split(' ')) {
                    // value(1) yields an empty array, read as 0, when a pair has no equals sign.
                    // The order of the pairs does not matter.
                    const QList<QByteArray> kv = pair.split('=');
                    const double value = kv.value(1).toDouble();
                    if (kv[0] == "cpu")
                        figures.cpu = value;
                    else if (kv[0] == "fps")
                        figures.fps = value;
                    else if (kv[0] == "rss_growth")
                        figures.rssGrowth = value;
                    else if (kv[0] == "rss_first")
                        figures.rssFirst = value;
                    else if (kv[0] == "shown")
                        figures.shown = qint64(value);
                }
            }
        }
        for (int count : std::as_const(asked))
            figures.requests += count;
        figures.distinct = asked.size();
        // A child that exits normally but reports no poster shown still counts as failed.
        return figures.shown > 0;
    };

    std::printf("scroll_bench: %d posters, %.0f s of scrolling per side, %d runs%s%s\n", kPosters, seconds, runs,
                cores > 0 ? qPrintable(QStringLiteral(", each side pinned to %1 cores").arg(cores)) : "",
                uncached ? ", posters without caching headers" : "");
    std::vector<double> cpuRatio, oursFps, plainFps, oursGrowth, plainGrowth, oursDup, plainDup;
    for (int run = 1; run <= runs; ++run) {
        Figures ours, plain;
        // The || evaluates left to right, so the page's side has stored its layout before the
        // plain side starts. One failed side ends the whole program without medians.
        if (!runSide(QStringLiteral("ours"), ours) || !runSide(QStringLiteral("plain"), plain)) {
            std::fprintf(stderr, "scroll_bench: a side failed\n");
            return 1;
        }
        // Frames are taken as fps times the requested seconds: 15 CPU-s at 50 fps over 30 s is
        // 1500 frames, or 10 ms each.
        std::printf("run %d: ours %.1f CPU-s (%.1f ms a frame), %.1f fps, RSS %+.1f MiB (first screen %.0f MiB), %lld "
                    "requests for %lld "
                    "posters, %lld shown | plain %.1f CPU-s (%.1f ms a frame), %.1f fps, RSS %+.1f MiB (first screen "
                    "%.0f MiB), %lld "
                    "requests for %lld posters, %lld shown\n",
                    run, ours.cpu, 1000 * ours.cpu / (ours.fps * seconds), ours.fps, ours.rssGrowth, ours.rssFirst,
                    ours.requests, ours.distinct, ours.shown, plain.cpu, 1000 * plain.cpu / (plain.fps * seconds),
                    plain.fps, plain.rssGrowth, plain.rssFirst, plain.requests, plain.distinct, plain.shown);
        std::fflush(stdout);
        // The ratio is formed within a run and the median taken over the ratios, so a machine
        // slowdown that hits both sides of one run largely cancels out.
        cpuRatio.push_back(ours.cpu / plain.cpu);
        oursFps.push_back(ours.fps);
        plainFps.push_back(plain.fps);
        oursGrowth.push_back(ours.rssGrowth);
        plainGrowth.push_back(plain.rssGrowth);
        oursDup.push_back(ours.duplicates());
        plainDup.push_back(plain.duplicates());
    }
    std::printf("medians of %d runs:\n", runs);
    std::printf("scroll CPU, poster grid / plain grid of the same layout ratio %.2f (goal <= 1.5)\n", median(cpuRatio));
    // The 55 fps goal is compared only when exactly two cores were asked for; other settings print
    // the rates without a ratio.
    if (cores == 2)
        std::printf("frames per second of that scroll pinned to 2 cores %.1f, plain grid %.1f, ratio to the goal %.2f "
                    "(goal >= 55 fps)\n",
                    median(oursFps), median(plainFps), median(oursFps) / 55);
    else
        std::printf("frames per second of that scroll %.1f, plain grid %.1f (the goal of 55 is for --cores 2)\n",
                    median(oursFps), median(plainFps));
    std::printf("resident memory after the scroll minus after the first screen %+.1f MiB, plain grid %+.1f MiB, ratio "
                "to the goal %.2f (goal <= +15 MiB)\n",
                median(oursGrowth), median(plainGrowth), median(oursGrowth) / 15);
    std::printf("duplicate poster requests / posters shown ratio %.3f, plain grid %.3f (goal <= 0.02)\n",
                median(oursDup), median(plainDup));
    // The exit code says that the measurement completed, not that the goals were met; those have
    // to be read from the printed figures.
    return 0;
}
