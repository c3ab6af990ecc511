// A provider on 127.0.0.1 for trying the client on one machine: the resolve-portal endpoint,
// the player API, generated images and short generated media clips.

#include "demo_catalog.h"
#include "demo_images.h"
#include "demo_media.h"
#include "demo_provider.h"
#include "loopback_http/loopback_server.h"
#include "stream_faults.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

using namespace tiravond::demo;

namespace {

// Upper limit for each of the three catalog counts, and the number shown in the error text.
constexpr int kMaxItems = 10'000'000;

// Flushes after each line because stdout is usually buffered in blocks when it is a pipe, and a
// program waiting for the banner would otherwise not see it while the server runs.
void say(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// Ends the process with code 2. Being noreturn, it lets callers go on as if the checked value were
// good, as main does when it dereferences failMode after the test. std::exit does not destroy the
// locals of main.
[[noreturn]] void fail(const QString &message)
{
    std::fputs(qPrintable(QStringLiteral("tiravond-demo-provider: ") + message + u'\n'), stderr);
    std::exit(2);
}

// Reads the option's default when it was not given, so defaults pass the same check. A bad value
// ends the program with, for example, "--live takes a number from 0 to 10000000".
int countOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0 || value > kMaxItems)
        fail(QStringLiteral("--%1 takes a number from 0 to %2").arg(option.names().constFirst()).arg(kMaxItems));
    return value;
}

// An empty text means the option was not given and is a valid mode, None. nullopt is kept for an
// unknown word, so the caller can tell the two apart.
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

// One fault on cue: "cut@20", "stall@20", "502@20+10", "refuse@20+15": what, seconds after the
// first stream request, and for how long.
struct FaultCue {
    // "cut", "stall" or "refuse", or the three digits of a status as text.
    QString kind;
    // 0 for the three named kinds; faultCueFrom uses that to tell them from a status.
    int status = 0;
    qint64 atMs = 0;
    // 0 when the text has no "+" part.
    qint64 forMs = 0;
};

std::optional<FaultCue> faultCueFrom(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(cut|stall|refuse|[1-5]\\d\\d)@(\\d+(?:\\.\\d+)?)(?:\\+(\\d+(?:\\.\\d+)?))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    FaultCue cue;
    cue.kind = match.captured(1);
    cue.status = cue.kind.at(0).isDigit() ? cue.kind.toInt() : 0;
    cue.atMs = qint64(match.captured(2).toDouble() * 1000.0);
    cue.forMs = qint64(match.captured(3).toDouble() * 1000.0);
    // A refusal or a status has to last some time, so "502@20" and "refuse@20+0" are rejected. A
    // cut or a stall is a single act and needs no length.
    if ((cue.status != 0 || cue.kind == u"refuse") && cue.forMs <= 0)
        return std::nullopt;
    return cue;
}

// Runs when a cue's timer fires. The last branch takes every kind that is not one of the three
// names, which is right only because the pattern in faultCueFrom lets nothing but a status
// through.
void apply(StreamFaults &faults, const FaultCue &cue)
{
    say(QStringLiteral("fault on cue: %1").arg(cue.kind));
    if (cue.kind == u"cut")
        faults.cut();
    else if (cue.kind == u"stall")
        faults.stall();
    else if (cue.kind == u"refuse")
        faults.refuseFor(cue.forMs);
    else {
        faults.answerStatusFor(cue.status, cue.forMs);
        // The stream under way ends too, so the client meets the status as it reconnects.
        faults.cut();
    }
}

} // namespace

