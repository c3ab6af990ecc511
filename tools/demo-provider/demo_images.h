#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

namespace tiravond::demo {

enum class ImageKind { Logo, Poster, Cover, Backdrop };

// Channel logos and posters drawn on request (QPainter, offscreen), kept in a bounded
// cache so browsing a large catalog does not grow memory without limit.
class DemoImages {
public:
    // A PNG showing the title, coloured by the key.
    QByteArray png(ImageKind kind, const QString &key, const QString &title);

private:
    QCache<QString, QByteArray> m_cache{32 * 1024 * 1024};
};

} // namespace tiravond::demo
