#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"

#include "support/test_util.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <cstring>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// Deletes the test's keychain entry so runs never accumulate secrets.
QCoro::Task<void> deleteEntry(QString service)
{
    QKeychain::DeletePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("store-key-v1"));
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

std::shared_ptr<DataProtection> protectionFor(const QString &dir, const QString &service)
{
    DataProtection::Options options;
    options.directory = dir;
    options.keychainService = service;
    return std::make_shared<DataProtection>(options);
}
} // namespace

// The key in a real Secret Service. Runs only inside a private keyring session (see
// run-with-keyring.sh); skips anywhere else, so the environment never fails the suite.
class TestKeychain : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (qEnvironmentVariableIsEmpty("TIRAVOND_TEST_KEYRING"))
            QSKIP("needs a private Secret Service session (run-with-keyring.sh)");
        m_service = QStringLiteral("tiravond-test-%1").arg(QCoreApplication::applicationPid());
        m_dir = std::make_unique<QTemporaryDir>();
        auto probe = protectionFor(m_dir->path(), m_service);
        if (!run(probe->storeKey()).ok() || probe->recordedBackend() != DataProtection::Backend::Keychain)
            QSKIP("no Secret Service is available");
    }

    void cleanup()
    {
        if (!m_service.isEmpty())
            run(deleteEntry(m_service));
        m_dir.reset();
    }

    void keyLivesInKeychainAcrossRestarts()
    {
        QVERIFY(!QFile::exists(m_dir->path() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));
        const QString db = m_dir->path() + QStringLiteral("/store.sqlite");
        KeyValueStore first(protectionFor(m_dir->path(), m_service), db);
        QVERIFY(run(first.write(QStringLiteral("k"), QStringLiteral("value"))).ok());

        KeyValueStore restarted(protectionFor(m_dir->path(), m_service), db);
        QCOMPARE(run(restarted.read(QStringLiteral("k"))).value->value_or(QString()), QStringLiteral("value"));
        QCOMPARE(restarted.protection()->recordedBackend(), DataProtection::Backend::Keychain);
    }

    // The record says keychain but the entry cannot be had: the store fails, no key file or
    // fresh keychain entry appears, and the value is still there once the key is reachable.
    void unreachableKeychainKeyFailsWithoutLoss()
    {
        const QString db = m_dir->path() + QStringLiteral("/store.sqlite");
        KeyValueStore first(protectionFor(m_dir->path(), m_service), db);
        QVERIFY(run(first.write(QStringLiteral("k"), QStringLiteral("value"))).ok());

        const QString elsewhere = m_service + QStringLiteral("-missing");
        KeyValueStore blind(protectionFor(m_dir->path(), elsewhere), db);
        QVERIFY(run(blind.read(QStringLiteral("k"))).errorAs<StoreException>());
        QVERIFY(run(blind.remove(QStringLiteral("k"))).errorAs<StoreException>());
        QVERIFY(!QFile::exists(m_dir->path() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));

        KeyValueStore again(protectionFor(m_dir->path(), m_service), db);
        QCOMPARE(run(again.read(QStringLiteral("k"))).value->value_or(QString()), QStringLiteral("value"));
    }

private:
    QString m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
