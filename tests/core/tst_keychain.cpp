#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"

#include "support/test_util.h"

#include <QCoroSignal>
#include <QProcess>

#include <qt6keychain/keychain.h>

#include <cstring>

using namespace tiravond;
using namespace tiravond::test;

namespace {
const QString kEntry = QStringLiteral("store-key-v1");
const QString kPendingEntry = QStringLiteral("store-key-v1-pending");
// Set in the child process that opens the store without any D-Bus session.
const char *const kChildDirVariable = "TIRAVOND_TEST_UNREACHABLE_DIR";
const char *const kChildServiceVariable = "TIRAVOND_TEST_UNREACHABLE_SERVICE";

QCoro::Task<void> runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

// Deletes one of the test's keychain entries (so runs never accumulate secrets).
QCoro::Task<void> deleteEntry(QString service, QString entry = kEntry)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(entry);
    co_await runJob(job);
}

QCoro::Task<QKeychain::Error> writeEntry(QString service, QByteArray data)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(kEntry);
    job.setBinaryData(data);
    co_await runJob(job);
    co_return job.error();
}

QCoro::Task<QKeychain::Error> readError(QString service, QString entry)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(entry);
    co_await runJob(job);
    co_return job.error();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
        if (!qEnvironmentVariableIsEmpty(kChildDirVariable))
            return; // the child run of unreachableKeychainKeyFailsWithoutLoss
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
        if (!m_service.isEmpty()) {
            run(deleteEntry(m_service));
            run(deleteEntry(m_service, kPendingEntry));
        }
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

    // The record says keychain but the credential service does not answer (here: no D-Bus
    // session at all, in a child process): the store fails, no key file or fresh keychain
    // entry appears, nothing is discarded, and the value is still there once the service is.
    void unreachableKeychainKeyFailsWithoutLoss()
    {
        const QString db = m_dir->path() + QStringLiteral("/store.sqlite");
        {
            KeyValueStore first(protectionFor(m_dir->path(), m_service), db);
            QVERIFY(run(first.write(QStringLiteral("k"), QStringLiteral("value"))).ok());
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tiravond-test-bus"));
        env.insert(QString::fromLatin1(kChildDirVariable), m_dir->path());
        env.insert(QString::fromLatin1(kChildServiceVariable), m_service);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("openWithoutCredentialService")});
        QVERIFY(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : TestKeychain::openWithoutCredentialService"), output.constData());

        QVERIFY(!QFile::exists(m_dir->path() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));
        KeyValueStore again(protectionFor(m_dir->path(), m_service), db);
        QCOMPARE(run(again.read(QStringLiteral("k"))).value->value_or(QString()), QStringLiteral("value"));
        QVERIFY(!again.protection()->replacedLostKey());
    }

    // Run by the test above in a child process without a D-Bus session.
    void openWithoutCredentialService()
    {
        const QString dir = qEnvironmentVariable(kChildDirVariable);
        if (dir.isEmpty())
            QSKIP("runs only as the child of unreachableKeychainKeyFailsWithoutLoss");
        const QString db = dir + QStringLiteral("/store.sqlite");
        const QByteArray before = fileBytes(db);
        QVERIFY(!before.isEmpty());
        KeyValueStore blind(protectionFor(dir, qEnvironmentVariable(kChildServiceVariable)), db);
        QVERIFY(run(blind.read(QStringLiteral("k"))).errorAs<StoreException>());
        QVERIFY(run(blind.remove(QStringLiteral("k"))).errorAs<StoreException>());
        QVERIFY(!blind.protection()->replacedLostKey());
        QCOMPARE(fileBytes(db), before);
        QCOMPARE(blind.protection()->recordedBackend(), DataProtection::Backend::Keychain);
    }

    // The keychain answers that the key is gone (the entry deleted, or holding no key): what it
    // sealed is discarded, a new key takes the entry, and the next start uses it.
    void lostKeychainKeyStartsAFreshStore_data()
    {
        QTest::addColumn<QByteArray>("entry"); // empty: the entry is deleted
        QTest::newRow("entry deleted") << QByteArray();
        QTest::newRow("entry holds no key") << QByteArray(5, 'x');
    }

    void lostKeychainKeyStartsAFreshStore()
    {
        QFETCH(QByteArray, entry);
        const QString db = m_dir->path() + QStringLiteral("/store.sqlite");
        {
            KeyValueStore first(protectionFor(m_dir->path(), m_service), db);
            QVERIFY(run(first.write(QStringLiteral("k"), QStringLiteral("value"))).ok());
        }
        if (entry.isEmpty())
            run(deleteEntry(m_service));
        else
            QCOMPARE(int(run(writeEntry(m_service, entry)).value.value_or(QKeychain::OtherError)), int(QKeychain::NoError));

        {
            KeyValueStore restarted(protectionFor(m_dir->path(), m_service), db);
            const auto read = run(restarted.read(QStringLiteral("k")));
            QVERIFY2(read.ok(), qPrintable(describe(read.error)));
            QVERIFY(!read.value->has_value());
            QVERIFY(restarted.protection()->replacedLostKey());
            QVERIFY(run(restarted.write(QStringLiteral("k"), QStringLiteral("new"))).ok());
        }
        QCOMPARE(int(run(readError(m_service, kPendingEntry)).value.value_or(QKeychain::OtherError)),
                 int(QKeychain::EntryNotFound));
        QVERIFY(!QFile::exists(m_dir->path() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));

        KeyValueStore again(protectionFor(m_dir->path(), m_service), db);
        QCOMPARE(run(again.read(QStringLiteral("k"))).value->value_or(QString()), QStringLiteral("new"));
        QVERIFY(!again.protection()->replacedLostKey());
        QCOMPARE(again.protection()->recordedBackend(), DataProtection::Backend::Keychain);
    }

    // A keyring locked again, whose unlock is not granted: the lookup answers "not found"
    // (libsecret reports an unlock that left the entry locked so). That is no proof of loss:
    // the store fails, nothing is discarded, and no new key is made. Last of all: the keyring
    // stays locked for the rest of the session.
    void lockedKeychainDiscardsNothing()
    {
        const QString db = m_dir->path() + QStringLiteral("/store.sqlite");
        {
            KeyValueStore first(protectionFor(m_dir->path(), m_service), db);
            QVERIFY(run(first.write(QStringLiteral("k"), QStringLiteral("value"))).ok());
        }
        const QByteArray before = fileBytes(db);
        const int locked = QProcess::execute(QStringLiteral("dbus-send"),
                                             {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                              QStringLiteral("--dest=org.freedesktop.secrets"),
                                              QStringLiteral("/org/freedesktop/secrets"),
                                              QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                                              QStringLiteral("array:objpath:/org/freedesktop/secrets/aliases/default")});
        if (locked != 0)
            QSKIP("the keyring cannot be locked here");

        KeyValueStore restarted(protectionFor(m_dir->path(), m_service), db);
        const auto read = run(restarted.read(QStringLiteral("k")));
        QVERIFY(read.errorAs<StoreException>());
        QVERIFY(!restarted.protection()->replacedLostKey());
        QCOMPARE(fileBytes(db), before);
        QVERIFY(!QFile::exists(m_dir->path() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));
    }

private:
    QString m_service;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
