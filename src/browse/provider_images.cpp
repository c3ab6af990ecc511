#include "browse/provider_images.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickTextureFactory>

#include <algorithm>
#include <cmath>

namespace tiravond {

namespace {

// The size to decode a picture of `size` at, for a view that asks for `requested` (either side
// 0 for "any"): scaled down to fit, keeping its shape; invalid to keep the picture as it is.
QSize decodeSize(QSize size, QSize requested)
{
    if (size.isEmpty())
        return {};
    double factor = 1;
    if (requested.width() > 0)
        factor = double(requested.width()) / size.width();
    if (requested.height() > 0)
        factor = std::min(factor, double(requested.height()) / size.height());
    if (factor >= 1)
        return {};
    return QSize(std::max(1, int(std::lround(size.width() * factor))), std::max(1, int(std::lround(size.height() * factor))));
}

// The size to decode a picture of `size` at so that it covers `box` (scaled down only).
QSize coverSize(QSize size, QSize box)
{
    if (size.isEmpty())
        return {};
    const double factor = std::max(double(box.width()) / size.width(), double(box.height()) / size.height());
    if (factor >= 1)
        return {};
    return QSize(std::max(box.width(), int(std::ceil(size.width() * factor))),
                 std::max(box.height(), int(std::ceil(size.height() * factor))));
}

// How a picture is cut for a card: round corners, and a shade at the bottom under the card's
// name, painted into the picture once instead of blended over it in every frame.
struct Cut {
    double radius = 0;
    int shade = 0; // pixels, fading from clear to kShade at the bottom edge
    double outline = 0; // width of a line along the edge, inside it
    QColor outlineColor;
    static constexpr double kShade = 0.7;
};

// `image` scaled to fill `box`, its middle kept, shaded and with the corners rounded.
QImage roundedCut(const QImage &image, QSize box, Cut how)
{
    const double radius = how.radius;
    QImage cut(box, QImage::Format_ARGB32_Premultiplied);
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const double factor = std::max(double(box.width()) / image.width(), double(box.height()) / image.height());
    const QSizeF scaled(image.width() * factor, image.height() * factor);
    const QRectF target((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), radius, radius);
    painter.setClipPath(corners);
    painter.drawImage(target, image);
    if (how.shade > 0) {
        const int top = box.height() - std::min(how.shade, box.height());
        QLinearGradient shade(0, top, 0, box.height());
        shade.setColorAt(0, Qt::transparent);
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, Cut::kShade));
        painter.fillRect(QRect(0, top, box.width(), box.height() - top), shade);
    }
    if (how.outline > 0 && how.outlineColor.alpha() > 0) {
        painter.setClipping(false);
        painter.setPen(QPen(how.outlineColor, how.outline));
        painter.setBrush(Qt::NoBrush);
        const double inset = how.outline / 2;
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)).adjusted(inset, inset, -inset, -inset),
                                std::max(0.0, radius - inset), std::max(0.0, radius - inset));
    }
    painter.end();
    return cut;
}

// One picture asked for by a view. It lives on the fetcher's thread from the start; the engine
// reads its outcome on the reader thread once `finished` is out, and nothing changes it then.
class ProviderImageResponse : public QQuickImageResponse {
public:
    ProviderImageResponse(QUrl address, QSize requested, Cut cut)
        : m_address(std::move(address)), m_requested(requested), m_cut(cut)
    {
    }

    void start(ImageFetcher &fetcher)
    {
        m_fetcher = &fetcher;
        m_ticket = fetcher.fetch(m_address, [this](ImageFetcher::Result result) { complete(std::move(result)); });
    }

