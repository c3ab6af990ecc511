#pragma once

#include "core/compact_catalog.h"
#include "core/models.h"
#include "core/provider_records.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tiravond {

class HttpClient;
struct HttpResponse;

// The player API's addresses for a profile. The action text is appended unchanged: callers
// encode values they put in it. Throw HttpFailure (invalid address) for a text that is no URL.
QUrl _authEndpoint(const IptvProfile &profile);
QUrl _endpoint(const IptvProfile &profile, const QString &action);

// Time limits of the player API client; tests shorten them.
struct RepositoryLimits {
    Millis authentication{12000};
    Millis categories{60000}; // whole categories exchange
    Millis itemsHead{60000};  // head of the streamed item list
    Millis chunkGap{60000};   // each gap between body chunks
    Millis information{30000}; // series and movie information
};

// Client of the provider's player API. Holds its own HTTP client and no other state: the
// account is passed to every call.
class NetworkIptvRepository {
public:
    explicit NetworkIptvRepository(RepositoryLimits limits = {});
    ~NetworkIptvRepository();
    NetworkIptvRepository(const NetworkIptvRepository &) = delete;
    NetworkIptvRepository &operator=(const NetworkIptvRepository &) = delete;

    HttpClient &httpClient() { return *m_client; }
    // Ends every request in flight and refuses new ones (the owner is going away).
    void close();
    const RepositoryLimits &limits() const { return m_limits; }

    // What the sign-in reply tells of the account and its server.
    struct AccountStatus {
        std::optional<QDateTime> expiry;
        // "server_info" "timezone" as given (an IANA id), when the reply has one.
        std::optional<QString> serverTimeZone;
        // "user_info" "allowed_output_formats" ("ts", "m3u8"), in lower case; empty when none.
        QStringList allowedOutputFormats;
    };
    // Throws InvalidCredentialsException when refused, SecureConnectionException when the
    // server's certificate is refused, IptvNetworkException otherwise.
    QCoro::Task<AccountStatus> authenticate(IptvProfile profile);
    // The account's expiry, or nullopt when the provider reports none; fails as authenticate().
    QCoro::Task<std::optional<QDateTime>> authenticateAccount(IptvProfile profile);

    // Reads "exp_date" text: epoch seconds (local time) or an ISO-8601 date-time.
    static std::optional<QDateTime> parseExpiry(const QString &text);

    // One section's catalog in the provider's order: the category list read whole, then the
    // item list streamed and mapped object by object. Throw IptvNetworkException for a bad
    // status, a body that is not an item list, or an empty section; time-outs, transport
    // errors and malformed text or JSON pass through (HttpFailure, FormatError).
    QCoro::Task<CatalogPtr> refreshLive(IptvProfile profile);
    QCoro::Task<CatalogPtr> refreshMovies(IptvProfile profile);
    QCoro::Task<CatalogPtr> refreshSeries(IptvProfile profile);

    // The most body a refresh scans and maps in one turn of the event loop.
    static constexpr qint64 kRefreshPieceBytes = 128 * 1024;
    // Pieces are mapped back to back until this much time has passed, then the loop gets a turn.
    static constexpr qint64 kRefreshBusyMs = 8;
    // Records read before the list is sized from the announced body length, and the most it is
    // sized for (a larger catalog grows from there).
    static constexpr qsizetype kRefreshSizingRecords = 64;
    static constexpr qsizetype kRefreshMostReserved = 1000000;
    // The episodes of a series, seasons in the reply's order. Throws IptvNetworkException
    // "Series unavailable" for a bad status; time-outs and format errors pass through.
    QCoro::Task<QList<SeriesEpisode>> seriesEpisodes(IptvProfile profile, QString seriesId);
    // The whole series information: the title's details, its seasons and episodes. Fails as
    // seriesEpisodes().
    QCoro::Task<SeriesDetails> seriesDetails(IptvProfile profile, QString seriesId);
    // What the movie information tells of the title. Throws IptvNetworkException for a bad
    // status; a reply of another shape gives empty details; time-outs and format errors pass.
    QCoro::Task<TitleDetails> movieDetails(IptvProfile profile, QString movieId);
    // The external subtitles of a movie; empty for a bad status or a reply of another shape.
    QCoro::Task<QList<SubtitleTrack>> movieSubtitles(IptvProfile profile, QString movieId);

    // The movie list mapped with the given categories, without asking for the category list.
    QCoro::Task<CatalogPtr> _streamVodCatalog(IptvProfile profile, CategoryMap categories);

private:
    // Streams a JSON array of objects from url, mapping each object as it completes. The
    // reply is always released before the result or the failure is passed on.
    QCoro::Task<CatalogPtr> _streamObjectCatalog(QUrl url, QString label, MediaKind kind, RowMapper mapper);

    // The reply to an information action (series, movie) within the information limits;
    // throws IptvNetworkException(unavailable) for a status outside 200-299.
    QCoro::Task<HttpResponse> _informationReply(IptvProfile profile, QString action, const char *unavailable);

    // Throws "<label> refresh returned <status>" for the first response outside 200-299.
    static void _validateRefreshResponses(const QList<HttpResponse> &responses, const QString &label);

    struct Section;
    QCoro::Task<CatalogPtr> refreshSection(IptvProfile profile, const Section &section);

    std::unique_ptr<HttpClient> m_client;
    RepositoryLimits m_limits;
};

} // namespace tiravond
