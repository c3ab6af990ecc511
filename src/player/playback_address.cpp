#include "player/playback_address_p.h"

#include "core/platform/app_dirs.h"
#include "core/platform/http_client.h"
#include "core/url_util.h"

#include <QUrl>

#include <array>

namespace tiravond {

QStringList _candidates(const std::optional<QString> &streamUrl)
{
    if (!streamUrl || streamUrl->isEmpty())
        return {};
    const QString &url = *streamUrl;
    if (url.startsWith(QLatin1String("file:")))
        return {url};
    // Case-sensitive and only at the very end: "7.TS" and "7.ts?token=1" keep their text.
    static const std::array<QLatin1String, 4> kEndings{QLatin1String(".ts"), QLatin1String(".m3u8"),
                                                       QLatin1String(".mp4"), QLatin1String(".mkv")};
    QString base = url;
    for (const QLatin1String ending : kEndings) {
        if (url.endsWith(ending, Qt::CaseSensitive)) {
            base = url.chopped(ending.size());
            break;
        }
    }
    QStringList candidates;
    for (const QString &candidate : {url, base + QLatin1String(".m3u8"), base + QLatin1String("/index.m3u8"),
                                     base + QLatin1String(".ts"), base}) {
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    }
    return candidates;
}

namespace {

std::optional<QString> networkAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    // The text as given (tokens stay byte for byte), with the scheme as the engine expects it.
    return scheme + text.mid(scheme.size());
}

} // namespace

std::optional<QString> playableAddress(const QString &candidate)
{
    if (candidate.startsWith(QLatin1String("file:"))) {
        const QUrl url(candidate, QUrl::TolerantMode);
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
            return std::nullopt;
        const QString path = url.toLocalFile();
        if (path.isEmpty() || !AppDirs::isInsideOfflineDir(path))
            return std::nullopt;
        return path;
    }
    return networkAddress(candidate);
}

std::optional<QString> subtitleAddress(const QString &url)
{
    return networkAddress(url);
}

QCoro::Task<std::optional<QString>> engineAddress(QString candidate, QStringList headerLines, HttpClient &client,
                                                  Millis headLimit)
{
    const std::optional<QString> address = playableAddress(candidate);
    if (!address)
        co_return std::nullopt;
    const QUrl url(*address, QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("https") || !carriesCredentials(url))
        co_return address;
    RawHeaders headers;
    for (const QString &line : std::as_const(headerLines)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            headers.append({line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
    }
    QUrl last;
    try {
        const ReplyHandle reply = co_await client.openStream(url, headLimit, headers, RedirectRule::LikePlaybackNeverLessSafe);
        last = reply->url();
    } catch (const HttpFailure &) {
        co_return std::nullopt;
    }
    // No hop: the address as given, byte for byte.
    if (last == url)
        co_return address;
    co_return QString::fromUtf8(last.toEncoded());
}

} // namespace tiravond
