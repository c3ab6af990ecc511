#include "player/mpv_video_item.h"

#include "player/mpv_engine.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <mpv/client.h>
#include <mpv/render_gl.h>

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

} // namespace

// Lives on the render thread. It keeps the engine's handle alive for as long as its render
// context exists: mpv must not be destroyed under a context that still draws.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvRenderer(std::shared_ptr<VideoUpdateRelay> relay) : m_relay(std::move(relay)) {}

    ~MpvRenderer() override
    {
        // The context first (it stops calling back), then the handle.
        if (m_context)
            mpv_render_context_free(m_context);
        m_handle.reset();
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // One engine per renderer: the handle is taken once, while the item's thread waits.
        if (m_handle || m_context)
            return;
        if (auto *engine = qobject_cast<MpvEngine *>(static_cast<MpvVideoItem *>(item)->engine()))
            m_handle = engine->handle();
    }

    void render() override
    {
        if (!m_context && m_handle)
            createContext();
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 0);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
        // Qt Quick shows the framebuffer's texture the right way up as it is.
        int flipY = 0;
        mpv_render_param params[]{
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
        // mpv leaves its own GL state behind; the scene graph expects its own.
        QQuickOpenGLUtils::resetOpenGLState();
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
            m_handle.reset(); // this item cannot draw; nothing more to try
            return;
        }
        mpv_render_context_set_update_callback(m_context, &onMpvUpdate, m_relay.get());
        const std::lock_guard lock(m_relay->mutex);
        if (MpvVideoItem *item = m_relay->item)
            QMetaObject::invokeMethod(item, &MpvVideoItem::onRenderContextCreated, Qt::QueuedConnection);
    }

    std::shared_ptr<VideoUpdateRelay> m_relay;
    std::shared_ptr<mpv_handle> m_handle;
    mpv_render_context *m_context = nullptr;
};

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_relay(std::make_shared<VideoUpdateRelay>())
{
    m_relay->item = this;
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

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvRenderer(m_relay);
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *node, UpdatePaintNodeData *data)
{
    // Without OpenGL (the software scene graph of headless runs) there is nothing to draw
    // into: the item stays empty instead of failing.
    QQuickWindow *view = window();
    if (!view || view->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        return nullptr;
    return QQuickFramebufferObject::updatePaintNode(node, data);
}

void MpvVideoItem::onRenderContextCreated()
{
    if (auto *engine = qobject_cast<MpvEngine *>(m_engine.data()))
        engine->renderContextReady();
}

} // namespace tiravond
