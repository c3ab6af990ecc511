#include "player/mpv_video_item.h"

#include "player/mpv_engine.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGNode>
#include <QSGRendererInterface>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <algorithm>

namespace tiravond {

void VideoUpdateRelay::requestUpdate()
{
    // Called on mpv's threads: only post, and only while the item exists.
    const std::lock_guard lock(mutex);
    if (item) {
        MpvVideoItem *target = item;
        QMetaObject::invokeMethod(target, [target] { target->update(); }, Qt::QueuedConnection);
    }
}

namespace {

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

void onMpvUpdate(void *relay)
{
    static_cast<VideoUpdateRelay *>(relay)->requestUpdate();
}

// Where mpv puts the picture in the window: the item's rectangle, in pixels with the origin
// top left. mpv keeps the aspect ratio and fits the picture to the window; its scale and pan
// options then move that fitted picture onto the rectangle (stretched or larger than the
// window too: mpv crops what falls outside).
struct Placement {
    double scaleX = 1;
    double scaleY = 1;
    double panX = 0;
    double panY = 0;
    bool operator==(const Placement &) const = default;
};

Placement placementFor(QSizeF window, QRectF target, QSizeF video)
{
    if (window.isEmpty() || target.isEmpty() || video.isEmpty())
        return {};
    // The size mpv fits the picture to before scaling, as its own aspect code computes it.
    double fitW = window.width();
    double fitH = window.width() / video.width() * video.height();
    if (fitH > window.height()) {
        fitH = window.height();
        fitW = window.height() / video.height() * video.width();
    }
    Placement p;
    p.scaleX = target.width() / fitW;
    p.scaleY = target.height() / fitH;
    // mpv centres the scaled picture, then shifts it by pan times its own size.
    p.panX = (target.x() - (window.width() - target.width()) / 2) / target.width();
    p.panY = (target.y() - (window.height() - target.height()) / 2) / target.height();
    return p;
}

// The item's opacity as drawn: its own times that of every item above it.
qreal effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

} // namespace

// Lives on the render thread. It keeps the engine's handle alive for as long as its render
// context exists: mpv must not be destroyed under a context that still draws.
class MpvRenderer : public QObject {
public:
    MpvRenderer(std::shared_ptr<VideoUpdateRelay> relay, QQuickWindow *window)
        : m_relay(std::move(relay))
        , m_window(window)
    {
        // Every frame: the item's place may change with any item above it, not only itself.
        connect(window, &QQuickWindow::beforeSynchronizing, this, &MpvRenderer::synchronize, Qt::DirectConnection);
        // After the window's clear, before the scene: the picture lies beneath everything.
        connect(window, &QQuickWindow::beforeRenderPassRecording, this, &MpvRenderer::paint, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, this, &MpvRenderer::swapped, Qt::DirectConnection);
    }

    ~MpvRenderer() override
    {
        // The context first (it stops calling back), then the handle.
        if (m_context)
            mpv_render_context_free(m_context);
        m_handle.reset();
    }

    // While the item's thread waits: what to draw, and where.
    void synchronize()
    {
        const std::lock_guard lock(m_relay->mutex);
        MpvVideoItem *item = m_relay->item;
        if (!item || item->window() != m_window) {
            m_visible = false;
            return;
        }
        // One engine per renderer: the handle is taken once.
        if (!m_handle && !m_context && !m_failed) {
            if (auto *engine = qobject_cast<MpvEngine *>(item->engine()))
                m_handle = engine->handle();
        }
        m_visible = item->isVisible() && item->width() > 0 && item->height() > 0;
        // A picture beneath the scene cannot fade with it: while the item is translucent (a
        // page's transition) the view's own backdrop is drawn instead. The switch is made in
        // two frames, so no frame shows neither: first the view is told, then (once its
        // backdrop is up, or already down) the drawing follows.
        const bool wanted = m_context && m_visible && effectiveOpacity(item) >= 0.999;
        m_underlay = m_visible && (wanted || item->m_drawing);
        if (wanted != item->m_drawing && wanted != m_toldDrawing) {
            m_toldDrawing = wanted;
            QMetaObject::invokeMethod(item, [item, wanted] { item->setDrawing(wanted); }, Qt::QueuedConnection);
        }
        const qreal ratio = m_window->effectiveDevicePixelRatio();
        m_windowSize = QSizeF(m_window->size()) * ratio;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        m_target = QRectF(rect.topLeft() * ratio, rect.size() * ratio);
        const Engine *engine = item->engine();
        m_videoSize = engine ? QSizeF(engine->videoWidth(), engine->videoHeight()) : QSizeF();
    }

