#include "core/platform/image_fetcher.h"

#include <QAbstractNetworkCache>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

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
    QPointer<QNetworkDiskCache> m_cache;
};

// What the network layer holds of a body before it is read; the fetcher reads on every arrival.
constexpr qint64 kReadBufferSize = 256 * 1024;

QString describe(const QUrl &address) { return address.toDisplayString(QUrl::RemoveUserInfo); }

} // namespace

struct ImageFetcher::Fetch {
    Ticket ticket = 0;
    QUrl address;
    QString host;
    Done done;
    QNetworkReply *reply = nullptr;
    int pool = -1;
    bool fresh = false;
    QByteArray body;
    QTimer whole;
    QTimer slow;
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

int ImageFetcher::runningCount() const { return int(m_fetches.size() - m_queue.size()); }

QString ImageFetcher::hostKey(const QUrl &address)
{
    return address.scheme() + QLatin1String("://") + address.host() + QLatin1Char(':')
        + QString::number(address.port(address.scheme() == QLatin1String("https") ? 443 : 80));
}

ImageFetcher::Ticket ImageFetcher::fetch(const QUrl &address, Done done)
{
    const Ticket ticket = m_next++;
    auto fetch = std::make_shared<Fetch>();
    fetch->ticket = ticket;
    fetch->address = address;
    fetch->done = std::move(done);
    m_fetches.insert(ticket, fetch);
    if (!isWebAddress(address)) {
        // Told later, like every other outcome, so the caller never hears back inside fetch().
        const QString error = describe(address) + QStringLiteral(": not a web address");
        QTimer::singleShot(0, this, [this, ticket, error] { finish(ticket, {{}, error}); });
        return ticket;
    }
    fetch->host = hostKey(address);
    m_queue.append(ticket);
    pump();
    return ticket;
}

void ImageFetcher::cancel(Ticket ticket) { finish(ticket, {}, false); }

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
    if (m_pumping)
        return;
    m_pumping = true;
    for (qsizetype i = 0; i < m_queue.size();) {
        const std::shared_ptr<Fetch> fetch = m_fetches.value(m_queue.at(i));
        if (fetch && canStart(*fetch)) {
            m_queue.removeAt(i);
            start(*fetch);
        } else {
            ++i;
        }
    }
    m_pumping = false;
}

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
    request.setTransferTimeout(int(m_limits.stallLimit.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    fetch.reply = m_pools.at(std::size_t(fetch.pool))->get(request);
    fetch.reply->setReadBufferSize(kReadBufferSize);

    const Ticket ticket = fetch.ticket;
    const auto with = [this, ticket](void (ImageFetcher::*step)(Fetch &)) {
        return [this, ticket, step] {
            if (const std::shared_ptr<Fetch> found = m_fetches.value(ticket))
                (this->*step)(*found);
        };
    };
    connect(fetch.reply, &QNetworkReply::metaDataChanged, this, with(&ImageFetcher::onHead));
    connect(fetch.reply, &QNetworkReply::readyRead, this, with(&ImageFetcher::onBody));
    connect(fetch.reply, &QNetworkReply::finished, this, with(&ImageFetcher::onFinished));

    fetch.whole.setSingleShot(true);
    connect(&fetch.whole, &QTimer::timeout, this, [this, ticket] {
        const std::shared_ptr<Fetch> found = m_fetches.value(ticket);
        if (found)
            finish(ticket, {{}, describe(found->address) + QStringLiteral(": took too long")});
    });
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
    bool known = false;
    const qint64 length = fetch.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_limits.maxBytes)
        finish(fetch.ticket, {{}, describe(fetch.address) + QStringLiteral(": larger than %1 bytes").arg(m_limits.maxBytes)});
}

void ImageFetcher::onBody(Fetch &fetch)
{
    while (fetch.reply->bytesAvailable() > 0) {
        // One byte past the limit is enough to know.
        const qint64 room = m_limits.maxBytes - fetch.body.size() + 1;
        fetch.body += fetch.reply->read(qMin(fetch.reply->bytesAvailable(), room));
        if (fetch.body.size() > m_limits.maxBytes) {
            finish(fetch.ticket,
                   {{}, describe(fetch.address) + QStringLiteral(": larger than %1 bytes").arg(m_limits.maxBytes)});
            return;
        }
    }
}

void ImageFetcher::onFinished(Fetch &fetch)
{
    onBody(fetch);
    if (!m_fetches.contains(fetch.ticket))
        return;
    QNetworkReply *reply = fetch.reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    if (reply->error() == QNetworkReply::OperationCanceledError)
        // Our own aborts never get here: this is the transfer time-out.
        error = QStringLiteral("nothing received for %1 ms").arg(m_limits.stallLimit.count());
    else if (status != 0 && (status < 200 || status >= 300))
        error = QStringLiteral("status %1").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        error = reply->errorString();
    else if (status == 0)
        error = QStringLiteral("no answer");
    if (!error.isEmpty())
        finish(fetch.ticket, {{}, describe(fetch.address) + QStringLiteral(": ") + error});
    else
        finish(fetch.ticket, {std::move(fetch.body), {}});
}

void ImageFetcher::becomeSlow(Fetch &fetch)
{
    if (!fetch.fresh)
        return;
    fetch.fresh = false;
    --m_hosts[fetch.host].fresh;
    --m_fresh;
    pump();
}

void ImageFetcher::release(Fetch &fetch)
{
    fetch.whole.stop();
    fetch.slow.stop();
    if (fetch.reply) {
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
        if (std::all_of(host->perPool.begin(), host->perPool.end(), [](int running) { return running == 0; }))
            m_hosts.erase(host);
    }
    if (fetch.fresh)
        --m_fresh;
    fetch.fresh = false;
    fetch.pool = -1;
}

void ImageFetcher::finish(Ticket ticket, Result result, bool notify)
{
    const auto found = m_fetches.find(ticket);
    if (found == m_fetches.end())
        return;
    const std::shared_ptr<Fetch> fetch = *found;
    m_fetches.erase(found);
    m_queue.removeOne(ticket);
    release(*fetch);
    if (notify && fetch->done)
        fetch->done(std::move(result));
    pump();
}

} // namespace tiravond
