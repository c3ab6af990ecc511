#include "core/platform/web_browser.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace tiravond {

bool openInWebBrowser(const QUrl &address)
{
    if (!address.isValid() || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(address);
}

QUrl trailerAddress(const QString &trailer)
{
    const QString text = trailer.trimmed();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() ? url : QUrl();
    }
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{6,20}$"));
    if (!id.match(text).hasMatch())
        return {};
    return QUrl(QStringLiteral("https://www.youtube.com/watch?v=") + text);
}

} // namespace tiravond
