/*
 * Turns a provider's stream address into a template without the account's server, user name and
 * password, and back into an address for a given account. templateOf() splits the address and
 * compares the decoded pieces with the account, and formed() fills the same placeholders in,
 * encoded for the place where they stand.
 */
#include "core/account_address.h"

#include "core/url_util.h"

#include <QStringList>

namespace tiravond::account_address {

namespace {

const QString kServer = QStringLiteral("{server}");
const QString kUsername = QStringLiteral("{username}");
const QString kPassword = QStringLiteral("{password}");

// A placeholder for a piece that reads as the user name or the password, or the piece itself.
QString placeholderFor(const QString &piece, const QString &decoded, const IptvProfile &account, bool &replaced)
{
    // The password first: a user name equal to it is still taken out.
    if (!account.password.isEmpty() && decoded == account.password) {
        replaced = true;
        return kPassword;
    }
    if (!account.username.isEmpty() && decoded == account.username) {
        replaced = true;
        return kUsername;
    }
    // Unmatched pieces keep their original encoding; the decoded form serves only for comparing.
    return piece;
}

QString decodedPathSegment(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

QString decodedQueryValue(QString value)
{
    // Plus signs go first: after decoding, a real plus written as "%2B" could not be told from a
    // space.
    value.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(value.toUtf8());
}

} // namespace

std::optional<QString> templateOf(const QString &address, const IptvProfile &account)
{
    if (account.username.isEmpty() && account.password.isEmpty())
        return std::nullopt;
    // Only the provider's web addresses carry the account: a local file's path may well hold a
    // folder named like the user, which another account must not rename.
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    QString text = address;
    // Braces of the address itself are encoded, so formed() cannot take them for placeholders.
    text.replace(QLatin1Char('{'), QLatin1String("%7B")).replace(QLatin1Char('}'), QLatin1String("%7D"));

    QString prefix;
    const QString server = withoutTrailingSlash(account.serverUrl);
    // The slash makes the match end at a boundary: a server on port 80 does not match an address
    // on port 8080.
    if (!server.isEmpty() && text.startsWith(server + QLatin1Char('/'))) {
        prefix = kServer;
        text = text.mid(server.size());
    }
    const qsizetype queryAt = text.indexOf(QLatin1Char('?'));
    const qsizetype fragmentAt = text.indexOf(QLatin1Char('#'), queryAt < 0 ? 0 : queryAt);
    const QString path = text.left(queryAt >= 0 ? queryAt : fragmentAt >= 0 ? fragmentAt : text.size());
    // For "/a/b?x=1#t" queryAt is 4 and fragmentAt is 8, so 3 characters are taken: "x=1".
    const QString query = queryAt >= 0 ? text.mid(queryAt + 1, fragmentAt >= 0 ? fragmentAt - queryAt - 1 : -1)
                                       : QString();
    const QString fragment = fragmentAt >= 0 ? text.mid(fragmentAt) : QString();

    bool replaced = false;
    // The authority ("http://host:port") is left alone: its segments hold no account.
    QStringList segments = path.split(QLatin1Char('/'));
    const qsizetype schemeEnd = path.indexOf(QLatin1String("://"));
    // A full address splits into "http:", an empty piece and the host, so its path begins at 3.
    // After the server is cut off, the text starts with a slash and only piece 0 is empty.
    const qsizetype firstPathSegment = prefix.isEmpty() && schemeEnd >= 0 ? 3 : 1;
    for (qsizetype i = firstPathSegment; i < segments.size(); ++i)
        segments[i] = placeholderFor(segments.at(i), decodedPathSegment(segments.at(i)), account, replaced);
    QString result = prefix + segments.join(QLatin1Char('/'));
    if (queryAt >= 0) {
        QStringList pairs = query.split(QLatin1Char('&'));
        for (QString &pair : pairs) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            // Only the first "=" separates, so a value may contain more of them.
            const QString value = pair.mid(eq + 1);
            pair = pair.left(eq + 1) + placeholderFor(value, decodedQueryValue(value), account, replaced);
        }
        result += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    result += fragment;
    // Matching the server alone is not enough for a template.
    if (!replaced)
        return std::nullopt;
    return result;
}

QString formed(const QString &streamTemplate, const IptvProfile &account)
{
    QString text = streamTemplate;
    // A template without the server placeholder keeps its own host.
    if (text.startsWith(kServer))
        text = withoutTrailingSlash(account.serverUrl) + text.mid(kServer.size());
    const qsizetype queryAt = text.indexOf(QLatin1Char('?'));
    QString path = queryAt >= 0 ? text.left(queryAt) : text;
    QString query = queryAt >= 0 ? text.mid(queryAt) : QString();
    // Path and query are filled separately because each has its own encoding. A fragment goes
    // along with whichever part it follows.
    path.replace(kUsername, uriComponent(account.username)).replace(kPassword, uriComponent(account.password));
    query.replace(kUsername, queryComponent(account.username)).replace(kPassword, queryComponent(account.password));
    return path + query;
}

} // namespace tiravond::account_address
