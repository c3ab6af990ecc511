/*
 * Downloads images over http and https, with one transfer serving all who ask for the same address
 * at the same time. fetch() files a request in m_fetches under its encoded address and queues it,
 * and pump() starts what canStart() lets through. The reply's signals then drive onHead(),
 * onBody() and onFinished(), and a queued or running transfer ends in finish(), by success,
 * failure or lack of interest. finish() takes the entry out of the table, gives its places back
 * through release(), tells the waiters and pumps again. Signal handlers hold the key and look the
 * entry up, so one that has ended is simply not found.
 */
#include "core/platform/image_fetcher.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tiravond {

namespace {

// QNetworkAccessManager takes the cache it is given as its own: each pool gets one of these,
// and they all read and write the fetcher's one disk cache.
class SharedCache : public QAbstractNetworkCache {
public:
    explicit SharedCache(QNetworkDiskCache *cache) : m_cache(cache) {}

    QNetworkCacheMetaData metaData(const QUrl &url) override { return m_cache ? m_cache->metaData(url) : QNetworkCacheMetaData(); }
    void updateMetaData(const QNetworkCacheMetaData &metaData) override
    {
        if (m_cache)
            m_cache->updateMetaData(metaData);
    }
    QIODevice *data(const QUrl &url) override { return m_cache ? m_cache->data(url) : nullptr; }
    bool remove(const QUrl &url) override { return m_cache && m_cache->remove(url); }
    qint64 cacheSize() const override { return m_cache ? m_cache->cacheSize() : 0; }
    QIODevice *prepare(const QNetworkCacheMetaData &metaData) override
    {
        return m_cache ? m_cache->prepare(metaData) : nullptr;
    }
    void insert(QIODevice *device) override
    {
        if (m_cache)
            m_cache->insert(device);
    }
    void clear() override
    {
        if (m_cache)
            m_cache->clear();
    }

private:
    // Not owned: the disk cache is a child of the fetcher. Should it go first, this turns null and
    // the overrides behave like an empty cache.
    QPointer<QNetworkDiskCache> m_cache;
};

// What the network layer holds of a body before it is read; the fetcher reads on every arrival.
constexpr qint64 kReadBufferSize = 256 * 1024;

// For error texts: the user name and password before the host are left out.
QString describe(const QUrl &address) { return address.toDisplayString(QUrl::RemoveUserInfo); }

} // namespace

// One address being fetched. While it waits in the queue, reply is null and pool is -1; start()
// sets both and release() resets them.
struct ImageFetcher::Fetch {
    QString key;
    QUrl address;
    QString host;
    // Empty while a reply runs means nobody wants the image any more and the linger timer decides.
    QHash<Ticket, Done> waiters;
    QNetworkReply *reply = nullptr;
    int pool = -1;
    // True from the start until slowAfter has passed; only then does the transfer count in m_fresh
    // and in its host's fresh.
    bool fresh = false;
    QByteArray body;
    QTimer whole;
    QTimer slow;
    QTimer linger;
};

ImageFetcher::ImageFetcher(QString cacheDirectory, Limits limits, QObject *parent)
    : QObject(parent), m_limits(limits), m_cache(new QNetworkDiskCache(this))
{
    m_cache->setCacheDirectory(cacheDirectory.isEmpty()
                                   ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                       + QStringLiteral("/images")
                                   : cacheDirectory);
    m_cache->setMaximumCacheSize(kMaximumCacheSize);
    for (int i = 0; i < qMax(1, m_limits.pools); ++i) {
        auto manager = std::make_unique<QNetworkAccessManager>();
        manager->setCache(new SharedCache(m_cache));
        m_pools.push_back(std::move(manager));
    }
}

// Waiters still open are dropped without a call. release() leaves m_fetches alone, so the loop can
// walk it.
ImageFetcher::~ImageFetcher()
{
    for (const std::shared_ptr<Fetch> &fetch : std::as_const(m_fetches))
        release(*fetch);
    m_fetches.clear();
}

