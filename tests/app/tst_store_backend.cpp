#include "app/app_services.h"
#include "core/platform/app_dirs.h"
#include "core/secure_profile_store.h"

#include "support/test_util.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// The product's own credential-store entry (this runs in a private keyring session).
const QString kService = QStringLiteral("tiravond");
const QString kEntry = QStringLiteral("store-key-v1");

QCoro::Task<QKeychain::Error> keychainEntry(bool remove)
{
    std::unique_ptr<QKeychain::Job> job;
    if (remove)
        job = std::make_unique<QKeychain::DeletePasswordJob>(kService);
    else
        job = std::make_unique<QKeychain::ReadPasswordJob>(kService);
    job->setAutoDelete(false);
    job->setKey(kEntry);
    bool finished = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job.get(), &QKeychain::Job::finished);
    co_return job->error();
}
} // namespace

// Where the process-wide store of this build keeps its key. Built twice: with the product's
// settings (the credential service) and with the demo's (its own key file, so trying the demo
// never raises a keyring prompt). Runs in a private keyring session (run-with-keyring.sh).
class TestStoreBackend : public QObject {
    Q_OBJECT
private slots:
    void processStoreFollowsTheBuild()
    {
        const bool keyring = !qEnvironmentVariableIsEmpty("TIRAVOND_TEST_KEYRING");
        if (!TIRAVOND_EXPECT_KEY_FILE && !keyring)
            QSKIP("needs a private Secret Service session (run-with-keyring.sh)");
        QTemporaryDir root;
        AppDirs::setOverrideForTests(root.path() + QStringLiteral("/support"), root.path() + QStringLiteral("/documents"));

        AppServices::configureProcessStore();
        SecureProfileStore &store = SecureProfileStore::instance();
        const IptvProfile profile{QStringLiteral("http://portal.test"), QStringLiteral("u"), QStringLiteral("p")};
        const auto saved = run(store.save(profile));
        QVERIFY2(saved.ok(), qPrintable(describe(saved.error)));
        const auto recorded = store.keyValueStore()->protection()->recordedBackend();
        QVERIFY(recorded);
        const DataProtection::Backend backend = *recorded;
        const bool keyFile = QFile::exists(AppDirs::supportDir() + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName));
        const QKeychain::Error entry = run(keychainEntry(false)).value.value_or(QKeychain::OtherError);
        if (keyring)
            run(keychainEntry(true));
        AppDirs::setOverrideForTests(QString(), QString());

        if (TIRAVOND_EXPECT_KEY_FILE) {
            QCOMPARE(backend, DataProtection::Backend::KeyFile);
            QVERIFY(keyFile);
            if (keyring)
                QCOMPARE(int(entry), int(QKeychain::EntryNotFound)); // the keyring was never written
        } else {
            QCOMPARE(backend, DataProtection::Backend::Keychain);
            QVERIFY(!keyFile);
            QCOMPARE(int(entry), int(QKeychain::NoError));
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreBackend)
#include "tst_store_backend.moc"
