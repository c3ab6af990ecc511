/*
 * Checks the lists a customer builds up in the store (favorites, recently watched, watched marks,
 * recent channels, downloads) and how stored addresses are kept apart from the account. Each test
 * works on a store of its own, created in init and dropped in cleanup, and waits for each store
 * call through run before it looks at the result. Most tests write and read through the store.
 * Those about stored addresses also go to the key-value layer below it or to the files on disk, to
 * plant older or broken values and to see what was really written. The address templates are
 * tested alone first and then as the lists use them.
 */
#include "core/account_address.h"
#include "core/item_record.h"
#include "core/personal_lists_p.h"
#include "core/secure_profile_store_p.h"
#include "core/platform/app_dirs.h"

#include "support/temp_store.h"
#include "support/test_util.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QUrl>

using namespace tiravond;
using namespace tiravond::test;

namespace {
constexpr Millis kMinute{60000};

// The address has the shape of a provider's, but no test signs in with its credentials. Tests that
// look at how an address is stored set their own streamUrl.
IptvItem item(const QString &id, MediaKind kind = MediaKind::movie)
{
    IptvItem i;
    i.id = id;
    i.name = QStringLiteral("Item ") + id;
    i.kind = kind;
    i.streamUrl = QStringLiteral("http://p.test/movie/user/pw/%1.mp4").arg(id);
    return i;
}

// The kind is part of the text because a movie and a series entry may share an id; without it a
// mix-up of the two would pass unseen.
QStringList ids(const QList<IptvItem> &list)
{
    QStringList out;
    for (const IptvItem &i : list)
        out.append(mediaKindName(i.kind) + QLatin1Char(':') + i.id);
    return out;
}

// Creates the missing parent directories as well. Opening with WriteOnly empties a file that is
// already there, so a caller must not pass a path whose content still matters.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("media");
    return path;
}
} // namespace

