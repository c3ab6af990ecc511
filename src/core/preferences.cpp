#include "core/secure_profile_store.h"

#include "core/errors.h"

namespace tiravond {

QCoro::Task<std::optional<QString>> SecureProfileStore::readPreference(QString key)
{
    co_return co_await _safeRead(std::move(key));
}

QCoro::Task<void> SecureProfileStore::savePreference(QString key, QString value)
{
    try {
        co_await _safeWrite(std::move(key), std::move(value));
    } catch (const Failure &) {
        // A choice that cannot be kept is made again next time; nothing else depends on it.
    }
}

} // namespace tiravond
