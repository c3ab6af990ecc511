#pragma once

#include "shell/pending_result.h"
#include "core/compact_catalog.h"

#include <QObject>

#include <QCoroTask>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tiravond {

class SecureProfileStore;

// The cached sections a home screen opened with, read in the store's slices so that they
// never hold up its first frame: one section after another (a section someone waits for goes
// next). The splash screen starts the reads while it waits before looking for the saved
// session (the loop is idle then) and hands them to the home screen, which takes the sections
// read so far and gets the rest as they arrive. Until a section is read, its stored item count
// stands in for it. A section replaced meanwhile (a refresh) is settled: its read, when it
// ends, is dropped.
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

    // The sections to read, with their stored counts (a section already read stays read; one
    // still pending takes the count).
    void expect(Counts counts);
    // Tests hold a read back with their own reader.
    void setReader(Reader reader) { m_reader = std::move(reader); }
    // Starts reading the expected sections; each read section arrives through sectionRead and
    // is kept for takeRead() as well.
    void start();
    // The sections read so far, no longer kept here.
    std::map<MediaKind, CatalogPtr> takeRead() { return std::exchange(m_read, {}); }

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
    // A section was read (takeRead() gives it); a section that cannot be read arrives empty.
    void sectionRead(tiravond::MediaKind kind);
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

    Reader m_reader;
    std::map<MediaKind, Pending> m_pending;
    // Read and not yet taken: the splash screen's reads wait here for the home screen.
    std::map<MediaKind, CatalogPtr> m_read;
    std::optional<MediaKind> m_preferred;
    bool m_started = false;
};

} // namespace tiravond
