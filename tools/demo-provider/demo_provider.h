#pragma once

#include "demo_catalog.h"
#include "demo_images.h"
#include "demo_media.h"
#include "http_server.h"

#include <QString>

namespace tiravond::demo {

// The one account the demo provider accepts.
inline constexpr char kDemoUsername[] = "demo";
inline constexpr char kDemoPassword[] = "demo";

enum class FailMode {
    None,
    BrokenJson,  // item lists hold a malformed record; information replies are cut short
    ServerError, // every catalog and information action answers 500
    Expired,     // the account is reported expired
};

// Answers the resolve-portal endpoint, the player API, images, media and subtitles.
class DemoProvider {
public:
    DemoProvider(QByteArray baseUrl, const DemoCatalog &catalog, DemoImages &images, const DemoMedia *media,
                 FailMode fail, bool slowBody);

    HttpResponse handle(const HttpRequest &request);

private:
    HttpResponse resolvePortal(const HttpRequest &request) const;
    HttpResponse playerApi(const HttpRequest &request) const;
    HttpResponse image(const HttpRequest &request);
    HttpResponse media(const HttpRequest &request) const;
    HttpResponse subtitles(const HttpRequest &request) const;
    QByteArray accountReply() const;

    QByteArray m_baseUrl;
    const DemoCatalog &m_catalog;
    DemoImages &m_images;
    const DemoMedia *m_media;
    FailMode m_fail;
    bool m_slowBody;
};

// A file answer with Range support: "bytes=a-b", "bytes=a-" and "bytes=-n" give 206 with
// Content-Range; a range past the end gives 416; other forms give the whole file.
HttpResponse serveFile(const QString &path, const QByteArray &contentType, const QByteArray &range);

} // namespace tiravond::demo
