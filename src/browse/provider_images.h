#pragma once

#include "core/platform/image_fetcher.h"

#include <QQuickAsyncImageProvider>
#include <QString>

#include <memory>

class QQmlEngine;

namespace tiravond {

// How the views show provider pictures: ProviderImage (Tiravond.Style) asks for
// "image://provider/<the address, URI-encoded>", and this provider fetches it through one
// ImageFetcher (bounded in bytes and time, slow pictures never holding back the rest). A picture
// the view no longer shows is cancelled by the engine, which aborts its download.
//
// The engine asks on its image reader thread; each answer moves to the fetcher's thread at once,
// where it waits for its bytes, and is decoded back on the reader thread, off the event loop.
class ProviderImages : public QQuickAsyncImageProvider {
public:
    static constexpr auto kProviderId = "provider";
    // The most memory a decoded picture may take, whatever its file claims.
    static constexpr int kDecodeLimitMB = 64;

    explicit ProviderImages(QString cacheDirectory = {}, ImageFetcher::Limits limits = {});
    ~ProviderImages() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
    ImageFetcher &fetcher() { return *m_fetcher; }

    // Prepares an engine the way every view runs: provider pictures through this provider, and
    // no network access of the engine's own, so neither markup nor a stray address in a view
    // ever reaches a server past these limits. Returns the provider, which the engine owns.
    static ProviderImages *install(QQmlEngine &engine, QString cacheDirectory = {}, ImageFetcher::Limits limits = {});

private:
    std::unique_ptr<ImageFetcher> m_fetcher; // on the thread that made the provider
};

} // namespace tiravond