    void paint()
    {
        // The context is made once the item is shown, then kept; the picture is drawn only
        // while the item is opaque.
        if (!m_handle || !(m_underlay || (!m_context && m_visible)))
            return;
        m_window->beginExternalCommands();
        QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
        // The pass's own target: the window, or the texture of a window grab.
        GLint framebuffer = 0;
        gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        // mpv expects the defaults, not the state the scene graph left from the last frame.
        QQuickOpenGLUtils::resetOpenGLState();
        if (!m_context)
            createContext();
        if (m_context && m_underlay) {
            place();
            mpv_opengl_fbo fbo{int(framebuffer), int(m_windowSize.width() + 0.5), int(m_windowSize.height() + 0.5), 0};
            // OpenGL's framebuffers have their origin at the bottom.
            int flipY = 1;
            mpv_render_param params[]{
                {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                {MPV_RENDER_PARAM_INVALID, nullptr},
            };
            mpv_render_context_render(m_context, params);
            m_drawn = true;
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        m_window->endExternalCommands();
    }

    // The frame is on its way to the screen: mpv times the next ones from this.
    void swapped()
    {
        if (m_drawn && m_context)
            mpv_render_context_report_swap(m_context);
        m_drawn = false;
    }

private:
    void createContext()
    {
        mpv_opengl_init_params gl{&glProcAddress, nullptr};
        char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[]{
            {MPV_RENDER_PARAM_API_TYPE, apiType},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            m_failed = true;
            m_handle.reset(); // this item cannot draw; nothing more to try
            return;
        }
        mpv_render_context_set_update_callback(m_context, &onMpvUpdate, m_relay.get());
        const std::lock_guard lock(m_relay->mutex);
        if (MpvVideoItem *item = m_relay->item)
            QMetaObject::invokeMethod(item, &MpvVideoItem::onRenderContextCreated, Qt::QueuedConnection);
    }

    // Tells mpv where the item is when that changed; asynchronous, so the render thread never
    // waits for mpv's core (which may be waiting for a frame from this thread).
    void place()
    {
        const Placement placement = placementFor(m_windowSize, m_target, m_videoSize);
        if (m_placed && placement == m_placement)
            return;
        m_placed = true;
        m_placement = placement;
        const auto set = [this](const char *name, double value) {
            mpv_set_property_async(m_handle.get(), 0, name, MPV_FORMAT_DOUBLE, &value);
        };
        set("video-scale-x", placement.scaleX);
        set("video-scale-y", placement.scaleY);
        set("video-pan-x", placement.panX);
        set("video-pan-y", placement.panY);
    }

    std::shared_ptr<VideoUpdateRelay> m_relay;
    QQuickWindow *m_window;
    std::shared_ptr<mpv_handle> m_handle;
    mpv_render_context *m_context = nullptr;
    bool m_failed = false;
    bool m_visible = false;
    bool m_underlay = false;
    bool m_toldDrawing = false;
    bool m_drawn = false;
    QSizeF m_windowSize;
    QRectF m_target;
    QSizeF m_videoSize;
    Placement m_placement;
    bool m_placed = false;
};

namespace {

// Owns the renderer in the scene graph, so that the renderer is deleted on the render thread
// with the item's nodes (and with the window's graphics when they go first).
class RendererNode : public QSGNode {
public:
    explicit RendererNode(MpvRenderer *renderer) : m_renderer(renderer) {}
    ~RendererNode() override { delete m_renderer; }
    MpvRenderer *renderer() const { return m_renderer; }

private:
    MpvRenderer *m_renderer;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_relay(std::make_shared<VideoUpdateRelay>())
{
    m_relay->item = this;
    setFlag(ItemHasContents);
}

MpvVideoItem::~MpvVideoItem()
{
    const std::lock_guard lock(m_relay->mutex);
    m_relay->item = nullptr;
}

void MpvVideoItem::setEngine(Engine *engine)
{
    if (m_engine == engine)
        return;
    m_engine = engine;
    emit engineChanged();
    update();
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // Without OpenGL (the software scene graph of headless runs) there is nothing to draw
    // into: the item stays empty instead of failing.
    QQuickWindow *view = window();
    if (!view || view->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        delete node;
        return nullptr;
    }
    auto *owner = static_cast<RendererNode *>(node);
    if (!owner) {
        owner = new RendererNode(new MpvRenderer(m_relay, view));
        // This frame's synchronisation signal has passed: the new renderer catches up now, so
        // the first frame already makes the render context.
        owner->renderer()->synchronize();
    }
    return owner;
}

void MpvVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

void MpvVideoItem::setDrawing(bool drawing)
{
    if (m_drawing == drawing)
        return;
    m_drawing = drawing;
    emit drawingChanged();
    update(); // the renderer follows in the next frame
}

void MpvVideoItem::onRenderContextCreated()
{
    update();
    if (auto *engine = qobject_cast<MpvEngine *>(m_engine.data()))
        engine->renderContextReady();
}

} // namespace tiravond
