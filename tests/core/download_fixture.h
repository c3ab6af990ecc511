/*
 * Gives the download tests short time limits, predictable file bodies and a temporary home for
 * documents and the profile store. A test creates the fixture first, since its constructor
 * redirects the application folders before it builds the store, then makes items and asks which
 * files a download of them would use. The redirection is static, so two fixtures must not be alive
 * at once.
 */
#pragma once

#include "core/downloads/download_transfer_p.h"
#include "core/platform/app_dirs.h"
#include "core/platform/data_protection.h"
#include "core/platform/key_value_store.h"
#include "core/secure_profile_store.h"

#include "support/test_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace tiravond::test {

// Short limits so failing attempts take milliseconds, not seconds.
inline DownloadTiming fastTiming()
{
    DownloadTiming timing;
    timing.headLimit = Millis(1500);
    timing.chunkGapLimit = Millis(1500);
    timing.retryWaitStep = Millis(20);
    return timing;
}

// A body whose bytes depend on their position, so a misplaced piece changes the checksum.
inline QByteArray patternBytes(qint64 offset, qint64 size)
{
    // Left uninitialized because the loop sets each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        // Depends on the absolute position, so patternBytes(100, 10) equals bytes 100 to 109 of
        // patternBytes(0, 200), and a test can compute the expected piece of a partial request.
        const quint64 at = quint64(offset + i);
        bytes[i] = char((at * 2654435761ULL) >> 13);
    }
    return bytes;
}

inline QByteArray sha256(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

inline QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this helper alone; the calling test goes on, though it is
    // already marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Temporary documents and support folders with a store of their own.
struct OfflineFixture {
    // Declared before the store so that it is destroyed after it: the folder must outlast the
    // database file kept inside.
    QTemporaryDir root;
    std::unique_ptr<SecureProfileStore> store;

    OfflineFixture()
    {
        const QString support = root.path() + QStringLiteral("/support");
        const QString documents = root.path() + QStringLiteral("/documents");
        QDir().mkpath(support);
        QDir().mkpath(documents);
        AppDirs::setOverrideForTests(support, documents);
        DataProtection::Options options;
        options.directory = support;
        // Names the backend outright, so the choice does not depend on the machine running the
        // tests.
        options.forcedBackend = DataProtection::Backend::KeyFile;
        auto protection = std::make_shared<DataProtection>(options);
        store = std::make_unique<SecureProfileStore>(
            std::make_shared<KeyValueStore>(protection, support + QStringLiteral("/store.sqlite")));
    }
    ~OfflineFixture() { AppDirs::setOverrideForTests(QString(), QString()); }

    IptvItem movie(const QString &id, const QUrl &url) const
    {
        IptvItem item;
        item.id = id;
        item.name = QStringLiteral("Film ") + id;
        item.kind = MediaKind::movie;
        item.streamUrl = url.toString();
        item.group = QStringLiteral("Drama");
        item.subtitles = {SubtitleTrack{QStringLiteral("English"), QStringLiteral("http://h.test/en.srt")}};
        return item;
    }

    static DownloadFiles filesFor(const IptvItem &item)
    {
        // Blocks in a nested event loop until the coroutine has finished, so a plain test function
        // can call it.
        auto files = QCoro::waitFor(_downloadFilesFor(item));
        return files;
    }
};

} // namespace tiravond::test
