#pragma once

#include "app/pending_result.h"
#include "core/compact_catalog.h"

#include <QObject>

#include <QCoroTask>

#include <functional>

#include <map>
#include <memory>
#include <optional>

namespace tiravond {

class SecureProfileStore;

// The cached sections a home screen opened with, read after its first frame instead of
// before it: one section after another (a section someone waits for goes next), each read
// in the store's slices. Until a section is read, its stored item count stands in for it.
// A section replaced meanwhile (a refresh) is settled: its read, when it ends, is dropped.
class CachedSections : public QObject {
    Q_OBJECT
public:
    // Stored item counts by section; nullopt when none was recorded (a file of an earlier
    // version), which counts as possibly holding items until the read tells.
    using Counts = std::map<MediaKind, std::optional<qint64>>;

    // How one section is read: the store's readCatalogSection unless replaced.
    using Reader = std::function<QCoro::Task<CatalogPtr>(MediaKind)>;

    explicit CachedSections(SecureProfileStore *store, QObject *parent = nullptr);
    // Waiters of sections never read go on (and find their screen gone).
    ~CachedSections() override;

    // The sections to read, with their stored counts.
    void expect(Counts counts);
    // Tests hold a read back with their own reader.
    void setReader(Reader reader) { m_read = std::move(reader); }
    // Starts reading the expected sections; each read section arrives through sectionRead.
    void start();

    bool pending(MediaKind kind) const { return m_pending.contains(kind); }
    bool anyPending() const { return !m_pending.empty(); }
    // While pending: the stored count when recorded.
    std::optional<qint64> storedCount(MediaKind kind) const;
    // While pending: whether the section may hold items (its count is not 0).
    bool mayHaveItems(MediaKind kind) const;

    // The section's items are in place some other way (a refresh): it is no longer pending,
    // and its read, if one is under way, is dropped.
    void settle(MediaKind kind);
    // Reads nothing more (the screen has gone): every section is settled as it stands.
    void stop();
    // Completes when the section is no longer pending; the section is read next if it has
    // not started yet.
    QCoro::Task<void> waitFor(MediaKind kind);

signals:
    // A section was read; a section that cannot be read arrives empty.
    void sectionRead(tiravond::MediaKind kind, tiravond::CatalogPtr catalog);
    // Nothing is pending any more.
    void allRead();

private:
    struct Pending {
        std::optional<qint64> count;
        std::shared_ptr<PendingResult> done = PendingResult::make();
    };

    QCoro::Task<void> readAll();
    // No longer pending: `read` (when given) goes out through sectionRead, then the waiters go on.
    void finish(MediaKind kind, const CatalogPtr &read);
    MediaKind nextKind() const;

    Reader m_read;
    std::map<MediaKind, Pending> m_pending;
    std::optional<MediaKind> m_preferred;
    bool m_started = false;
};

} // namespace tiravond