class TestPersonalLists : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around every test function and every data row, so no row sees
    // entries left by the one before it.
    void init() { m_env = std::make_unique<TempStore>(); }
    void cleanup() { m_env.reset(); }

    // The result of a toggle tells the new state: true for added, false for removed. New entries
    // go to the front, so adding a and then b reads as b, a.
    void toggleFavoriteTwiceRestoresList()
    {
        SecureProfileStore &store = *m_env->store;
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")})
            QCOMPARE(*run(store.toggleFavorite(item(id))).value, true);
        const QList<IptvItem> before = *run(store.readFavorites()).value;
        QCOMPARE(ids(before), (QStringList{QStringLiteral("movie:b"), QStringLiteral("movie:a")}));

        QCOMPARE(*run(store.toggleFavorite(item(QStringLiteral("c")))).value, true);
        QCOMPARE(ids(*run(store.readFavorites()).value).first(), QStringLiteral("movie:c"));
        QCOMPARE(*run(store.toggleFavorite(item(QStringLiteral("c")))).value, false);
        // Compares whole items and not just ids, so adding and removing c must leave every field
        // of the others as it was.
        QCOMPARE(*run(store.readFavorites()).value, before);
    }

    void favoritesKeepNewest150AndTellKindsApart()
    {
        SecureProfileStore &store = *m_env->store;
        QList<IptvItem> list;
        // Prepending puts 149 at the front and 0 at the back, the newest-first order the store
        // keeps.
        for (int i = 0; i < 150; ++i)
            list.prepend(item(QString::number(i)));
        // Writes the full list in one step through the store's private helper instead of 150
        // toggles. The next toggle then makes 151 entries and has to drop one.
        QVERIFY(run(SecureProfileStorePrivate::_saveItems(store, QString::fromLatin1(SecureProfileStore::kFavoritesKey),
                                                          list))
                    .ok());
        QVERIFY(*run(store.toggleFavorite(item(QStringLiteral("new")))).value);
        const QList<IptvItem> after = *run(store.readFavorites()).value;
        QCOMPARE(after.size(), 150);
        QCOMPARE(after.first().id, QStringLiteral("new"));
        QCOMPARE(after.last().id, QStringLiteral("1")); // "0", the oldest, was dropped

        QVERIFY(*run(store.isFavorite(item(QStringLiteral("7")))).value);
        // The same id under another kind is a different favorite.
        QVERIFY(!*run(store.isFavorite(item(QStringLiteral("7"), MediaKind::series))).value);
        QVERIFY(run(store.removeFavorite(item(QStringLiteral("7")))).ok());
        QVERIFY(!*run(store.isFavorite(item(QStringLiteral("7")))).value);
    }

    void playbackProgressWindow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("kept");
        // 90 minutes are 5,400,000 ms. The rows sit on both sides of each limit, so moving a limit
        // even slightly shows up as a failed row.
        const qint64 film = 90 * 60000;
        QTest::newRow("10 s of 90 min: too early") << int(MediaKind::movie) << qint64(10000) << film << false;
        QTest::newRow("19.999 s: too early") << int(MediaKind::movie) << qint64(19999) << film << false;
        QTest::newRow("20 s: kept") << int(MediaKind::movie) << qint64(20000) << film << true;
        QTest::newRow("5 min: kept") << int(MediaKind::movie) << qint64(300000) << film << true;
        QTest::newRow("40 s before the end") << int(MediaKind::movie) << film - 40000 << film << false;
        // 554 of 600 s leaves 46 s and is kept; one second later 45 s are left and the item counts
        // as finished. Both are near 92 %, so here the time left decides and not the share played.
        QTest::newRow("10 min episode, 46 s before the end") << int(MediaKind::series) << qint64(554000) << qint64(600000) << true;
        QTest::newRow("10 min episode, 45 s before the end") << int(MediaKind::series) << qint64(555000) << qint64(600000) << false;
        // At 95 % of 600 minutes there are still 30 minutes to go, so here the share played
        // decides. At 93.9 % the entry is still kept.
        QTest::newRow("95 % of a long film") << int(MediaKind::series) << qint64(0.95 * 600 * 60000) << qint64(600 * 60000) << false;
        QTest::newRow("93.9 % of a long film") << int(MediaKind::series) << qint64(0.939 * 600 * 60000) << qint64(600 * 60000) << true;
        // At 15 s only 45 s are left, which already counts as finished, while the start limit of
        // 20 s is not yet reached. The two limits overlap in a film this short, so neither of
        // these positions is kept.
        QTest::newRow("60 s film at 15 s: finished") << int(MediaKind::movie) << qint64(15000) << qint64(60000) << false;
        QTest::newRow("60 s film at 14 s: too early") << int(MediaKind::movie) << qint64(14000) << qint64(60000) << false;
    }

    void playbackProgressWindow()
    {
        QFETCH(int, kind);
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, kept);
        SecureProfileStore &store = *m_env->store;
        // The test table carries the kind as an int, so it is cast back here.
        const IptvItem played = item(QStringLiteral("p"), static_cast<MediaKind>(kind));
        // An earlier entry of the same item is replaced or dropped; others stay behind it.
        QVERIFY(run(store.savePlaybackProgress(played, 2 * kMinute, 100 * kMinute)).ok());
        // Saved after the first entry of the played item, so "other" is in front before the save
        // under test. A kept save must bring the played item back to the front, and a dropped one
        // must leave "other" alone in the list.
        QVERIFY(run(store.savePlaybackProgress(item(QStringLiteral("other")), 3 * kMinute, 100 * kMinute)).ok());

        QVERIFY(run(store.savePlaybackProgress(played, Millis(positionMs), Millis(durationMs))).ok());
        const QList<IptvItem> recent = *run(store.readRecentlyWatched()).value;
        const QString playedId = mediaKindName(played.kind) + QStringLiteral(":p");
        const QStringList expected = kept ? QStringList{playedId, QStringLiteral("movie:other")}
                                          : QStringList{QStringLiteral("movie:other")};
        QCOMPARE(ids(recent), expected);
        // When the save is not kept, the earlier position of 2 minutes must be gone too; otherwise
        // playback would resume at a place the viewer has left.
        const auto resume = *run(store.readResumePosition(played)).value;
        QCOMPARE(resume.has_value(), kept);
        if (kept) {
            QCOMPARE(resume->count(), positionMs);
            QCOMPARE(recent.first().resumeDuration->count(), durationMs);
        }
    }

    void progressIgnoredForLiveAndShortDurations()
    {
        SecureProfileStore &store = *m_env->store;
        QVERIFY(run(store.savePlaybackProgress(item(QStringLiteral("m")), 5 * kMinute, 90 * kMinute)).ok());
        QVERIFY(run(store.savePlaybackProgress(item(QStringLiteral("l"), MediaKind::live), 5 * kMinute, 90 * kMinute)).ok());
        // A duration below one second is ignored altogether: the entry from before stays with its
        // 5 minutes. This differs from a stop that is too early in a film of normal length, which
        // removes the earlier entry.
        QVERIFY(run(store.savePlaybackProgress(item(QStringLiteral("m")), Millis(500), Millis(999))).ok());
        QCOMPARE(ids(*run(store.readRecentlyWatched()).value), QStringList{QStringLiteral("movie:m")});
        QCOMPARE(run(store.readResumePosition(item(QStringLiteral("m")))).value->value(), 5 * kMinute);
        QVERIFY(run(store.removeRecentlyWatched(item(QStringLiteral("m")))).ok());
        QVERIFY(run(store.readRecentlyWatched()).value->isEmpty());
    }

    // Played to the end marks the item watched, per identity (a movie and an episode may share
    // an id); a stop short of the end or a live channel marks nothing.
    void watchedMarks()
    {
        SecureProfileStore &store = *m_env->store;
        // QVERIFY returns from the function it stands in, here the lambda. A failed save is
        // recorded, but the test body goes on.
        const auto save = [&store](const IptvItem &played, qint64 positionMs, qint64 durationMs) {
            QVERIFY(run(store.savePlaybackProgress(played, Millis(positionMs), Millis(durationMs))).ok());
        };
        save(item(QStringLiteral("1")), 30 * 60000, 90 * 60000);            // half way
        save(item(QStringLiteral("1"), MediaKind::live), 89 * 60000, 90 * 60000);
        QVERIFY(run(store.readWatched()).value->isEmpty());
        save(item(QStringLiteral("1"), MediaKind::series), 2850000, 3000000); // 95 %
        save(item(QStringLiteral("2")), 90 * 60000 - 30000, 90 * 60000);      // in the credits
        // Item 1 is already marked, so finishing it again neither adds a second mark nor moves it
        // behind movie 2. Marks stay in the order they were first made.
        save(item(QStringLiteral("1"), MediaKind::series), 2990000, 3000000); // seen again
        QCOMPARE(*run(store.readWatched()).value, (QStringList{QStringLiteral("series:1"), QStringLiteral("movie:2")}));
        // The movie stopped half way is still there to resume and is not marked, although the
        // series entry with the same id is.
        QVERIFY(ids(*run(store.readRecentlyWatched()).value).contains(QStringLiteral("movie:1")));
    }

    void recentChannelsKeepTheLastTwenty()
    {
        SecureProfileStore &store = *m_env->store;
        // Of the channels 0 to 24 the last twenty remain, 24 down to 5. Saving 10 again then moves
        // it to the front instead of adding it twice, which gives 10, 24, 23 and so on, with 4 the
        // last one pushed out.
        for (int i = 0; i < 25; ++i)
            QVERIFY(run(store.saveRecentChannel(item(QString::number(i), MediaKind::live))).ok());
        QVERIFY(run(store.saveRecentChannel(item(QStringLiteral("10"), MediaKind::live))).ok());
        QVERIFY(run(store.saveRecentChannel(item(QStringLiteral("m")))).ok()); // not a channel
        const QStringList channels = ids(*run(store.readRecentChannels()).value);
        QCOMPARE(channels.size(), SecureProfileStore::kRecentChannelsLimit);
        QCOMPARE(channels.mid(0, 3), (QStringList{QStringLiteral("live:10"), QStringLiteral("live:24"),
                                                  QStringLiteral("live:23")}));
        QVERIFY(!channels.contains(QStringLiteral("live:4")));
        QCOMPARE(channels.count(QStringLiteral("live:10")), 1);
    }

    // Saving a download again brings its entry to the front and leaves no second one behind.
    void downloadsKeepOneEntryAtFront()
    {
        SecureProfileStore &store = *m_env->store;
        const IptvItem a = item(QStringLiteral("offline-movie-1"));
        QVERIFY(run(store.saveDownload(a)).ok());
        QVERIFY(run(store.saveDownload(item(QStringLiteral("offline-movie-2")))).ok());
        QVERIFY(run(store.saveDownload(a)).ok());
        QCOMPARE(ids(*run(store.readDownloads()).value),
                 (QStringList{QStringLiteral("movie:offline-movie-1"), QStringLiteral("movie:offline-movie-2")}));
    }

    // The "file:" address of a download can come from a provider's catalog: only files
    // inside the offline media directory are ever deleted.
    void removeDownloadDeletesOnlyOfflineFiles_data()
    {
        QTest::addColumn<QString>("relative"); // the file, created under the temp root
        QTest::addColumn<QString>("address");  // %ROOT% is the temp root
        QTest::addColumn<bool>("deleted");
        QTest::newRow("offline file") << "documents/tiravond_offline/a.mp4"
                                      << "file://%ROOT%/documents/tiravond_offline/a.mp4" << true;
        // The file on disk has a plain space in its name, so the address must be decoded before
        // the file is looked up.
        QTest::newRow("encoded name") << "documents/tiravond_offline/a b.mp4"
                                      << "file://%ROOT%/documents/tiravond_offline/a%20b.mp4" << true;
        QTest::newRow("outside the offline dir") << "documents/notes.txt" << "file://%ROOT%/documents/notes.txt" << false;
        // As text this path starts with the offline directory, but it resolves to a file beside
        // it. Comparing the beginning of the path without resolving it first would delete that
        // file.
        QTest::newRow("dot-dot escape") << "documents/secret.txt"
                                        << "file://%ROOT%/documents/tiravond_offline/../secret.txt" << false;
        QTest::newRow("store database") << "support/tiravond_store_v1.sqlite"
                                        << "file://%ROOT%/support/tiravond_store_v1.sqlite" << false;
        // The file does exist in the offline directory, yet an address that is not a file: one
        // must never lead to it.
        QTest::newRow("network address") << "documents/tiravond_offline/b.mp4"
                                         << "http://p.test/documents/tiravond_offline/b.mp4" << false;
    }

    void removeDownloadDeletesOnlyOfflineFiles()
    {
        QFETCH(QString, relative);
        QFETCH(QString, address);
        QFETCH(bool, deleted);
        IptvItem record = item(QStringLiteral("offline-movie-9"));
        record.streamUrl = QString(address).replace(QStringLiteral("%ROOT%"), m_env->root.path());
        QVERIFY(run(m_env->store->saveDownload(record)).ok());
        const QString path = m_env->root.path() + QLatin1Char('/') + relative;
        // The store's own database may already be there, and touch would empty it while the store
        // has it open.
        if (!QFile::exists(path))
            touch(path);
        QVERIFY(run(m_env->store->removeDownload(record)).ok());
        // The entry leaves the list in every row, also where the file has to stay.
        QVERIFY(run(m_env->store->readDownloads()).value->isEmpty());
        QCOMPARE(!QFile::exists(path), deleted);
    }

    void removeDownloadIgnoresSymlinkEscape()
    {
        const QString outside = touch(m_env->documentsDir + QStringLiteral("/private/diary.txt"));
        QVERIFY(QDir().mkpath(AppDirs::offlineDir()));
        // The path of the record lies inside the offline directory by its text, but the link leads
        // to the private folder outside it. Only a check on the real location keeps the file. The
        // record was never saved as a download, and removing it still succeeds.
        QVERIFY(QFile::link(m_env->documentsDir + QStringLiteral("/private"), AppDirs::offlineDir() + QStringLiteral("/link")));
        IptvItem record = item(QStringLiteral("offline-movie-3"));
        record.streamUrl = QUrl::fromLocalFile(AppDirs::offlineDir() + QStringLiteral("/link/diary.txt")).toString();
        QVERIFY(run(m_env->store->removeDownload(record)).ok());
        QVERIFY(QFile::exists(outside));
        // The offline directory does not count as being inside itself, so an address that names
        // the directory is not taken for a download.
        QVERIFY(!AppDirs::isInsideOfflineDir(AppDirs::offlineDir()));
    }

    void failedListWriteKeepsPreviousValue()
    {
        SecureProfileStore &store = *m_env->store;
        QVERIFY(*run(store.toggleFavorite(item(QStringLiteral("a")))).value);
        // Makes the write of the changed list fail. The toggle must report that as a
        // StoreException, and the list must still read as it was, without b.
        m_env->kv->failOperations(KeyValueStore::Operation::Write);
        QVERIFY(run(store.toggleFavorite(item(QStringLiteral("b")))).errorAs<StoreException>());
        // A count of 0 ends the failures.
        m_env->kv->failOperations(KeyValueStore::Operation::Write, 0);
        QCOMPARE(ids(*run(store.readFavorites()).value), QStringList{QStringLiteral("movie:a")});
    }

    void changeSignalCounts()
    {
        // The signal is one object for the whole process and keeps its value between tests, so the
        // test counts from the current value and not from 0.
        PersonalLibrarySignal &signal = PersonalLibrarySignal::instance();
        QSignalSpy spy(&signal, &PersonalLibrarySignal::changed);
        const int start = signal.value();
        _notifyPersonalLibraryChanged();
        _notifyPersonalLibraryChanged();
        QCOMPARE(signal.value(), start + 2);
        QCOMPARE(spy.size(), 2);
        // The signal carries the new value as its first argument, so a listener need not ask for
        // it.
        QCOMPARE(spy.at(1).at(0).toInt(), start + 2);
        // Store operations never raise it themselves.
        QVERIFY(run(m_env->store->toggleFavorite(item(QStringLiteral("x")))).ok());
        QCOMPARE(spy.size(), 2);
    }

    // A stored address keeps no trace of the account's user name or password, only placeholders
    // where they stood, and forms the same address again with that account (another account's
    // address with another).
    void addressesWithoutTheAccount_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: nothing to take out
        // The account of this table has a space in its user name and a slash in its password, so
        // both look different in an address than in the profile. The server is also given with a
        // trailing slash, which must not show up twice.
        QTest::newRow("built stream address") << "http://p.test:8080/live/us%20er/p%2Fw/7.ts"
                                              << "{server}/live/{username}/{password}/7.ts";
        // On a host that is not the account's, the server part stays as it is, and only the
        // credentials are replaced. They are found here as a raw space and a lower-case escape, so
        // segments have to be compared decoded.
        QTest::newRow("another host, other encoding") << "https://cdn.test/movie/us er/p%2fw/9.mkv"
                                                      << "https://cdn.test/movie/{username}/{password}/9.mkv";
        // In a query, a plus sign stands for a space, so "us+er" is the user name here.
        QTest::newRow("query credentials") << "http://other.test/get.php?username=us+er&password=p%2Fw&type=ts"
                                           << "http://other.test/get.php?username={username}&password={password}&type=ts";
        // The password is only the beginning of the last segment, and only a whole segment counts
        // as a match.
        QTest::newRow("password in the file name is no segment") << "http://p.test:8080/live/x/p%2Fw.ts" << "";
        QTest::newRow("no credentials") << "http://p.test:8080/live/7.ts" << "";
        QTest::newRow("user in the host is left alone") << "http://us er.test/movie/1.mp4" << "";
        // Both segments match the account, but a local file has to be found again under its real
        // path, whoever is signed in.
        QTest::newRow("offline file in a folder named like the user") << "file:///home/us%20er/p%2Fw/1.mp4" << "";
        // Braces that belong to the address are percent-encoded, in the fragment too, so that they
        // cannot be taken for placeholders when the address is formed again.
        QTest::newRow("braces stay encoded") << "http://p.test:8080/series/us%20er/p%2Fw/{1}.mp4#t{2}"
                                             << "{server}/series/{username}/{password}/%7B1%7D.mp4#t%7B2%7D";
    }

    void addressesWithoutTheAccount()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const IptvProfile account{QStringLiteral("http://p.test:8080/"), QStringLiteral("us er"), QStringLiteral("p/w")};
        const std::optional<QString> streamTemplate = account_address::templateOf(address, account);
        // An address with nothing to take out gives no template at all, rather than a copy of
        // itself.
        if (expected.isEmpty()) {
            QVERIFY2(!streamTemplate, qPrintable(streamTemplate.value_or(QString())));
            return;
        }
        QVERIFY(streamTemplate);
        QCOMPARE(*streamTemplate, expected);
        // Goes through each spelling of the credentials used in the table, so a replacement that
        // misses one encoding is noticed.
        for (const char *form : {"us er", "us%20er", "us+er", "p/w", "p%2Fw", "p%2fw"})
            QVERIFY2(!streamTemplate->contains(QLatin1String(form)), form);
        const QString formed = account_address::formed(*streamTemplate, account);
        // Compared as QUrl because the formed address may spell the same characters another way,
        // such as %20 for a raw space. The braces are encoded on the expected side since the
        // template holds them that way.
        QCOMPARE(QUrl(formed), QUrl(QString(address).replace(QLatin1Char('{'), QLatin1String("%7B"))
                                        .replace(QLatin1Char('}'), QLatin1String("%7D"))));
        // The ampersand in this password has to come out as %26; left plain, it would end the
        // parameter in the query row.
        const IptvProfile other{QStringLiteral("https://q.test"), QStringLiteral("ann"), QStringLiteral("s&cret")};
        const QString formedForOther = account_address::formed(*streamTemplate, other);
        QVERIFY(formedForOther.contains(QLatin1String("ann")));
        QVERIFY(formedForOther.contains(QLatin1String("s%26cret")));
        QVERIFY(!formedForOther.contains(QLatin1String("p%2Fw")));
    }

    // Signed in, a list stores its entries without the account and shows them with it; an entry
    // stored the earlier way (the address whole) reads as it was and is stored anew without it.
    void listsKeepAddressesWithoutTheAccount()
    {
        SecureProfileStore &store = *m_env->store;
        const IptvProfile account{QStringLiteral("http://p.test"), QStringLiteral("user"), QStringLiteral("Pw-51c0")};
        QVERIFY(run(store.save(account)).ok());
        IptvItem earlier = item(QStringLiteral("1"));
        earlier.streamUrl = QStringLiteral("http://p.test/movie/user/Pw-51c0/1.mkv");
        earlier.subtitles = {SubtitleTrack{QStringLiteral("en"), QStringLiteral("http://p.test/sub/user/Pw-51c0/1.srt")},
                             SubtitleTrack{QStringLiteral("fr"), QStringLiteral("http://subs.test/1.fr.srt")}};
        // Goes around the store straight to the key-value layer, because the store's own write
        // would already take the account out of the address.
        QVERIFY(run(m_env->kv->write(QString::fromLatin1(SecureProfileStore::kFavoritesKey),
                                     QString::fromUtf8(item_record::encodeList({earlier}))))
                    .ok());
        const QString stored = QString::fromLatin1(SecureProfileStore::kFavoritesKey);
        // Reading alone changes nothing: the older entry comes back whole, with both subtitles.
        QCOMPARE(run(store.readFavorites()).value->first(), earlier);

        IptvItem movie = item(QStringLiteral("2"));
        movie.streamUrl = QStringLiteral("http://p.test/movie/user/Pw-51c0/2.mp4");
        // Adding one favorite writes the whole list anew, so the older entry is converted along
        // with it.
        QVERIFY(*run(store.toggleFavorite(movie)).value);
        const QString value = **run(m_env->kv->read(stored)).value;
        // The slash is needed in the second check: "user" by itself also occurs in the placeholder
        // {username}, which is meant to be there.
        QVERIFY2(!value.contains(QLatin1String("Pw-51c0")) && !value.contains(QLatin1String("user/")), qPrintable(value));
        const QList<IptvItem> shown = *run(store.readFavorites()).value;
        QCOMPARE(shown.at(0), movie);
        // The subtitle whose address held the account cannot be formed again: it is not kept.
        IptvItem earlierStored = earlier;
        // The first subtitle is the one that held the credentials. The second, on another host,
        // has none and stays.
        earlierStored.subtitles.removeFirst();
        QCOMPARE(shown.at(1), earlierStored);

        // Signed out, the entries stay, without an address to play.
        QVERIFY(run(store.clear()).ok());
        const QList<IptvItem> signedOut = *run(store.readFavorites()).value;
        // Signing out changes neither the entries nor their order; only their addresses can no
        // longer be formed.
        QCOMPARE(ids(signedOut), ids(shown));
        QVERIFY(!signedOut.at(0).streamUrl);
        // Another account plays them with its own credentials.
        QVERIFY(run(store.save(IptvProfile{QStringLiteral("http://q.test/"), QStringLiteral("ann"), QStringLiteral("x y")})).ok());
        // The stored template now takes the new account's server and credentials. The space in the
        // password is encoded, and the trailing slash of the server is not doubled.
        QCOMPARE(run(store.readFavorites()).value->at(0).streamUrl, QStringLiteral("http://q.test/movie/ann/x%20y/2.mp4"));
    }

    // A list that does not read at sign-out cannot be shown again and may hold the password: it
    // goes. A list that cannot be written stops the sign-out with the account still stored.
    void signOutRewritesEveryList()
    {
        SecureProfileStore &store = *m_env->store;
        const IptvProfile account{QStringLiteral("http://p.test"), QStringLiteral("user"), QStringLiteral("Pw-51c0")};
        QVERIFY(run(store.save(account)).ok());
        IptvItem movie = item(QStringLiteral("2"));
        movie.streamUrl = QStringLiteral("http://p.test/movie/user/Pw-51c0/2.mp4");
        // The address is stored whole here, so the sign-out has a list to rewrite.
        QVERIFY(run(m_env->kv->write(QString::fromLatin1(SecureProfileStore::kRecentKey),
                                     QString::fromUtf8(item_record::encodeList({movie}))))
                    .ok());
        // The text breaks off in the middle of an address, so it is not valid JSON, yet the
        // credentials can be read in it.
        QVERIFY(run(m_env->kv->write(QString::fromLatin1(SecureProfileStore::kDownloadsKey),
                                     QStringLiteral("[{\"id\":\"1\",\"streamUrl\":\"http://p.test/movie/user/Pw-51c0/1"))).ok());

        // Only one write fails. The first sign-out stops on it, and the second goes through
        // without the failure being switched off.
        m_env->kv->failOperations(KeyValueStore::Operation::Write, 1);
        QVERIFY(!run(store.clear()).ok());
        QCOMPARE(run(store.read()).value->value(), account);

        QVERIFY(run(store.clear()).ok());
        QVERIFY(!run(store.read()).value->has_value());
        // The broken list is removed outright, key and all, while the readable one below survives
        // with its address turned into a template.
        QVERIFY(!run(m_env->kv->read(QString::fromLatin1(SecureProfileStore::kDownloadsKey))).value->has_value());
        const QString recent = **run(m_env->kv->read(QString::fromLatin1(SecureProfileStore::kRecentKey))).value;
        QVERIFY2(!recent.contains(QLatin1String("Pw-51c0")), qPrintable(recent));
        QCOMPARE(run(store.readRecentlyWatched()).value->first().streamTemplate,
                 QStringLiteral("{server}/movie/{username}/{password}/2.mp4"));
    }

    // Nothing the store writes holds the password or a stream address in the clear.
    void nothingInTheClear()
    {
        // Long and unusual, so the search through the raw files cannot hit it by chance.
        const QString password = QStringLiteral("Pw-7f3c9a2e");
        const QString stream = QStringLiteral("http://p.test:8080/movie/user/%1/4242.mkv").arg(password);
        SecureProfileStore &store = *m_env->store;
        IptvProfile profile{QStringLiteral("http://p.test:8080"), QStringLiteral("user"), password};
        // The playlist address holds the password a second time, so the profile is tested for more
        // than its password field.
        profile.playlistUrl = stream;
        QVERIFY(run(store.save(profile)).ok());
        IptvItem movie = item(QStringLiteral("4242"));
        movie.streamUrl = stream;
        QVERIFY(run(store.saveCatalogSection(MediaKind::movie, {movie})).ok());
        QVERIFY(run(store.toggleFavorite(movie)).ok());
        QVERIFY(run(store.savePlaybackProgress(movie, 5 * kMinute, 90 * kMinute)).ok());
        QVERIFY(run(store.saveDownload(movie)).ok());
        QVERIFY(run(store.saveSectionRefresh(MediaKind::movie, QDateTime::currentDateTime())).ok());
        // The address must still read back in full. Otherwise the search below would also pass for
        // a store that had saved nothing.
        QCOMPARE(run(store.readFavorites()).value->first().streamUrl, stream);

        int files = 0;
        for (const QString &dir : {m_env->supportDir, m_env->documentsDir}) {
            // Hidden files are listed only when asked for, and subdirectories are entered only
            // with the last flag; without both, a file could escape the search.
            QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                ++files;
                for (const QString &needle : {password, stream}) {
                    QVERIFY2(!bytes.contains(needle.toUtf8()), qPrintable(file.fileName()));
                    // Looks for the UTF-16 form as well, two bytes per code unit, since text
                    // written straight from a QString would not match the UTF-8 bytes.
                    QVERIFY2(!bytes.contains(QByteArray(reinterpret_cast<const char *>(needle.utf16()), needle.size() * 2)),
                             qPrintable(file.fileName()));
                }
            }
        }
        // Had the loop found no files, every check in it would have been skipped and the test
        // would pass without having looked at anything.
        QVERIFY(files >= 3); // database, key file, catalog file at least
    }

private:
    // Owns the temporary store of the running test; it is null outside init and cleanup, so the
    // "_data" slots must not use it.
    std::unique_ptr<TempStore> m_env;
};

QTEST_GUILESS_MAIN(TestPersonalLists)
#include "tst_personal_lists.moc"