bool ImageFetcher::isWebAddress(const QUrl &address)
{
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Fills in the default port, so an https address without a port and one with 443 share the same
// limits, while http and https on one host are counted apart.
QString ImageFetcher::hostKey(const QUrl &address)
{
    return address.scheme() + QLatin1String("://") + address.host() + QLatin1Char(':')
        + QString::number(address.port(address.scheme() == QLatin1String("https") ? 443 : 80));
}

ImageFetcher::Ticket ImageFetcher::fetch(const QUrl &address, Done done)
{
    const Ticket ticket = m_next++;
    if (!isWebAddress(address)) {
        // Told on the next turn, like every other outcome, so the caller never hears back
        // inside fetch().
        m_refused.insert(ticket, std::move(done));
        const QString error = describe(address) + QStringLiteral(": not a web address");
        QTimer::singleShot(0, this, [this, ticket, error] {
            // cancel() may have removed the ticket in the meantime; take() then gives an empty
            // function and nobody is called.
            if (const Done refused = m_refused.take(ticket))
                refused({{}, error});
        });
        return ticket;
    }
    const QString key = address.toString(QUrl::FullyEncoded);
    // Creates an empty entry for a new address. The reference points into the hash, so it must not
    // be used after another insertion or removal there.
    std::shared_ptr<Fetch> &fetch = m_fetches[key];
    if (!fetch) {
        fetch = std::make_shared<Fetch>();
        fetch->key = key;
        fetch->address = address;
        fetch->host = hostKey(address);
        fetch->linger.setSingleShot(true);
        connect(&fetch->linger, &QTimer::timeout, this, [this, key] {
            const std::shared_ptr<Fetch> found = m_fetches.value(key);
            if (found && found->waiters.isEmpty())
                finish(key, {});
        });
        m_queue.append(key);
    }
    fetch->waiters.insert(ticket, std::move(done));
    // Someone wants the image again, so a transfer left running by cancel() carries on with what
    // it has already received.
    fetch->linger.stop();
    m_tickets.insert(ticket, key);
    pump();
    return ticket;
}

// A ticket that is unknown or already answered has no key, finds no fetch and changes nothing.
void ImageFetcher::cancel(Ticket ticket)
{
    if (m_refused.remove(ticket))
        return;
    const QString key = m_tickets.take(ticket);
    const std::shared_ptr<Fetch> fetch = m_fetches.value(key);
    if (!fetch)
        return;
    fetch->waiters.remove(ticket);
    if (!fetch->waiters.isEmpty())
        return;
    // A running transfer gets a grace period in case the image is asked for again; a queued one
    // has cost nothing yet and goes at once.
    if (fetch->reply)
        fetch->linger.start(m_limits.linger);
    else
        finish(key, {});
}

// Fresh transfers are limited overall and per host, running ones per host in each pool. With
// perHost 6 and two pools, six start in the first pool; once they are slow, six more may start in
// the second, and after those twelve the host must wait until one ends.
bool ImageFetcher::canStart(const Fetch &fetch) const
{
    if (m_fresh >= m_limits.maxFresh)
        return false;
    const auto host = m_hosts.constFind(fetch.host);
    if (host == m_hosts.constEnd())
        return true;
    if (host->fresh >= m_limits.perHost)
        return false;
    return std::any_of(host->perPool.begin(), host->perPool.end(),
                       [this](int running) { return running < m_limits.perHost; });
}

void ImageFetcher::pump()
{
    // A nested call would remove queue entries under the outer loop and upset its index.
    if (m_pumping)
        return;
    m_pumping = true;
    for (qsizetype i = 0; i < m_queue.size();) {
        const std::shared_ptr<Fetch> fetch = m_fetches.value(m_queue.at(i));
        if (fetch && canStart(*fetch)) {
            m_queue.removeAt(i);
            start(*fetch);
        } else {
            // Passing over a blocked entry keeps one busy host from holding up the others behind
            // it.
            ++i;
        }
    }
    m_pumping = false;
}

// Call only after canStart() agreed: the search for a pool relies on finding one with room. The
// counts raised here are taken back by release(), the fresh ones earlier if becomeSlow() runs.
void ImageFetcher::start(Fetch &fetch)
{
    Host &host = m_hosts[fetch.host];
    host.perPool.resize(m_pools.size());
    const auto pool = std::find_if(host.perPool.begin(), host.perPool.end(),
                                   [this](int running) { return running < m_limits.perHost; });
    fetch.pool = int(pool - host.perPool.begin());
    ++*pool;
    ++host.fresh;
    ++m_fresh;
    fetch.fresh = true;

    QNetworkRequest request(fetch.address);
    // Limits silence, not duration: Qt aborts the reply when no bytes move for this long, and
    // onFinished() recognises that by the cancel error.
    request.setTransferTimeout(int(m_limits.stallLimit.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    fetch.reply = m_pools.at(std::size_t(fetch.pool))->get(request);
    fetch.reply->setReadBufferSize(kReadBufferSize);

    const QString key = fetch.key;
    const auto with = [this, key](void (ImageFetcher::*step)(Fetch &)) {
        return [this, key, step] {
            // The local pointer keeps the Fetch alive until the step returns, even when finish()
            // drops it from the table on the way; onFinished() still reads it after onBody() has
            // failed it.
            if (const std::shared_ptr<Fetch> found = m_fetches.value(key))
                (this->*step)(*found);
        };
    };
    connect(fetch.reply, &QNetworkReply::metaDataChanged, this, with(&ImageFetcher::onHead));
    connect(fetch.reply, &QNetworkReply::readyRead, this, with(&ImageFetcher::onBody));
    connect(fetch.reply, &QNetworkReply::finished, this, with(&ImageFetcher::onFinished));

    fetch.whole.setSingleShot(true);
    connect(&fetch.whole, &QTimer::timeout, this, [this, key] {
        if (const std::shared_ptr<Fetch> found = m_fetches.value(key))
            fail(*found, QStringLiteral("took too long"));
    });
    // Counts from the start of the transfer, so time in the queue is not included.
    fetch.whole.start(m_limits.wholeLimit);
    fetch.slow.setSingleShot(true);
    connect(&fetch.slow, &QTimer::timeout, this, with(&ImageFetcher::becomeSlow));
    fetch.slow.start(m_limits.slowAfter);
}

void ImageFetcher::onHead(Fetch &fetch)
{
    const int status = fetch.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return; // a hop; the next head is the answer's
    // Without an announced length the check is left to onBody().
    bool known = false;
    const qint64 length = fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_limits.maxBytes)
        fail(fetch, QStringLiteral("larger than %1 bytes").arg(m_limits.maxBytes));
}

void ImageFetcher::onBody(Fetch &fetch)
{
    // With maxBytes 1000 and 990 held, room is 11: ten more bytes make exactly 1000 and pass, an
    // eleventh makes 1001 and fails.
    while (fetch.reply->bytesAvailable() > 0) {
        // One byte past the limit is enough to know.
        const qint64 room = m_limits.maxBytes - fetch.body.size() + 1;
        fetch.body += fetch.reply->read(qMin(fetch.reply->bytesAvailable(), room));
        if (fetch.body.size() > m_limits.maxBytes) {
            fail(fetch, QStringLiteral("larger than %1 bytes").arg(m_limits.maxBytes));
            // fail() has cleared fetch.reply, which the loop condition would use next.
            return;
        }
    }
}

void ImageFetcher::onFinished(Fetch &fetch)
{
    // Bytes may still be waiting when the reply finishes, so they are collected before the outcome
    // is judged.
    onBody(fetch);
    if (!fetch.reply)
        return; // failed while reading
    QNetworkReply *reply = fetch.reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the status, because a transfer that stalls in its body may already carry a
    // 200.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        // Our own aborts never get here: this is the transfer time-out.
        fail(fetch, QStringLiteral("nothing received for %1 ms").arg(m_limits.stallLimit.count()));
    else if (status != 0 && (status < 200 || status >= 300))
        fail(fetch, QStringLiteral("status %1").arg(status));
    else if (reply->error() != QNetworkReply::NoError)
        fail(fetch, reply->errorString());
    else if (status == 0)
        fail(fetch, QStringLiteral("no answer"));
    else
        finish(fetch.key, {std::move(fetch.body), {}});
}

void ImageFetcher::fail(Fetch &fetch, const QString &reason)
{
    finish(fetch.key, {{}, describe(fetch.address) + QStringLiteral(": ") + reason});
}

// Gives up the fresh places so that others can start, but keeps its place in the pool, where the
// transfer still occupies a connection.
void ImageFetcher::becomeSlow(Fetch &fetch)
{
    if (!fetch.fresh)
        return;
    fetch.fresh = false;
    --m_hosts[fetch.host].fresh;
    --m_fresh;
    pump();
}

// Can run twice without counting twice: the first call sets reply to null and pool to -1.
void ImageFetcher::release(Fetch &fetch)
{
    fetch.whole.stop();
    fetch.slow.stop();
    fetch.linger.stop();
    if (fetch.reply) {
        // Must come before abort(), which emits finished() at once and would lead back into
        // onFinished().
        fetch.reply->disconnect(this);
        if (fetch.reply->isRunning())
            fetch.reply->abort();
        // Later: this may run inside one of the reply's own signals.
        fetch.reply->deleteLater();
        fetch.reply = nullptr;
    }
    if (fetch.pool < 0)
        return;
    const auto host = m_hosts.find(fetch.host);
    if (host != m_hosts.end()) {
        --host->perPool[std::size_t(fetch.pool)];
        if (fetch.fresh)
            --host->fresh;
        // A host with nothing running is forgotten, which canStart() reads as free.
        if (std::all_of(host->perPool.begin(), host->perPool.end(), [](int running) { return running == 0; }))
            m_hosts.erase(host);
    }
    if (fetch.fresh)
        --m_fresh;
    fetch.fresh = false;
    fetch.pool = -1;
}

void ImageFetcher::finish(const QString &key, const Result &result)
{
    // Taking the entry first makes a second call for the same key do nothing. The key may be the
    // Fetch's own member, and this pointer keeps it valid to the end.
    const std::shared_ptr<Fetch> fetch = m_fetches.take(key);
    if (!fetch)
        return;
    // Still queued only if it was cancelled before it started.
    m_queue.removeOne(key);
    release(*fetch);
    const QHash<Ticket, Done> waiters = std::exchange(fetch->waiters, {});
    for (auto it = waiters.begin(); it != waiters.end(); ++it)
        m_tickets.remove(it.key());
    // Whoever is told may ask or let go of others: the tables are settled first.
    for (const Done &done : waiters) {
        if (done)
            done(result);
    }
    pump();
}

} // namespace tiravond
