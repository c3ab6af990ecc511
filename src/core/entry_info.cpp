// Information about one catalog entry: the episodes of a series, the subtitles of a movie.

#include "iptv_repository.h"

#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/subtitle_tracks_p.h"
#include "core/url_util.h"

namespace tiravond {

// Fetches a provider's information record for one series or one movie and turns its JSON into
// episodes or subtitle tracks. Both methods share one request time limit and treat a status
// outside 200 to 299 as no answer, but a refused series throws while a refused movie does not.
QCoro::Task<QList<SeriesEpisode>> NetworkIptvRepository::seriesEpisodes(IptvProfile profile, QString seriesId)
{
    const QUrl url = _endpoint(profile, QStringLiteral("get_series_info&series_id=") + queryComponent(seriesId));
    const HttpResponse response = co_await m_client->get(url, m_limits.information);
    if (response.status < 200 || response.status > 299)
        throw IptvNetworkException(QStringLiteral("Series unavailable"));
    simdjson::dom::parser parser;
    const json::Element info = _jsonBody(parser, response);
    co_return _episodesOf(info, profile);
}

QCoro::Task<QList<SubtitleTrack>> NetworkIptvRepository::movieSubtitles(IptvProfile profile, QString movieId)
{
    const QUrl url = _endpoint(profile, QStringLiteral("get_vod_info&vod_id=") + queryComponent(movieId));
    const HttpResponse response = co_await m_client->get(url, m_limits.information);
    // Subtitles are an extra, so a refused request reads as no tracks; failures thrown by the
    // request or the JSON step still reach the caller.
    if (response.status < 200 || response.status > 299)
        co_return QList<SubtitleTrack>{};
    simdjson::dom::parser parser;
    const json::Element info = _jsonBody(parser, response);
    co_return _subtitleTracksDeep(info);
}

} // namespace tiravond