    // Called on the reader thread when the view lets go of the picture.
    void cancel() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_done)
                    return;
                if (m_fetcher)
                    m_fetcher->cancel(m_ticket);
                complete({{}, QStringLiteral("cancelled")});
            },
            Qt::QueuedConnection);
    }

    // The engine asks for the error first and then for the texture, both on its reader thread:
    // the picture is decoded there, on the first of the two, so a body that is no picture fails
    // like a download that failed.
    QString errorString() const override
    {
        decode();
        return m_error;
    }

    QQuickTextureFactory *textureFactory() const override
    {
        decode();
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

private:
    void complete(ImageFetcher::Result result)
    {
        m_done = true;
        m_body = std::move(result.body);
        m_error = std::move(result.error);
        emit finished();
    }

    void decode() const
    {
        if (m_decoded)
            return;
        m_decoded = true;
        if (!m_error.isEmpty())
            return;
        QBuffer buffer(&m_body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // A few megabytes of file can claim a picture of gigabytes.
        reader.setAllocationLimit(ProviderImages::kDecodeLimitMB);
        const bool cut = m_cut.radius > 0 && m_requested.width() > 0 && m_requested.height() > 0;
        const QSize scaled = cut ? coverSize(reader.size(), m_requested) : decodeSize(reader.size(), m_requested);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
        if (!reader.read(&m_image))
            m_error = m_address.toDisplayString(QUrl::RemoveUserInfo) + QStringLiteral(": ") + reader.errorString();
        else if (cut)
            m_image = roundedCut(m_image, m_requested, m_cut);
        buffer.close();
        m_body.clear();
    }

    const QUrl m_address;
    const QSize m_requested;
    const Cut m_cut;
    QPointer<ImageFetcher> m_fetcher;
    ImageFetcher::Ticket m_ticket = 0;
    bool m_done = false;
    // Written once on the fetcher's thread before `finished`, then only on the reader thread.
    mutable QByteArray m_body;
    mutable QString m_error;
    mutable QImage m_image;
    mutable bool m_decoded = false;
};

// The engine's own network access: every request is refused, whatever its address.
class RefusingNetwork : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest refused(request);
        refused.setUrl(QUrl(QStringLiteral("refused:")));
        return QNetworkAccessManager::createRequest(operation, refused, data);
    }
};

class ClosedNetwork : public QQmlNetworkAccessManagerFactory {
public:
    // Asked from whichever thread loads for the engine; holds no state.
    QNetworkAccessManager *create(QObject *parent) override { return new RefusingNetwork(parent); }
};

} // namespace

ProviderImages::ProviderImages(QString cacheDirectory, ImageFetcher::Limits limits)
    : m_fetcher(std::make_unique<ImageFetcher>(std::move(cacheDirectory), limits))
{
}

ProviderImages::~ProviderImages() = default;

QQuickImageResponse *ProviderImages::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    // "rounded/<radius>[,<shade>[,<outline>,<outline colour as AARRGGBB>]]/" before the address
    // asks for the picture cut to the requested size with round corners (and the card's shade at
    // the bottom, that many pixels high, and a line along its edge); the encoded address itself
    // holds no "/".
    QStringView encoded(id);
    Cut cut;
    if (encoded.startsWith(u"rounded/")) {
        const qsizetype end = encoded.indexOf(u'/', 8);
        if (end > 0) {
            const QList<QStringView> values = encoded.mid(8, end - 8).split(u',');
            cut.radius = std::max(0.0, values.value(0).toDouble());
            cut.shade = std::clamp(values.value(1).toInt(), 0, 4096);
            cut.outline = std::clamp(values.value(2).toDouble(), 0.0, 64.0);
            const QRgb argb = values.value(3).toUInt(nullptr, 16);
            cut.outlineColor = QColor::fromRgba(argb);
            encoded = encoded.mid(end + 1);
        }
    }
    // The view encoded the address as one URI component; the engine hands it over partly
    // decoded, but never with "%25" decoded, so one more decoding gives it back as written.
    const QUrl address(QUrl::fromPercentEncoding(encoded.toUtf8()), QUrl::StrictMode);
    auto *response = new ProviderImageResponse(address, requestedSize, cut);
    response->moveToThread(thread());
    QMetaObject::invokeMethod(
        this,
        [this, response] {
            // Pending pictures go with the provider when the engine does.
            response->setParent(this);
            response->start(*m_fetcher);
        },
        Qt::QueuedConnection);
    return response;
}

ProviderImages *ProviderImages::install(QQmlEngine &engine, QString cacheDirectory, ImageFetcher::Limits limits)
{
    static ClosedNetwork closed;
    engine.setNetworkAccessManagerFactory(&closed);
    auto *provider = new ProviderImages(std::move(cacheDirectory), limits);
    engine.addImageProvider(QLatin1String(kProviderId), provider);
    return provider;
}

} // namespace tiravond
