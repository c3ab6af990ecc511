/*
 * Builds the ordered list of addresses to try for an item, then decides for one candidate at a
 * time what the engine may open. _itemCandidates joins the variants of the stream address with
 * those of the pattern's address, only ordering them and refusing none. Refusal comes afterwards,
 * in playableAddress or engineAddress, so a listed candidate may still yield nothing.
 * networkAddress is the http and https gate behind both, and it also tells _isProviderOwnAddress
 * whether a stream address counts at all.
 */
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

std::optional<QString> networkAddress(const QString &text);

// "ts", "m3u8" or empty: the format a candidate address asks for.
QString formatOf(const QString &candidate)
{
    // The query is cut first, so "7.ts?token=1" counts as "ts" here although _candidates does not
    // strip that ending. "7.mp4" gives empty, which _itemCandidates treats as naming no format.
    const QString path = candidate.section(QLatin1Char('?'), 0, 0);
    if (path.endsWith(QLatin1String(".m3u8")))
        return QStringLiteral("m3u8");
    if (path.endsWith(QLatin1String(".ts")))
        return QStringLiteral("ts");
    return {};
}

} // namespace

QString _patternAddress(const IptvProfile &profile, const IptvItem &item)
{
    if (profile.serverUrl.isEmpty() || profile.username.isEmpty() || item.id.isEmpty() || !item.streamUrl
        || item.streamUrl->startsWith(QLatin1String("file:")))
        return {};
    const QLatin1String section = item.kind == MediaKind::live ? QLatin1String("live")
        : item.kind == MediaKind::movie                        ? QLatin1String("movie")
                                                               : QLatin1String("series");
    QString extension = item.kind == MediaKind::live ? QStringLiteral("ts") : QStringLiteral("mp4");
    const QString path = item.streamUrl->section(QLatin1Char('?'), 0, 0);
    // Listed without the dot so that a match serves directly as the extension: "/a/7.mkv?x=1"
    // gives "mkv", while "/a/7.avi" keeps the default for its kind.
    for (const QLatin1String ending : {QLatin1String("ts"), QLatin1String("m3u8"), QLatin1String("mp4"),
                                       QLatin1String("mkv")}) {
        if (path.endsWith(QLatin1Char('.') + ending)) {
            extension = ending;
            break;
        }
    }
    return withoutTrailingSlash(profile.serverUrl) + QLatin1Char('/') + section + QLatin1Char('/')
        + uriComponent(profile.username) + QLatin1Char('/') + uriComponent(profile.password) + QLatin1Char('/')
        + item.id + QLatin1Char('.') + extension;
}

bool _isProviderOwnAddress(const QString &streamUrl, const QString &pattern)
{
    const QUrl stream(streamUrl, QUrl::TolerantMode);
    if (!networkAddress(streamUrl) || pattern.isEmpty())
        return false;
    // The same path on another host is the pattern's address through another server of the
    // provider's (portals hand out several), not an address of its own.
    const QString path = stream.path(QUrl::FullyEncoded);
    // Both tests are needed. For a live stream ".../7" the pattern is ".../7.ts": the paths
    // differ, but the pattern is already among the stream's candidates. On another host no
    // candidate matches, and the equal path decides.
    return !_candidates(streamUrl).contains(pattern) && path != QUrl(pattern, QUrl::TolerantMode).path(QUrl::FullyEncoded);
}

QStringList _itemCandidates(const IptvItem &item, const IptvProfile &profile, const QStringList &allowedFormats)
{
    QStringList candidates = _candidates(item.streamUrl);
    const QString pattern = _patternAddress(profile, item);
    // Candidates exist only when the stream address is set, so this first test is what makes the
    // dereference valid.
    if (!candidates.isEmpty() && !pattern.isEmpty() && _isProviderOwnAddress(*item.streamUrl, pattern)) {
        // Cannot make a duplicate: _isProviderOwnAddress has just found the pattern missing from
        // these candidates.
        candidates.insert(1, pattern);
        for (const QString &candidate : _candidates(pattern)) {
            if (!candidates.contains(candidate))
                candidates.append(candidate);
        }
    }
    if (allowedFormats.isEmpty())
        return candidates;
    // Only a format the account does not allow moves back: an address that names no format
    // keeps its place.
    QStringList kept;
    QStringList refused;
    // With only "ts" allowed, "a.ts", "a.m3u8", "a/index.m3u8", "a" becomes "a.ts", "a", "a.m3u8",
    // "a/index.m3u8".
    for (const QString &candidate : std::as_const(candidates)) {
        const QString format = formatOf(candidate);
        (format.isEmpty() || allowedFormats.contains(format) ? kept : refused).append(candidate);
    }
    return kept + refused;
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

// The candidate and the header lines are taken by value because the coroutine may suspend after
// the caller's own strings are gone. The client is a reference and must outlive the task.
QCoro::Task<std::optional<QString>> engineAddress(QString candidate, QStringList headerLines, HttpClient &client,
                                                  Millis headLimit)
{
    const std::optional<QString> address = playableAddress(candidate);
    if (!address)
        co_return std::nullopt;
    const QUrl url(*address, QUrl::TolerantMode);
    // A local path from playableAddress has no https scheme, so it returns here like a plain http
    // address, without any request.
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
    // The encoded form keeps percent escapes, so the engine gets the redirect's end as a request
    // would spell it.
    co_return QString::fromUtf8(last.toEncoded());
}

} // namespace tiravond
