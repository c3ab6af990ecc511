// A provider on 127.0.0.1 for trying the client on one machine: the resolve-portal endpoint,
// the player API, generated images and short generated media clips.

#include "demo_catalog.h"
#include "demo_images.h"
#include "demo_media.h"
#include "demo_provider.h"
#include "loopback_http/loopback_server.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <optional>

using namespace tiravond::demo;

namespace {

constexpr int kMaxItems = 10'000'000;

void say(const QString &line)
{
    // Output to a pipe or a file is buffered, so the flush is what lets a waiting program see the
    // line at once.
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Ends the process with exit code 2. Callers rely on it not returning: they use the checked value
// right after the test.
[[noreturn]] void fail(const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("tiravond-demo-provider: ") + message + u'\n'), stderr);
    std::exit(2);
}

// Refuses text that is not a number as well as values out of range, and names the option in the
// message, as in "--live takes a number from 0 to 10000000".
int countOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0 || value > kMaxItems)
        fail(QStringLiteral("--%1 takes a number from 0 to %2").arg(option.names().constFirst()).arg(kMaxItems));
    return value;
}

// An empty text means that --fail was not given, which is a valid choice. The empty optional is
// kept for unknown words, so main() can tell the two apart.
std::optional<FailMode> failModeFrom(const QString &text)
{
    if (text.isEmpty())
        return FailMode::None;
    if (text == u"broken-json")
        return FailMode::BrokenJson;
    if (text == u"500")
        return FailMode::ServerError;
    if (text == u"expired")
        return FailMode::Expired;
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // Images are drawn without any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before this line.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tiravond-demo-provider"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Demo IPTV provider on 127.0.0.1 for the TIRAVOND client."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    const QCommandLineOption liveOption(QStringLiteral("live"), QStringLiteral("Number of live channels."),
                                        QStringLiteral("n"), QStringLiteral("300"));
    const QCommandLineOption moviesOption(QStringLiteral("movies"), QStringLiteral("Number of movies."),
                                          QStringLiteral("n"), QStringLiteral("400"));
    const QCommandLineOption seriesOption(QStringLiteral("series"), QStringLiteral("Number of series."),
                                          QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption slowOption(QStringLiteral("slow-body"),
                                        QStringLiteral("Send item lists slowly, in small paced pieces."));
    const QCommandLineOption slowMediaOption(QStringLiteral("slow-media"),
                                             QStringLiteral("Send media files slowly (about 320 KB/s)."));
    const QCommandLineOption failOption(QStringLiteral("fail"),
                                        QStringLiteral("Misbehave: broken-json, 500 or expired."),
                                        QStringLiteral("mode"));
    const QCommandLineOption mediaDirOption(QStringLiteral("media-dir"),
                                            QStringLiteral("Folder for the generated clips (made once)."),
                                            QStringLiteral("dir"), DemoMedia::defaultDirectory());
    const QCommandLineOption noMediaOption(QStringLiteral("no-media"),
                                           QStringLiteral("Serve no media and do not run ffmpeg."));
    parser.addOptions({portOption, liveOption, moviesOption, seriesOption, slowOption, slowMediaOption, failOption,
                       mediaDirOption, noMediaOption});
    // Handles --help and unknown options itself by printing a message and ending the program.
    parser.process(app);

    bool portOk = false;
    // The range is tested on the wider type, before the cast to 16 bits further down. There 70000
    // would turn into 70000 - 65536 = 4464 without any error.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535)
        fail(QStringLiteral("--port takes a number from 0 to 65535"));
    const CatalogSizes sizes{countOption(parser, liveOption), countOption(parser, moviesOption),
                             countOption(parser, seriesOption)};
    const auto failMode = failModeFrom(parser.value(failOption));
    if (!failMode)
        fail(QStringLiteral("--fail takes broken-json, 500 or expired"));

    // Stays null with --no-media, and the provider then answers media requests with 404.
    std::unique_ptr<DemoMedia> media;
    QString mediaLine = QStringLiteral("off (--no-media)");
    if (!parser.isSet(noMediaOption)) {
        media = std::make_unique<DemoMedia>(parser.value(mediaDirOption));
        say(QStringLiteral("Preparing media in %1 (ffmpeg runs on the first start only)").arg(media->directory()));
        QString error;
        // A failed preparation does not stop the program. The media object is still passed to the
        // provider, the reason appears in the banner, and the catalog and images are served as
        // usual.
        mediaLine = media->prepare(&error) ? media->directory() : QStringLiteral("unavailable: ") + error;
    }

    // The handler is installed once the port, and so the base address, is known.
    std::unique_ptr<DemoCatalog> catalog;
    std::unique_ptr<DemoProvider> provider;
    DemoImages images;
    // The handler captures the provider pointer by reference because the provider does not exist
    // yet. It must be filled before a request is handled, which is why it is created before the
    // event loop starts. The server is declared last, so it is destroyed before the objects its
    // handler uses.
    tiravond::loopback::Server server(
        [&provider](const tiravond::loopback::Request &request) { return provider->handle(request); });
    // Large bodies (files, item lists) are made only as fast as the client reads them.
    server.setWriteHighWater(256 * 1024);
    if (!server.listen(static_cast<quint16>(port)))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));
    // Asks the server for its port instead of using the option, because with --port 0 the system
    // chooses one. The catalog and the provider both get this address, so they can be created only
    // after listen() has succeeded.
    const QByteArray baseUrl = "http://127.0.0.1:" + QByteArray::number(server.port());
    catalog = std::make_unique<DemoCatalog>(baseUrl, sizes);
    provider = std::make_unique<DemoProvider>(baseUrl, *catalog, images, media.get(), *failMode,
                                              parser.isSet(slowOption), parser.isSet(slowMediaOption));

    // One write, so a reader sees the banner whole.
    const QString base = QString::fromLatin1(baseUrl);
    QStringList banner{
        QStringLiteral("TIRAVOND demo provider listening on %1").arg(base),
        QStringLiteral("  resolve-portal endpoint: %1/api/resolve-portal.php").arg(base),
        QStringLiteral("  demo user name: %1").arg(QLatin1String(kDemoUsername)),
        QStringLiteral("  demo password:  %1").arg(QLatin1String(kDemoPassword)),
        QStringLiteral("  catalog: %1 live channels, %2 movies, %3 series").arg(sizes.live).arg(sizes.movies).arg(sizes.series),
        QStringLiteral("  media: %1").arg(mediaLine),
    };
    // Prints the mode as it was typed, which failModeFrom() has already accepted.
    if (*failMode != FailMode::None)
        banner << QStringLiteral("  failing on purpose: %1").arg(parser.value(failOption));
    if (parser.isSet(slowOption))
        banner << QStringLiteral("  item lists are sent slowly");
    if (parser.isSet(slowMediaOption))
        banner << QStringLiteral("  media files are sent slowly");
    say(banner.join(u'\n'));
    return app.exec();
}
