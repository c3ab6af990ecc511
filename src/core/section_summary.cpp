/*
 * Stores each section's item count as decimal text under a key made from the media kind; saving
 * lets failures through, while reading turns them into an unknown count.
 */
#include "core/section_summary.h"

#include "core/errors.h"
#include "core/secure_profile_store.h"

namespace tiravond::section_summary {

namespace {
QString countKey(MediaKind kind)
{
    return QLatin1String(kCountPrefix) + mediaKindName(kind);
}
} // namespace

QCoro::Task<void> saveCount(SecureProfileStore &store, MediaKind kind, qint64 count)
{
    const std::shared_ptr<KeyValueStore> values = store.keyValueStore();
    co_await values->write(countKey(kind), QString::number(count));
}

QCoro::Task<std::optional<qint64>> readCount(SecureProfileStore &store, MediaKind kind)
{
    const std::shared_ptr<KeyValueStore> values = store.keyValueStore();
    std::optional<QString> text;
    try {
        text = co_await values->read(countKey(kind));
    } catch (const Failure &) {
        co_return std::nullopt; // unknown: the items, once read, tell
    }
    bool ok = false;
    // ok stays false for a missing entry and for text such as "12a"; "-1" parses but is refused by
    // the range check. A stored "0" is a real count and is returned.
    const qint64 count = text ? text->toLongLong(&ok) : 0;
    if (!ok || count < 0)
        co_return std::nullopt;
    co_return count;
}

} // namespace tiravond::section_summary
