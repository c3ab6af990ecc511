#pragma once

#include "core/models.h"

#include <QDateTime>
#include <QList>
#include <QUrl>

#include <QCoroTask>

#include <memory>
#include <optional>

namespace tiravond {

class HttpClient;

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
    const RepositoryLimits &limits() const { return m_limits; }

    static QUrl _authEndpoint(const IptvProfile &profile);
    // The action text is appended unchanged: callers encode values they put in it.
    static QUrl _endpoint(const IptvProfile &profile, const QString &action);

    // The account's expiry, or nullopt when the provider reports none. Throws
    // InvalidCredentialsException when refused, IptvNetworkException otherwise.
    QCoro::Task<std::optional<QDateTime>> authenticateAccount(IptvProfile profile);

    // Reads "exp_date" text: epoch seconds (local time) or an ISO-8601 date-time.
    static std::optional<QDateTime> parseExpiry(const QString &text);

private:
    std::unique_ptr<HttpClient> m_client;
    RepositoryLimits m_limits;
};

} // namespace tiravond