// Checks all options before any slow or lasting work, then prepares media, wires server and
// faults, listens, and only then builds the catalog and the provider, which need the real port.
// The banner comes last, so whoever reads it can connect at once.
int main(int argc, char *argv[])
{
    // Images are drawn without any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable above has to be set
    // before it.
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
    const QCommandLineOption faultOption(
        QStringLiteral("stream-fault"),
        QStringLiteral("Misbehave on cue, counted from the first stream request: cut@S, stall@S, refuse@S+D, "
                       "STATUS@S+D (for example 502@20+10). May be given several times."),
        QStringLiteral("cue"));
    const QCommandLineOption limitOption(
        QStringLiteral("connection-limit"),
        QStringLiteral("One stream at a time: another, or one within SECONDS of the last closing, is answered 458."),
        QStringLiteral("seconds"));
    const QCommandLineOption deadDirectOption(QStringLiteral("dead-direct-source"),
                                              QStringLiteral("Live records name a direct_source that answers 404."));
    const QCommandLineOption formatsOption(QStringLiteral("allowed-formats"),
                                           QStringLiteral("The account's allowed_output_formats, comma-separated."),
                                           QStringLiteral("list"), QStringLiteral("m3u8,ts"));
    const QCommandLineOption catchUpOption(QStringLiteral("catch-up"),
                                           QStringLiteral("Catch-up address form answered: path, query or both."),
                                           QStringLiteral("form"), QStringLiteral("path"));
    parser.addOptions({portOption, liveOption, moviesOption, seriesOption, slowOption, slowMediaOption, failOption,
                       mediaDirOption, noMediaOption, faultOption, limitOption, deadDirectOption, formatsOption,
                       catchUpOption});
    // Handles --help and unknown options itself and ends the program in both cases.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // toUInt refuses a minus sign but accepts numbers above the port range. Without this test the
    // cast to quint16 further down would wrap, turning 70000 into 4464.
    if (!portOk || port > 65535)
        fail(QStringLiteral("--port takes a number from 0 to 65535"));
    // Filled by position: live, movies, series, then the dead direct_source flag. The values in
    // braces are evaluated from left to right, so the first bad count is the one reported.
    const CatalogSizes sizes{countOption(parser, liveOption), countOption(parser, moviesOption),
                             countOption(parser, seriesOption), parser.isSet(deadDirectOption)};
    QList<FaultCue> cues;
    // All cues are parsed now, so a mistyped one stops the start and not a test already running.
    for (const QString &text : parser.values(faultOption)) {
        const auto cue = faultCueFrom(text);
        if (!cue)
            fail(QStringLiteral("--stream-fault takes cut@S, stall@S, refuse@S+D or STATUS@S+D, not %1").arg(text));
        cues << *cue;
    }
    double limitSeconds = 0;
    if (parser.isSet(limitOption)) {
        bool ok = false;
        limitSeconds = parser.value(limitOption).toDouble(&ok);
        if (!ok || limitSeconds < 0)
            fail(QStringLiteral("--connection-limit takes a number of seconds"));
    }
    const auto failMode = failModeFrom(parser.value(failOption));
    if (!failMode)
        fail(QStringLiteral("--fail takes broken-json, 500 or expired"));
    const QString catchUpForm = parser.value(catchUpOption);
    if (catchUpForm != u"path" && catchUpForm != u"query" && catchUpForm != u"both")
        fail(QStringLiteral("--catch-up takes path, query or both"));
    const CatchUpServing catchUp = catchUpForm == u"query" ? CatchUpServing::Query
        : catchUpForm == u"both"                          ? CatchUpServing::Both
                                                          : CatchUpServing::Path;

    // Stays null with --no-media, and the provider then answers 404 for media. Declared ahead of
    // the provider, which keeps a plain pointer to it.
    std::unique_ptr<DemoMedia> media;
    QString mediaLine = QStringLiteral("off (--no-media)");
    if (!parser.isSet(noMediaOption)) {
        media = std::make_unique<DemoMedia>(parser.value(mediaDirOption));
        // Said before prepare(), which can take a while when ffmpeg has to make the clips.
        say(QStringLiteral("Preparing media in %1 (ffmpeg runs on the first start only)").arg(media->directory()));
        QString error;
        // A failure here is not fatal. The media object is kept, so clips made on an earlier start
        // are still served, and the reason is shown in the banner.
        mediaLine = media->prepare(&error) ? media->directory() : QStringLiteral("unavailable: ") + error;
    }

    // The handler is installed once the port, and so the base address, is known.
    std::unique_ptr<DemoCatalog> catalog;
    std::unique_ptr<DemoProvider> provider;
    DemoImages images;
    std::unique_ptr<StreamFaults> faults;
    // The handler captures the two pointers by reference because both are still null here. It uses
    // provider without a test, so provider must be set before the first request is handled. The
    // server is declared after everything its handler uses and is therefore destroyed first.
    tiravond::loopback::Server server([&provider, &faults](const tiravond::loopback::Request &request) {
        if (faults) {
            // Faults are asked first: when they have an answer, such as a status on cue, the
            // provider never sees the request.
            if (auto answer = faults->intercept(request))
                return std::move(*answer);
        }
        return provider->handle(request);
    });
    // Needs the server's address, so it can only be made after the server, although its pointer is
    // declared before it.
    faults = std::make_unique<StreamFaults>(&server);
    // Tests whether the option was given, not its value, because 0 seconds is allowed and still
    // switches the limit on. 1.5 becomes 1500 ms.
    if (parser.isSet(limitOption))
        faults->limitConnections(458, qint64(limitSeconds * 1000.0));
    // The cues count from the first stream request, when a client is watching.
    QObject::connect(&server, &tiravond::loopback::Server::requestStarted, faults.get(),
                     [&faults, cues, started = false](const QByteArray &target) mutable {
                         // started lives in the lambda, which is why it is mutable. Catalog and
                         // image requests do not start the clock, and later streams do not start
                         // it again, so each cue fires once per run.
                         if (started || !StreamFaults::isStream(target))
                             return;
                         started = true;
                         // Each cue has its own timer counted from the same moment, so their order
                         // on the command line does not matter: with cut@20 and 502@40+10 the
                         // second fires 40 s after the first stream request, not 60.
                         for (const FaultCue &cue : cues)
                             QTimer::singleShot(cue.atMs, faults.get(), [&faults, cue] { apply(*faults, cue); });
                     });
    // Large bodies (files, item lists) are made only as fast as the client reads them.
    server.setWriteHighWater(256 * 1024);
    if (!server.listen(static_cast<quint16>(port)))
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(server.errorString()));
    // Asks the server for its port, since the option may be 0 and then only the server knows which
    // one it got.
    const QByteArray baseUrl = "http://127.0.0.1:" + QByteArray::number(server.port());
    // The catalog has to come first: the provider keeps a reference to it and reads its channel
    // count while being built.
    catalog = std::make_unique<DemoCatalog>(baseUrl, sizes);
    provider = std::make_unique<DemoProvider>(baseUrl, *catalog, images, media.get(), *failMode,
                                              parser.isSet(slowOption), parser.isSet(slowMediaOption));
    // Empty parts are dropped, so "m3u8,,ts" gives two formats and an empty value gives an empty
    // list. Blanks around a name are kept.
    provider->setAllowedFormats(parser.value(formatsOption).split(u',', Qt::SkipEmptyParts));
    provider->setCatchUpServing(catchUp);

    // One write, so a reader sees the banner whole.
    const QString base = QString::fromLatin1(baseUrl);
    // The first lines are always there; the lines added below appear only for options that change
    // the behaviour, so a plain start prints a short banner.
    QStringList banner{
        QStringLiteral("TIRAVOND demo provider listening on %1").arg(base),
        QStringLiteral("  resolve-portal endpoint: %1/api/resolve-portal.php").arg(base),
        QStringLiteral("  demo user name: %1").arg(QLatin1String(kDemoUsername)),
        QStringLiteral("  demo password:  %1").arg(QLatin1String(kDemoPassword)),
        QStringLiteral("  catalog: %1 live channels, %2 movies, %3 series").arg(sizes.live).arg(sizes.movies).arg(sizes.series),
        QStringLiteral("  media: %1").arg(mediaLine),
    };
    if (*failMode != FailMode::None)
        banner << QStringLiteral("  failing on purpose: %1").arg(parser.value(failOption));
    if (parser.isSet(slowOption))
        banner << QStringLiteral("  item lists are sent slowly");
    if (parser.isSet(slowMediaOption))
        banner << QStringLiteral("  media files are sent slowly");
    // Shows each cue as it was typed, not as it was parsed.
    for (const QString &text : parser.values(faultOption))
        banner << QStringLiteral("  stream fault on cue: %1").arg(text);
    if (parser.isSet(limitOption))
        banner << QStringLiteral("  one stream connection at a time (458)");
    if (parser.isSet(deadDirectOption))
        banner << QStringLiteral("  live direct_source addresses are dead");
    say(banner.join(u'\n'));
    return app.exec();
}
