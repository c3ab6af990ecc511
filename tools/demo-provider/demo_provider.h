#pragma once

#include "demo_catalog.h"
#include "demo_guide.h"
#include "demo_images.h"
#include "demo_media.h"
#include "loopback_http/loopback_server.h"

#include <QString>
#include <QStringList>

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

// Which catch-up address form the provider answers: providers answer one of the two.
enum class CatchUpServing { Path, Query, Both };

// Answers the resolve-portal endpoint, the player API, images, media and subtitles.
class DemoProvider {
public:
    DemoProvider(QByteArray baseUrl, const DemoCatalog &catalog, DemoImages &images, const DemoMedia *media,
                 FailMode fail, bool slowBody, bool slowMedia = false);

    // The sign-in reply's "allowed_output_formats" (default "m3u8", "ts").
    void setAllowedFormats(QStringList formats) { m_allowedFormats = std::move(formats); }
    void setCatchUpServing(CatchUpServing serving) { m_catchUp = serving; }

    loopback::Response handle(const loopback::Request &request);

private:
    loopback::Response answer(const loopback::Request &request);
    loopback::Response resolvePortal(const loopback::Request &request) const;
    loopback::Response playerApi(const loopback::Request &request) const;
    loopback::Response image(const loopback::Request &request);
    loopback::Response media(const loopback::Request &request) const;
    loopback::Response subtitles(const loopback::Request &request) const;
    // /timeshift/USER/PASS/MINUTES/YYYY-MM-DD:HH-MM/ID.ts: a past programme of an archive channel.
    loopback::Response timeshift(const loopback::Request &request) const;
    // /streaming/timeshift.php?username=&password=&stream=ID&start=YYYY-MM-DD:HH-MM&duration=MINUTES.
    loopback::Response timeshiftQuery(const loopback::Request &request) const;
    loopback::Response recording(const QString &user, const QString &password, int channel, const QString &minutes,
                                 const QString &start) const;
    QByteArray accountReply() const;

    QByteArray m_baseUrl;
    const DemoCatalog &m_catalog;
    DemoImages &m_images;
    const DemoMedia *m_media;
    FailMode m_fail;
    bool m_slowBody;
    DemoGuide m_guide{0};
    bool m_slowMedia;
    QStringList m_allowedFormats{QStringLiteral("m3u8"), QStringLiteral("ts")};
    CatchUpServing m_catchUp = CatchUpServing::Path;
};

// A file answer, read piece by piece while it is sent; the server answers a Range header on it
// (206, 416) with its one range reading.
loopback::Response serveFile(const QString &path, const QByteArray &contentType);

} // namespace tiravond::demo
