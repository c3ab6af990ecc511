#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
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

// Draws an MpvEngine inside Qt Quick through mpv's OpenGL render API. The renderer (on the
// render thread) creates the render context, draws into the item's framebuffer and frees
// the context before it lets go of the engine's handle. Any other engine, or a scene graph
// that does not run on OpenGL, draws nothing: the item then stays empty.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tiravond::Engine *engine READ engine WRITE setEngine NOTIFY engineChanged)

public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    Engine *engine() const { return m_engine; }
    void setEngine(Engine *engine);

    Renderer *createRenderer() const override;

signals:
    void engineChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;

private:
    friend class MpvRenderer;
    // Posted by the renderer to the item's thread once mpv can draw.
    void onRenderContextCreated();

    QPointer<Engine> m_engine;
    std::shared_ptr<VideoUpdateRelay> m_relay;
};

} // namespace tiravond
