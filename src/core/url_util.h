#pragma once

#include <QString>
#include <QUrl>

namespace tiravond {

// Standard query-component encoding: a blank becomes "+", everything but ASCII letters,
// digits and -_.~ is percent-encoded as UTF-8.
QString queryComponent(const QString &text);

// URI-component encoding for path pieces of stream addresses: everything but ASCII
// letters, digits and -_.!~*'() is percent-encoded as UTF-8 (a blank becomes "%20").
QString uriComponent(const QString &text);

// Removes one "/" at the very end, if any.
QString withoutTrailingSlash(const QString &url);

// Whether an address names an account: a user name or password in its authority, a query
// (tokens and "username=...&password=..." ride there), or the player API's stream form of a
// kind, a user name, a password and a file (four path segments or more). Such an address is
// never let down from https to http (see RedirectRule).
bool carriesCredentials(const QUrl &url);

} // namespace tiravond
