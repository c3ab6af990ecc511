#pragma once

#include <QString>

namespace tiravond {

// Standard query-component encoding: a blank becomes "+", everything but ASCII letters,
// digits and -_.~ is percent-encoded as UTF-8.
QString queryComponent(const QString &text);

// URI-component encoding for path pieces of stream addresses: everything but ASCII
// letters, digits and -_.!~*'() is percent-encoded as UTF-8 (a blank becomes "%20").
QString uriComponent(const QString &text);

// Removes one "/" at the very end, if any.
QString withoutTrailingSlash(const QString &url);

} // namespace tiravond
