/*
 * Runs the profile store, its catalog files and a download below a temporary home folder with a
 * non-ASCII name. init() points the environment at that folder before a store is opened, and
 * cleanup() puts the old values back. The tests build stores through openStore(), which sets no
 * folder, so the paths come from AppDirs. The store tests write through one store object and read
 * through a newly built one, so the data has to survive on disk under the right name.
 */
#include "core/downloads/download_transfer_p.h"
#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store_p.h"

#include "support/test_http_server.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// A user folder whose name no 8-bit code page holds whole.
const QString kUserFolder = QStringLiteral("J\u00fcrgen \u03a9mega \u65e5\u672c");

// A file that cannot be opened yields an empty array, which then fails the comparison with the
// expected body.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The store, the catalog files and a download in the platform's own folders under a home
// folder named outside ASCII: every path reaches SQLite as UTF-8 and the file system in full.
class TestNonAsciiPaths : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        m_home = m_root->path() + QLatin1Char('/') + kUserFolder;
        QVERIFY(QDir().mkpath(m_home));
        // QtTest uses one object for the whole run and calls init() before each test, so values
        // saved for the previous test must go first.
        m_saved.clear();
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.append({name, qgetenv(name)});
        // QStandardPaths prefers the XDG variables to HOME on Linux, so all three are redirected;
        // otherwise a value set in the real session would win.
        qputenv("HOME", m_home.toUtf8());
        qputenv("XDG_DATA_HOME", (m_home + QStringLiteral("/.local/share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home + QStringLiteral("/.config")).toUtf8());
        AppDirs::setOverrideForTests(QString(), QString());
        // Stops the test before it can write to folders outside the temporary home. The slash
        // belongs to the prefix, so a sibling folder whose name merely starts the same way does
        // not pass.
        QVERIFY2(AppDirs::supportDir().startsWith(m_home + QLatin1Char('/')), qPrintable(AppDirs::supportDir()));
        QVERIFY2(AppDirs::documentsDir().startsWith(m_home + QLatin1Char('/')), qPrintable(AppDirs::documentsDir()));
    }

    void cleanup()
    {
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing. Testing isNull() keeps that difference when the values are restored.
        for (const auto &[name, value] : std::as_const(m_saved)) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        m_root.reset();
    }

    void storeOpensAndReopens()
    {
        IptvProfile profile{QStringLiteral("http://portal.test"), QStringLiteral("j\u00fcrgen"), QStringLiteral("\u65e5\u672c")};
        // This store is a temporary that ends with the statement, so the later read goes through a
        // new store that has to find the key file and the database again.
        QVERIFY(run(openStore()->save(profile)).ok());
        const QString support = AppDirs::supportDir();
        QVERIFY(QFile::exists(support + QLatin1Char('/') + QLatin1String(KeyValueStore::kDatabaseName)));
        QVERIFY(QFile::exists(support + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)));
        // Nothing landed beside the folder under a garbled name.
        QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{kUserFolder});

        const auto read = run(openStore()->read());
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        // A missing profile becomes a default one and fails the comparison, instead of an empty
        // optional being dereferenced.
        QCOMPARE(read.value->value_or(IptvProfile{}), profile);
    }

    // A second save replaces the first file through its temporary file.
    void catalogFilesWriteReplaceAndRead()
    {
        auto store = openStore();
        IptvItem first;
        first.id = QStringLiteral("1");
        first.kind = MediaKind::movie;
        first.name = kUserFolder;
        IptvItem second = first;
        second.id = QStringLiteral("2");
        QVERIFY(run(store->saveCatalogSection(MediaKind::movie, {first})).ok());
        // The new list differs from the first save in both length and order, so stale content
        // would show in the comparison below.
        const auto saved = run(store->saveCatalogSection(MediaKind::movie, {second, first}));
        QVERIFY2(saved.ok(), qPrintable(describe(saved.error)));
        // The helper may return native separators; they are normalized before the path is searched
        // and extended.
        const QString path =
            QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie));
        QVERIFY(path.contains(kUserFolder));
        QVERIFY(QFile::exists(path));
        // A leftover temporary file would mean that the replacement did not complete.
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

        // No other section has been saved, so the whole catalog must equal these two items in
        // their saved order.
        const auto items = run(openStore()->readCatalog());
        QVERIFY2(items.ok(), qPrintable(describe(items.error)));
        QCOMPARE(*items.value, (QList<IptvItem>{second, first}));

        // The stored compact form, through its own temporary file, replaces the text file.
        const auto compact = run(
            store->saveCatalogSection(MediaKind::movie, CompactCatalog::fromItems(MediaKind::movie, {first, second})));
        QVERIFY2(compact.ok(), qPrintable(describe(compact.error)));
        const QString image =
            QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie));
        // Just one form of the section may remain: once the image is in place, the text file has
        // to be gone.
        QVERIFY(QFile::exists(image) && !QFile::exists(image + QStringLiteral(".tmp")) && !QFile::exists(path));
        const auto section = run(openStore()->readCatalogSection(MediaKind::movie));
        QVERIFY2(section.ok(), qPrintable(describe(section.error)));
        QCOMPARE((*section.value)->size(), 2u);
        // Both items carry the folder name, because the second began as a copy of the first.
        QCOMPARE((*section.value)->name(0), kUserFolder);
    }

    void downloadLandsInTheOfflineFolder()
    {
        auto store = openStore();
        TestHttpServer server;
        const QByteArray body(3000, 'v');
        TestReply reply;
        reply.body = body;
        server.route(QStringLiteral("/movie/7.mp4"), reply);
        IptvItem item;
        item.id = QStringLiteral("7");
        item.kind = MediaKind::movie;
        item.name = QStringLiteral("Film \u00e9t\u00e9");
        item.streamUrl = server.url(QStringLiteral("/movie/7.mp4")).toString();

        const auto outcome = run(_downloadForOffline(item, [](double) {}, [] { return true; }, *store));
        QVERIFY2(outcome.ok(), qPrintable(describe(outcome.error)));
        // The returned item holds a file URL in place of the server address; toLocalFile() undoes
        // the percent-encoding of the non-ASCII parts.
        const QString file = QUrl(*outcome.value->streamUrl).toLocalFile();
        QVERIFY2(file.startsWith(AppDirs::offlineDir() + QLatin1Char('/')), qPrintable(file));
        QVERIFY(file.contains(kUserFolder));
        QCOMPARE(fileBytes(file), body);
        QVERIFY(AppDirs::isInsideOfflineDir(file));

        // The record returned by the transfer is passed back unchanged, so its file URL must lead
        // to the same file when it is deleted.
        QVERIFY(run(store->removeDownload(*outcome.value)).ok());
        QVERIFY(!QFile::exists(file));
    }

private:
    // The store as the application opens it: its folder and files from the platform's paths.
    std::unique_ptr<SecureProfileStore> openStore() const
    {
        // Forcing the key file keeps the test independent of a system keychain and makes the key
        // file expected in storeOpensAndReopens() appear.
        DataProtection::Options options;
        options.forcedBackend = DataProtection::Backend::KeyFile;
        return std::make_unique<SecureProfileStore>(
            std::make_shared<KeyValueStore>(std::make_shared<DataProtection>(options)));
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_home;
    // The names point to string literals, which outlive the list; a null value stands for a
    // variable that was not set.
    QList<std::pair<const char *, QByteArray>> m_saved;
};

QTEST_GUILESS_MAIN(TestNonAsciiPaths)
#include "tst_non_ascii_paths.moc"
