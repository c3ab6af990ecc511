#include "server_config.h"

#include "core/json_util.h"
#include "core/platform/http_client.h"
#include "core/url_util.h"

#include <QUrlQuery>

#include <array>

namespace tiravond {

namespace {

bool hasWebScheme(const QString &url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}

std::optional<QString> nonBlankTrimmed(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

template<size_t N>
std::optional<QString> valueOf(json::Object object, const std::array<std::string_view, N> &keys)
{
    for (std::string_view key : keys) {
        if (auto text = json::textMember(object, key); text && !text->trimmed().isEmpty())
            return text;
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 6> kUrlKeys{"url", "serverUrl", "server_url", "baseUrl", "portal", "portal_url"};
constexpr std::array<std::string_view, 8> kUserKeys{"authUsername", "auth_username", "providerUsername",
                                                    "provider_username", "originalUsername", "original_username",
                                                    "xtreamUsername", "xtream_username"};
constexpr std::array<std::string_view, 8> kPasswordKeys{"authPassword", "auth_password", "providerPassword",
                                                        "provider_password", "originalPassword", "original_password",
                                                        "xtreamPassword", "xtream_password"};

// Without a web address the whole entry is dropped, credentials included. Credentials keep their
// surrounding blanks here, because profile() trims them when it uses them.
std::optional<ServerConfig> configFromMap(json::Object object)
{
    auto url = valueOf(object, kUrlKeys);
    if (!url)
        return std::nullopt;
    const QString trimmed = url->trimmed();
    if (!hasWebScheme(trimmed))
        return std::nullopt;
    return ServerConfig{trimmed, valueOf(object, kUserKeys), valueOf(object, kPasswordKeys)};
}

// Splits an encoded query into decoded pairs, keeping their order.
QList<std::pair<QString, QString>> decodedQuery(const QString &query)
{
    QList<std::pair<QString, QString>> pairs;
    if (query.isEmpty())
        return pairs;
    auto decode = [](QString part) {
        // Plus signs must become blanks before percent-decoding, otherwise an encoded plus would
        // be lost too: "a+b%2Bc" decodes to "a b+c".
        part.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(part.toUtf8());
    };
    for (const QString &piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first equals sign separates, so "a=b=c" gives "a" and "b=c". A piece without
        // one gets an empty value and is later written back as "name=".
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            pairs.append({decode(piece), QString()});
        else
            pairs.append({decode(piece.left(eq)), decode(piece.mid(eq + 1))});
    }
    return pairs;
}

// Moves each https candidate ahead of the http candidates of its host that precede it.
void secureFirst(QList<ServerConfig> &candidates)
{
    const auto hostOf = [](const ServerConfig &config) { return QUrl(config.url).host(); };
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].url.startsWith(QLatin1String("https://")))
            continue;
        const QString host = hostOf(candidates[i]);
        for (qsizetype j = 0; j < i; ++j) {
            if (candidates[j].url.startsWith(QLatin1String("http://")) && hostOf(candidates[j]) == host) {
                candidates.move(i, j);
                break;
            }
        }
    }
}

} // namespace

IptvProfile ServerConfig::profile(const QString &username, const QString &password) const
{
    IptvProfile profile;
    profile.serverUrl = url;
    // Each credential falls back by itself, so a provider user name can be combined with the typed
    // password.
    profile.username = nonBlankTrimmed(providerUsername).value_or(username);
    profile.password = nonBlankTrimmed(providerPassword).value_or(password);
    return profile;
}

QList<ServerConfig> StaticPortalResolver::resolveAll() const
{
    return {ServerConfig{QStringLiteral("http://") + m_fallbackHost + QStringLiteral(":80"), std::nullopt, std::nullopt}};
}

QUrl BackendPortalResolver::requestUrl(const QString &username, const QString &password) const
{
    // The query is taken fully encoded so that an encoded "&" or "=" inside a value is not
    // mistaken for a separator when the text is split.
    auto pairs = decodedQuery(m_endpoint.query(QUrl::FullyEncoded));
    // Replaces the first pair of that name in place, removes later ones and appends the pair when
    // there is none. With user "ann" and password "p", "username=x&a=1&username=y" becomes
    // "username=ann&a=1&password=p".
    auto setParameter = [&pairs](const QString &name, const QString &value) {
        bool replaced = false;
        for (qsizetype i = 0; i < pairs.size();) {
            if (pairs[i].first == name) {
                if (replaced) {
                    pairs.removeAt(i);
                    // Removal moves the next pair to index i, so the index must not advance here.
                    continue;
                }
                pairs[i].second = value;
                replaced = true;
            }
            ++i;
        }
        if (!replaced)
            pairs.append({name, value});
    };
    setParameter(QStringLiteral("username"), username);
    setParameter(QStringLiteral("password"), password);

    QStringList encoded;
    for (const auto &[name, value] : pairs)
        encoded.append(queryComponent(name) + QLatin1Char('=') + queryComponent(value));
    QUrl url = m_endpoint;
    url.setQuery(encoded.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

QList<ServerConfig> BackendPortalResolver::candidatesFromReply(const QByteArray &body)
{
    simdjson::dom::parser parser;
    const json::Element root = json::parse(parser, body);
    if (!json::isObject(root))
        return {};
    const json::Object object = json::asObject(root);

    std::optional<json::Element> list;
    for (std::string_view key : {std::string_view("servers"), std::string_view("portals"), std::string_view("urls")}) {
        list = json::presentMember(object, key);
        if (list)
            break;
    }

    QList<ServerConfig> found;
    if (list && json::isArray(*list)) {
        for (json::Element element : json::asArray(*list)) {
            if (json::isObject(element)) {
                if (auto config = configFromMap(json::asObject(element)))
                    found.append(*config);
            } else {
                found.append(ServerConfig{json::textOf(element), std::nullopt, std::nullopt});
            }
        }
    } else if (auto config = configFromMap(object)) {
        found.append(*config);
    }

    QList<ServerConfig> candidates;
    for (const ServerConfig &config : std::as_const(found)) {
        if (hasWebScheme(config.url))
            candidates.append(config);
        if (candidates.size() == kMaxPortalCandidates)
            break;
    }
    secureFirst(candidates);
    return candidates;
}

QCoro::Task<QList<ServerConfig>> BackendPortalResolver::resolveAll(QString username, QString password)
{
    // Failures of the request pass through to the caller, while a completed reply outside 200 to
    // 299 gives an empty list.
    const HttpResponse response = co_await m_client.get(requestUrl(username, password), m_limit);
    if (response.status < 200 || response.status > 299)
        co_return QList<ServerConfig>{};
    co_return candidatesFromReply(response.body);
}

QCoro::Task<QList<ServerConfig>> QuelmPortalResolver::resolveAll(QString username, QString password) const
{
    if (m_endpointSetting.trimmed().isEmpty())
        co_return StaticPortalResolver(m_fallbackHost).resolveAll();
    try {
        const QUrl endpoint(m_endpointSetting.trimmed(), QUrl::StrictMode);
        if (!endpoint.isValid())
            co_return QList<ServerConfig>{};
        HttpClient client;
        client.addTrustedCertificates(m_trusted);
        BackendPortalResolver backend(endpoint, client, m_limit);
        co_return co_await backend.resolveAll(username, password);
    } catch (const HttpFailure &failure) {
        if (failure.kind() == HttpFailure::Kind::SecureConnection)
            throw SecureConnectionException();
        co_return QList<ServerConfig>{};
    } catch (const Failure &) {
        co_return QList<ServerConfig>{};
    }
}

} // namespace tiravond
