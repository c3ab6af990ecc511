#include "app/cached_sections.h"

#include "core/errors.h"
#include "core/guarded_task.h"
#include "core/secure_profile_store.h"

#include <QPointer>

#include <QCoroTimer>

#include <chrono>

namespace tiravond {

CachedSections::CachedSections(SecureProfileStore *store, QObject *parent)
    : QObject(parent), m_reader([store](MediaKind kind) { return store->readCatalogSection(kind); })
{
}

CachedSections::~CachedSections()
{
    for (auto &[kind, section] : m_pending)
        section.done->complete(false);
}

void CachedSections::expect(Counts counts)
{
    for (auto &[kind, count] : counts) {
        if (!m_read.contains(kind))
            m_pending[kind].count = count;
    }
}

void CachedSections::start()
{
    if (m_started)
        return;
    m_started = true;
    startGuarded(readAll(), this, warnOnError("Reading the cached sections"));
}

std::optional<qint64> CachedSections::storedCount(MediaKind kind) const
{
    const auto it = m_pending.find(kind);
    return it == m_pending.end() ? std::nullopt : it->second.count;
}

bool CachedSections::mayHaveItems(MediaKind kind) const
{
    return storedCount(kind).value_or(1) > 0;
}

void CachedSections::settle(MediaKind kind)
{
    finish(kind, nullptr);
}

void CachedSections::stop()
{
    while (!m_pending.empty())
        finish(m_pending.begin()->first, nullptr);
}

void CachedSections::finish(MediaKind kind, const CatalogPtr &read)
{
    const auto it = m_pending.find(kind);
    if (it == m_pending.end())
        return;
    const std::shared_ptr<PendingResult> done = it->second.done;
    m_pending.erase(it);
    QPointer<CachedSections> self(this);
    if (read) {
        m_read[kind] = read;
        emit sectionRead(kind);
    }
    done->complete(true); // the waiters resume on the next turn, with the items in place
    if (self && m_pending.empty())
        emit allRead();
}

QCoro::Task<void> CachedSections::waitFor(MediaKind kind)
{
    const auto it = m_pending.find(kind);
    if (it == m_pending.end())
        co_return;
    m_preferred = kind;
    const std::shared_ptr<PendingResult> done = it->second.done;
    co_await *done;
}

MediaKind CachedSections::nextKind() const
{
    if (m_preferred && m_pending.contains(*m_preferred))
        return *m_preferred;
    return m_pending.begin()->first; // live, movie, series: the order of the kinds
}

QCoro::Task<void> CachedSections::readAll()
{
    QPointer<CachedSections> self(this);
    while (self && !m_pending.empty()) {
        // A turn for the event loop before each section: the frames and input in between
        // come first, and a section someone waits for is taken next.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self || m_pending.empty())
            co_return;
        const MediaKind kind = nextKind();
        const std::shared_ptr<PendingResult> reading = m_pending.at(kind).done;
        const Reader read = m_reader; // taken per section: a test may replace it after start()
        CatalogPtr catalog;
        try {
            catalog = co_await read(kind);
        } catch (const Failure &) {
            catalog.reset(); // unreadable: the section holds nothing and must be refreshed
        }
        if (!self)
            co_return;
        const auto it = m_pending.find(kind);
        if (it == m_pending.end() || it->second.done != reading)
            continue; // settled meanwhile: the refreshed items stay
        finish(kind, catalog ? catalog : CompactCatalog::emptyOf(kind));
    }
}

} // namespace tiravond
