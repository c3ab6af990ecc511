#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <mutex>

namespace tiravond {

class Engine;
class MpvVideoItem;

// Lets mpv's render thread ask for a new frame while the item may be going away: the item
// clears the pointer under the lock when it is destroyed.
struct VideoUpdateRelay {
    std::mutex mutex;
    MpvVideoItem *item = nullptr;

    void requestUpdate();
};

// Draws an MpvEngine inside Qt Quick through mpv's OpenGL render API, straight into the
// window's framebuffer beneath the scene: mpv draws (and clears the rest of the window to
// black) before the scene is recorded, so whatever lies under the item must leave its area
// transparent, and the picture costs no copy of its own. The renderer (on the render thread)
// creates the render context, draws and reports each shown frame, and frees the context
// before it lets go of the engine's handle. Any other engine, or a scene graph that does not
// run on OpenGL, draws nothing: `drawing` then stays false and the view shows its own black,
// as it does while the item is translucent (the picture beneath cannot fade with the scene).
class MpvVideoItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tiravond::Engine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Engine *engine() const { return m_engine; }
    void setEngine(Engine *engine);
    // The picture is drawn beneath the scene: the render context exists and the item is
    // opaque. While it is not, the view shows its own black.
    bool drawing() const { return m_drawing; }

signals:
    void engineChanged();
    void drawingChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    friend class MpvRenderer;
    // Posted by the renderer to the item's thread once mpv can draw.
    void onRenderContextCreated();
    void setDrawing(bool drawing);

    QPointer<Engine> m_engine;
    std::shared_ptr<VideoUpdateRelay> m_relay;
    bool m_drawing = false;
};

} // namespace tiravond
