#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>
#include <QtQml/qqmlregistration.h>

namespace tiravond {

// The pictures of QuelmGlow: "image://glow/<w>x<h>/<reach>/<spread>/<r>,<g>,<b>,<a>" is a soft
// rounded glow `w` by `h` pixels, fading to nothing over `reach` pixels from each edge; with
// "/<x>,<y>,<w>,<h>" after it, that piece of it. The same
// falloff as a rectangular glow shader gives, computed once on the processor, so a shadow is a
// plain picture drawn as a nine-patch: nothing is recomputed per frame and no shader is built
// (or cached on disk) at run time. GlowPictures installs it in each engine that draws a glow.
class GlowImages : public QQuickImageProvider {
public:
    static constexpr auto kProviderId = "glow";
    // Larger asks are refused: a glow is a nine-patch a few hundred pixels across at most.
    static constexpr int kMaxSide = 2048;

    GlowImages() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The glow for `id` (the part after "image://glow/"); a null image when it does not parse.
    static QImage render(const QString &id);
};

// QuelmGlow's addresses of its pictures. The first address an engine asks for gives that
// engine the glow provider, so no view needs to install it.
class GlowPictures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE QString address(int width, int height, double reach, double spread, const QColor &color) const;
};

} // namespace tiravond
