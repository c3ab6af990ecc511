#pragma once

#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace tiravond::test {

// A store in temporary folders: support and documents directories of its own, the key in a
// key file (no credential service), AppDirs pointed at the folders for its lifetime.
struct TempStore {
    QTemporaryDir root;
    QString supportDir = root.path() + QStringLiteral("/support");
    QString documentsDir = root.path() + QStringLiteral("/documents");
    std::shared_ptr<DataProtection> protection;
    std::shared_ptr<KeyValueStore> kv;
    std::unique_ptr<SecureProfileStore> store;

    TempStore()
    {
        QDir().mkpath(supportDir);
        QDir().mkpath(documentsDir);
        AppDirs::setOverrideForTests(supportDir, documentsDir);
        DataProtection::Options options;
        options.directory = supportDir;
        options.forcedBackend = DataProtection::Backend::KeyFile;
        protection = std::make_shared<DataProtection>(options);
        kv = std::make_shared<KeyValueStore>(protection, supportDir + QLatin1Char('/') + QLatin1String(KeyValueStore::kDatabaseName));
        store = std::make_unique<SecureProfileStore>(kv);
    }
    ~TempStore() { AppDirs::setOverrideForTests(QString(), QString()); }

    // A second store over the same database file whose key is another one: what it writes,
    // this store cannot decrypt.
    std::shared_ptr<KeyValueStore> storeWithForeignKey(const QString &keyDir) const
    {
        DataProtection::Options options;
        options.directory = keyDir;
        options.forcedBackend = DataProtection::Backend::KeyFile;
        return std::make_shared<KeyValueStore>(std::make_shared<DataProtection>(options), kv->databasePath());
    }
};

} // namespace tiravond::test
