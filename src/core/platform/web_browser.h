#pragma once

#include <QString>
#include <QUrl>

namespace tiravond {

// Opens a web page in the desktop's own browser; false when the desktop has none to hand it to.
// Only http(s) addresses are handed over.
bool openInWebBrowser(const QUrl &address);

// The page of a provider's trailer: a web address as given, or a video id on the video site
// that providers name their trailer ids after. Empty for anything else (a script address, an
// id with characters no id has).
QUrl trailerAddress(const QString &trailer);

} // namespace tiravond
