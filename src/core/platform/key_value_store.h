#pragma once

#include "core/platform/data_protection.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

struct sqlite3;

namespace tiravond {

// Text values under text keys in one SQLite file, one row per key, each value sealed with
// crypto_secretbox (fresh nonce per write) under the per-user key. Every operation can fail
// with StoreException; a value that does not decrypt is a read failure. When the protection
// loses its key for good, the database file goes with it (see DataProtection::keyLost).
class KeyValueStore {
public:
    enum class Operation { Read, Write, Delete };

    // databasePath empty: AppDirs::supportDir() + "/tiravond_store_v1.sqlite", resolved on first use.
    explicit KeyValueStore(std::shared_ptr<DataProtection> protection = std::make_shared<DataProtection>(),
                           QString databasePath = QString());
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore &) = delete;
    KeyValueStore &operator=(const KeyValueStore &) = delete;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);

    const std::shared_ptr<DataProtection> &protection() const { return m_protection; }
    QString databasePath() const;

    // Test hook: the next `count` operations of this kind fail (count < 0: every one, 0: none).
    void failOperations(Operation operation, int count = -1);

    static constexpr const char *kDatabaseName = "tiravond_store_v1.sqlite";

private:
    void checkInjectedFailure(Operation operation);
    sqlite3 *database();
    void discardDatabase();

    std::shared_ptr<DataProtection> m_protection;
    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_failures[3] = {0, 0, 0};
    QMetaObject::Connection m_keyLost;
};

} // namespace tiravond
