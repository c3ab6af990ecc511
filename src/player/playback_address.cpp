/*
 * Builds the ordered list of addresses to try for a stream, and separately decides what text the
 * engine may be given for one address. The listing step checks nothing for safety: a candidate of
 * any scheme can appear in it, so each one has to go through playableAddress before it is opened.
 * Network candidates and subtitles share one http/https check.
 */
#include "player/playback_address_p.h"

#include "core/platform/app_dirs.h"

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
    // "a/7.ts" has the base "a/7" and gives a/7.ts, a/7.m3u8, a/7/index.m3u8 and a/7: the fourth
    // entry repeats the first and is skipped. Without a known ending the base equals the address,
    // so the last entry is dropped.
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
        // A host in a file address would make toLocalFile return a network path (//host/...), so
        // it is refused before the directory check.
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

} // namespace tiravond
