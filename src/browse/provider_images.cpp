#include "browse/provider_images.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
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

// One picture asked for by a view. It lives on the fetcher's thread from the start; the engine
// reads its outcome on the reader thread once `finished` is out, and nothing changes it then.
class ProviderImageResponse : public QQuickImageResponse {
public:
    ProviderImageResponse(QUrl address, QSize requested) : m_address(std::move(address)), m_requested(requested) {}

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
        const QSize scaled = decodeSize(reader.size(), m_requested);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
        if (!reader.read(&m_image))
            m_error = m_address.toDisplayString(QUrl::RemoveUserInfo) + QStringLiteral(": ") + reader.errorString();
        buffer.close();
        m_body.clear();
    }

    const QUrl m_address;
    const QSize m_requested;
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
    // The view encoded the address as one URI component; the engine hands it over partly
    // decoded, but never with "%25" decoded, so one more decoding gives it back as written.
    const QUrl address(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::StrictMode);
    auto *response = new ProviderImageResponse(address, requestedSize);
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
