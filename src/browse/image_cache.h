#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace tiravond {

// Posters and channel logos load through this: every network manager the QML engine asks
// for (Qt makes one per thread that loads network content; images load on the image reader
// thread) keeps its replies in one disk cache folder for the process, so a poster seen once
// is not fetched again on the next visit or start.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kMaximumCacheSize = 256LL * 1024 * 1024;

    // `directory` empty means "images" in the user's cache location.
    explicit ImageCacheFactory(QString directory = {});

    QNetworkAccessManager *create(QObject *parent) override;
    const QString &directory() const { return m_directory; }

private:
    QString m_directory;
};

} // namespace tiravond
