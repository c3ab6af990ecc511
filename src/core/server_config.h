#pragma once

#include "core/models.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace tiravond {

class HttpClient;

// One candidate portal.
struct ServerConfig {
    QString url;
    std::optional<QString> providerUsername;
    std::optional<QString> providerPassword;

    // The profile to authenticate with: provider credentials (trimmed) replace the typed
    // ones when they are present and not blank.
    [[nodiscard]] IptvProfile profile(const QString &username, const QString &password) const;

    friend bool operator==(const ServerConfig &, const ServerConfig &) = default;
};

inline constexpr int kMaxPortalCandidates = 5;
inline constexpr Millis kResolvePortalTimeout{12000};

// The built-in list: one portal over plain HTTP on port 80 of the fallback host.
class StaticPortalResolver {
public:
    explicit StaticPortalResolver(QString fallbackHost) : m_fallbackHost(std::move(fallbackHost)) {}
    [[nodiscard]] QList<ServerConfig> resolveAll() const;

private:
    QString m_fallbackHost;
};

// Asks the resolve-portal endpoint. May fail (transport, time-out, malformed JSON).
class BackendPortalResolver {
public:
    BackendPortalResolver(QUrl endpoint, HttpClient &client, Millis limit = kResolvePortalTimeout)
        : m_endpoint(std::move(endpoint)), m_client(client), m_limit(limit) {}

    QCoro::Task<QList<ServerConfig>> resolveAll(QString username, QString password);

    // The endpoint with "username" and "password" set in its query (standard encoding).
    [[nodiscard]] QUrl requestUrl(const QString &username, const QString &password) const;

    // The candidates a reply body gives (already known to be a 2xx reply). Throws
    // FormatError when the body is not JSON. Where one host is listed over both https and
    // http, its https addresses come before its http ones (the rest keep the reply's order):
    // the password then goes in the clear only when the secure address did not answer.
    static QList<ServerConfig> candidatesFromReply(const QByteArray &body);

private:
    QUrl m_endpoint;
    HttpClient &m_client;
    Millis m_limit;
};

// The resolver sign-in uses: the endpoint when configured, else the built-in list. Every
// failure yields the empty list, except a refused certificate of the endpoint, which throws
// SecureConnectionException: the user is told the connection was not safe, not that the
// account is wrong.
class QuelmPortalResolver {
public:
    QuelmPortalResolver(QString endpointSetting, QString fallbackHost)
        : m_endpointSetting(std::move(endpointSetting)), m_fallbackHost(std::move(fallbackHost)) {}

    QCoro::Task<QList<ServerConfig>> resolveAll(QString username, QString password) const;

    // For tests: a shorter limit and an explicitly trusted test certificate.
    void setTimeout(Millis limit) { m_limit = limit; }
    void setTrustedCertificates(QList<QSslCertificate> certificates) { m_trusted = std::move(certificates); }

private:
    QString m_endpointSetting;
    QString m_fallbackHost;
    Millis m_limit = kResolvePortalTimeout;
    QList<QSslCertificate> m_trusted;
};

} // namespace tiravond
