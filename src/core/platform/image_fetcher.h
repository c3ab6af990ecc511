#pragma once

#include "core/models.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkDiskCache;

namespace tiravond {

// What one picture may take, and how many are fetched at once (see ImageFetcher).
struct ImageFetchLimits {
    qint64 maxBytes = 4 * 1024 * 1024;
    Millis wholeLimit{15000};
    Millis stallLimit{5000};
    Millis slowAfter{1500};
    // How long a download nobody waits for any more goes on: a view that changes a picture's
    // size lets go of it and asks again at once.
    Millis linger{250};
    int perHost = 6;
    int pools = 3;
    int maxFresh = 16;
};

// Provider pictures (channel logos, posters) over http and https: each one bounded in bytes and
// in time, and scheduled so that pictures that hang or crawl never hold back the others.
//
// A provider's image server is not to be trusted to end a body or to answer at all. A picture
// past maxBytes (announced or counted) is cut off there; one that sends nothing for stallLimit,
// or has not ended after wholeLimit, is given up. A host gets perHost fetches at once, as a
// browser gives it connections; a fetch still running after slowAfter no longer counts
// against that, so the next ones start beside it on a connection pool of their own (one
// QNetworkAccessManager holds at most six connections per host and queues the rest behind
// them). Pools are added up to `pools`, so a host never has more than perHost * pools
// connections, and the whole fetcher never more than maxFresh fetches that are not yet slow.
//
// Asks for an address already being fetched wait for that download; a download that nobody
// waits for any more is aborted after `linger`. Every pool shares one disk cache, so a picture
// seen once is not fetched again. All of it runs on the thread that made the fetcher.
class ImageFetcher : public QObject {
    Q_OBJECT
public:
    using Limits = ImageFetchLimits;
    static constexpr qint64 kMaximumCacheSize = 256LL * 1024 * 1024;
    static constexpr int kMaxRedirects = 3;

    // The body of a picture, or why there is none (then the body is empty); the reason names
    // the address.
    struct Result {
        QByteArray body;
        QString error;
    };
    using Done = std::function<void(Result)>;
    using Ticket = quint64;

    // `cacheDirectory` empty means "images" in the user's cache location.
    explicit ImageFetcher(QString cacheDirectory = {}, Limits limits = {}, QObject *parent = nullptr);
    ~ImageFetcher() override;

    // Fetches `address`: `done` runs once, later, from the event loop, unless the ticket is
    // cancelled first. Anything but an http or https address fails without a request.
    Ticket fetch(const QUrl &address, Done done);
    // Lets go of a fetch: `done` never runs. A download nobody else waits for is dropped when it
    // has not started, and aborted (its connection closed) after `linger` when it has. Unknown
    // or finished tickets are ignored.
    void cancel(Ticket ticket);

    // Downloads under way, and addresses waiting for their turn.
    int runningCount() const { return int(m_fetches.size() - m_queue.size()); }
    int queuedCount() const { return int(m_queue.size()); }
    const Limits &limits() const { return m_limits; }

    static bool isWebAddress(const QUrl &address);

private:
    struct Fetch;
    struct Host {
        int fresh = 0;
        std::vector<int> perPool;
    };

    void pump();
    bool canStart(const Fetch &fetch) const;
    void start(Fetch &fetch);
    void onHead(Fetch &fetch);
    void onBody(Fetch &fetch);
    void onFinished(Fetch &fetch);
    void becomeSlow(Fetch &fetch);
    void fail(Fetch &fetch, const QString &reason);
    // Ends a download: lets go of its reply and its place, then tells everyone still waiting
    // for it and starts what was queued.
    void finish(const QString &key, const Result &result);
    void release(Fetch &fetch);
    static QString hostKey(const QUrl &address);

    Limits m_limits;
    QNetworkDiskCache *m_cache; // owned by this object; every pool reads and writes through it
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_pools;
    QHash<QString, std::shared_ptr<Fetch>> m_fetches; // by address
    QHash<Ticket, QString> m_tickets;                 // the address each ticket waits for
    QHash<Ticket, Done> m_refused;                    // addresses off the web, told on the next turn
    QList<QString> m_queue;                           // addresses waiting to start, in the order asked
    QHash<QString, Host> m_hosts;
    int m_fresh = 0;
    Ticket m_next = 1;
    bool m_pumping = false;
};

} // namespace tiravond
