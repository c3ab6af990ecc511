/*
 * Exercises the home screen without a GUI, against a scripted provider server, an in-process
 * navigator and a temporary store, which ShellFixture bundles for the tests that need them. The
 * usual path is to prepare the server's answers and the stored account, show a HomeScreen through
 * the navigator, wait until its reload state has loaded, act, then check navigator, store and
 * recorded requests. Actions go through the screen's public methods or through HomeScreenPrivate,
 * whose results can be awaited with run(). The helpers at the top open the store's database and
 * the sealed files directly with the keys, so the sign-out tests judge what is on disk instead of
 * what the store reports.
 */
#include "app/home_screen_p.h"
#include "app/login_screen.h"
#include "app/refreshable_content_page.h"

#include "core/catalog_file.h"
#include "core/downloads/download_manager.h"
#include "core/downloads/download_transfer_p.h"
#include "core/item_record.h"
#include "core/url_util.h"

#include "shell_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>
#include <sqlite3.h>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Every sealed value in the store's database, as the database holds it.
QList<QByteArray> sealedValues(const QString &databasePath)
{
    // The file is opened on a separate read-only connection, so looking at it cannot change what
    // the test is about to judge. A database that cannot be opened or queried yields an empty
    // list, not an error.
    QList<QByteArray> values;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries", -1, &select, nullptr) == SQLITE_OK) {
            // SQLite owns the blob's memory and may reuse it at the next step, so each value is
            // copied into its own QByteArray before the loop goes on. The explicit length matters
            // because sealed bytes may contain zeros.
            while (sqlite3_step(select) == SQLITE_ROW)
                values << QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 0)),
                                     sqlite3_column_bytes(select, 0));
        }
        sqlite3_finalize(select);
    }
    // Runs after a failed open as well: SQLite can hand back a handle even then, and it must be
    // closed. Closing a null handle does nothing.
    sqlite3_close(db);
    return values;
}

// A store value opened with the store's key (nonce, then the box); empty when it does not open.
QByteArray unsealValue(const QByteArray &sealed, const SecretKey &key)
{
    // The nonce takes 24 bytes and the authentication tag 16, so 40 bytes of a sealed value are
    // not content: a value of 45 bytes holds 5 bytes of text.
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Without this check a shorter value would give a negative size for the buffer below. A value
    // of exactly 40 bytes passes and opens to an empty text, which the result does not tell apart
    // from a failure.
    if (sealed.size() < overhead)
        return {};
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The same buffer serves twice: its first 24 bytes are the nonce, the rest is the box. The
    // length passed leaves out the nonce but includes the tag, so for 45 sealed bytes it is 21, of
    // which 5 come out as text. A wrong key or a changed byte fails the tag and gives the empty
    // result.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), in,
                                   key.data())
        != 0)
        return {};
    return plain;
}

// The content of a sealed catalog or guide file, opened block by block with the file key.
QByteArray unsealFile(const QByteArray &content, const SecretKey &key)
{
    // Two kinds of sealed file exist, told apart by their first eight bytes. The reader must be
    // given the matching magic, so it is chosen here before the blocks are opened; whatever is not
    // an image is tried as the other kind.
    const bool image = content.startsWith(QByteArray(catalog_file::kImageMagic, 8));
    QByteArray plain;
    try {
        // Both the constructor and next() are inside the try. A block that does not open ends the
        // reading, but the blocks before it are kept, so a damaged file is still searched as far
        // as it can be read.
        catalog_file::SealedBlocks blocks(QByteArrayView(content), key,
                                          image ? catalog_file::kImageMagic : catalog_file::kMagic);
        for (;;) {
            // nextSize() gives the room the next block needs and next() the bytes it really wrote,
            // hence the cut to size below. A negative size marks the end; zero would merely add
            // nothing.
            QByteArray block(blocks.nextSize(), Qt::Uninitialized);
            const qsizetype size = blocks.next(block.data());
            if (size < 0)
                break;
            plain += block.left(size);
        }
    } catch (const Failure &) {
    }
    return plain;
}

// Where the account's user name or password, in any of the forms an address writes them,
// is in a store value opened with the store key.
QStringList storedCredentials(TempStore &temp, const IptvProfile &profile)
{
    // Two secrets in four spellings make eight texts to search for. They differ only where a
    // secret has characters that an encoding replaces: a slash, for instance, becomes %2F in the
    // percent-encoded form. For a plain word all four may be equal, and one hit is then listed
    // several times.
    QStringList forms;
    for (const QString &secret : {profile.username, profile.password})
        forms << secret << uriComponent(secret) << queryComponent(secret)
              << QString::fromUtf8(QUrl::toPercentEncoding(secret));
    const SecretKey storeKey = *run(temp.protection->storeKey()).value;
    QStringList found;
    // A value that does not open with the store key comes back empty and so matches nothing. For a
    // hit, the first 200 bytes are quoted beside the form, enough to recognise which entry held
    // it.
    for (const QByteArray &value : sealedValues(temp.kv->databasePath())) {
        const QByteArray plain = unsealValue(value, storeKey);
        for (const QString &form : std::as_const(forms)) {
            if (plain.contains(form.toUtf8()))
                found << form + QStringLiteral(" in ") + QString::fromUtf8(plain.left(200));
        }
    }
    return found;
}

} // namespace

// Lets a TestReply travel through QVariant as a column of test data, as accountCheckAtStart_data()
// uses it. The macro has to stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(tiravond::test::TestReply)

class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    // The rows sit on the edges of the twelve-hour clock: hours 0 and 12 are both written as 12,
    // hour 13 becomes 1, and AM changes to PM exactly at noon. Minutes are padded to two digits,
    // hours are not.
    void clockTexts_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << QTime(0, 0) << "12:00 AM";
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("morning, no padding") << QTime(9, 7) << "9:07 AM";
        QTest::newRow("noon") << QTime(12, 0) << "12:00 PM";
        QTest::newRow("half past noon") << QTime(12, 30) << "12:30 PM";
        QTest::newRow("afternoon") << QTime(13, 7) << "1:07 PM";
        QTest::newRow("last minute") << QTime(23, 59) << "11:59 PM";
    }

    void clockTexts()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        // The date is an arbitrary one; only the time of day enters the text.
        QCOMPARE(HomeScreenPrivate::_time(QDateTime(QDate(2024, 1, 1), time)), expected);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << QDateTime(QDate(2026, 1, 5), QTime(23, 59)) << "2026-01-05";
        QTest::newRow("two digits") << QDateTime(QDate(2025, 12, 31), QTime(0, 0)) << "2025-12-31";
        // The date-time's own fields, without converting a UTC instant to local time.
        QTest::newRow("utc late evening") << QDateTime(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC) << "2025-06-30";
        // Half past midnight on 1 July at fourteen hours ahead of UTC is 10:30 on 30 June in UTC,
        // so a conversion on the way would show the day before.
        QTest::newRow("offset") << QDateTime(QDate(2025, 7, 1), QTime(0, 30), QTimeZone(14 * 3600)) << "2025-07-01";
    }

    void dateTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(HomeScreenPrivate::_date(time), expected);
    }

    // The display name wins over the user name, which is the fallback when none is set. The
    // expiry's time of day is dropped, and a missing expiry has its own wording instead of an
    // empty date.
    void footer_data()
    {
        QTest::addColumn<std::optional<QString>>("display");
        QTest::addColumn<std::optional<QDateTime>>("expiry");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expires");
        QTest::newRow("display name and expiry")
            << std::optional<QString>(QStringLiteral("Typed Name")) << std::optional<QDateTime>(QDateTime(QDate(2026, 2, 3), QTime(4, 5)))
            << "User: Typed Name" << "Expires: 2026-02-03";
        QTest::newRow("user name, no expiry") << std::optional<QString>() << std::optional<QDateTime>() << "User: user"
                                              << "Expiry unavailable";
    }

    void footer()
    {
        QFETCH(std::optional<QString>, display);
        QFETCH(std::optional<QDateTime>, expiry);
        QFETCH(QString, user);
        QFETCH(QString, expires);
        ShellFixture f;
        IptvProfile profile{QStringLiteral("http://x.invalid"), QStringLiteral("user"), QStringLiteral("pw")};
        profile.displayUsername = display;
        profile.expiresAt = expiry;
        // The screen is built but not shown, so both texts have to be ready from the profile
        // alone, without an answer from the provider.
        HomeScreen home(f.services, {}, profile);
        QCOMPARE(home.userText(), user);
        QCOMPARE(home.expiryText(), expires);
    }

    void clockTicksWhileShown()
    {
        ShellFixture f;
        // The services are copied so that only this screen gets the short period. The copy still
        // reads the fixture's clock, which is why changing f.clockNow below reaches the screen at
        // its next tick, about 10 ms later.
        auto services = std::make_shared<AppServices>(*f.services);
        services->timings.clockPeriod = Millis(10);
        auto *home = new HomeScreen(services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QCOMPARE(home->timeText(), QStringLiteral("Time: 9:26 AM"));
        f.clockNow = QDateTime(QDate(2025, 3, 14), QTime(13, 5));
        QTRY_COMPARE_WITH_TIMEOUT(home->timeText(), QStringLiteral("Time: 1:05 PM"), ShellFixture::kWaitMs);
    }

    void beforeReloadStateEverythingIsLockedAndInert()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::movie, 2));
        // With cached items and a fresh marker the movie section will be unlocked once the state
        // is read. That it is locked at first therefore comes only from the state not being loaded
        // yet. The portal could answer a movie refresh, so a refresh started too early would show
        // up among the requests.
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow)).ok());
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QVERIFY(!home->reloadStateLoaded());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(HomeScreenPrivate::_sectionLocked(*home, kind));
        // Both answer at once, before any wait.
        HomeScreenPrivate::_refresh(*home, MediaKind::movie);
        HomeScreenPrivate::_open(*home, MediaKind::movie);
        QVERIFY(!home->isRefreshing(MediaKind::movie));
        QTRY_VERIFY(home->reloadStateLoaded());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie)); // cached items with a fresh marker
        // The early open was dropped, not queued: no page appears once the state has arrived.
        QCOMPARE(f.navigator.depth(), 1);
        // Nothing but the start's account check.
        for (const QString &action : f.actionsOf(QStringLiteral("p1")))
            QCOMPARE(action, QString());
    }

    void openingLockedSectionRefreshesThenOpens()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk(), sectionReplies(MediaKind::live, 3));
        auto *home = new HomeScreen(f.services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // Nothing is cached and no refresh marker is stored, so every section stays locked even
        // after the state has loaded. The cards offered to the view carry the same verdict.
        for (MediaKind kind : kSectionKinds)
            QVERIFY(HomeScreenPrivate::_sectionLocked(*home, kind));
        QVERIFY(home->cards().at(0).toMap().value(QStringLiteral("locked")).toBool());

        // Activated twice while the refresh runs: one page opens.
        home->open(int(MediaKind::live));
        home->open(int(MediaKind::live));
        QTRY_COMPARE_WITH_TIMEOUT(f.navigator.depth(), 2, ShellFixture::kWaitMs);
        auto *page = f.topAs<RefreshableContentPage>();
        QVERIFY(page);
        QCOMPARE(page->kind(), MediaKind::live);
        QCOMPARE(page->itemCount(), 3);
        QCOMPARE(page->profile(), home->profile());
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::live));

        // Unlocked now: opening again needs no download.
        page->close();
        QCOMPARE(f.navigator.depth(), 1);
        // Forgets the requests of the start and of the first refresh, so that the empty list
        // checked at the end speaks for the second opening alone.
        f.server.clearRequests();
        home->open(int(MediaKind::live));
        QTRY_COMPARE(f.navigator.depth(), 2);
        QVERIFY(f.server.requests().isEmpty());
    }

    void openingEmptyUnlockedSectionDoesNothing()
    {
        ShellFixture f;
        f.portal(QStringLiteral("p1"), authOk()); // every section answers no items
        auto *home = new HomeScreen(f.services, {}, f.profileFor(QStringLiteral("p1")));
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        // No marker is stored, so opening goes through a refresh first. The provider's empty list
        // leaves nothing to show: the open still finishes without an error, no page is pushed, and
        // the customer gets a single message.
        const auto opened = run(HomeScreenPrivate::_open(*home, MediaKind::series));
        QVERIFY(opened.ok());
        QCOMPARE(f.navigator.depth(), 1);
        QCOMPARE(messages.size(), 1); // the refresh reported its failure once
    }

    // Each start asks for the account's status: a provider that ended the account is named
    // (its date, or the stored one once passed), a renewed expiry is kept, no answer changes
    // nothing; the cached sections stay open in every case.
    void accountCheckAtStart_data()
    {
        QTest::addColumn<TestReply>("auth");
        QTest::addColumn<std::optional<QDateTime>>("storedExpiry");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("expiryText");
        QTest::addColumn<std::optional<QDateTime>>("kept"); // the stored profile's expiry afterwards
        const QDateTime ended = QDateTime::fromSecsSinceEpoch(1740000000); // 2025-02-19, before the fixture's now
        // Has to be the expiry that authOk() reports, since the "renewed" row expects it to be
        // stored. The expected texts are formatted from these same values in local time, so the
        // rows hold in whatever time zone the test runs.
        const QDateTime renewed = QDateTime::fromSecsSinceEpoch(1767225600);
        const QDateTime later(QDate(2025, 6, 1), QTime(0, 0));
        const QString expiredOn = QString::fromUtf8(failure_text::kAccountExpiredOn);
        // The date in the provider's answer is named in the message and the footer, while the
        // stored profile keeps the later one it had. Only the answer of an account in good
        // standing replaces the stored expiry.
        QTest::newRow("expired, with its date")
            << TestReply::json(q("{'user_info':{'auth':1,'status':'Expired','exp_date':'1740000000'}}"))
            << std::optional<QDateTime>(later) << expiredOn.arg(ended.date().toString(Qt::ISODate))
            << QStringLiteral("Expired: ") + ended.date().toString(Qt::ISODate) << std::optional<QDateTime>(later);
        // This refusal carries no date. The stored expiry is used to explain it because it already
        // lies in the past.
        QTest::newRow("refused: the stored date has passed")
            << TestReply::json(q("{'user_info':{'auth':0}}")) << std::optional<QDateTime>(ended)
            << expiredOn.arg(ended.date().toString(Qt::ISODate))
            << QStringLiteral("Expired: ") + ended.date().toString(Qt::ISODate) << std::optional<QDateTime>(ended);
        // An expiry still ahead cannot be the reason for the refusal, so naming it would mislead;
        // the texts without a date are used.
        QTest::newRow("refused: the stored date is ahead")
            << TestReply::json(q("{'user_info':{'auth':0}}")) << std::optional<QDateTime>(later)
            << QString::fromUtf8(failure_text::kAccountExpired) << QString::fromUtf8(HomeScreen::kAccountEnded)
            << std::optional<QDateTime>(later);
        QTest::newRow("disabled") << TestReply::json(q("{'user_info':{'auth':1,'status':'Banned'}}"))
                                  << std::optional<QDateTime>(later) << QString::fromUtf8(failure_text::kAccountDisabled)
                                  << QString::fromUtf8(HomeScreen::kAccountEnded) << std::optional<QDateTime>(later);
        QTest::newRow("renewed") << authOk() << std::optional<QDateTime>(later) << QString()
                                 << QStringLiteral("Expires: ") + renewed.date().toString(Qt::ISODate)
                                 << std::optional<QDateTime>(renewed);
        // A server error says nothing about the account, so the footer and the stored expiry stay
        // as they were and no message appears.
        QTest::newRow("provider in trouble") << TestReply::text(503, "busy") << std::optional<QDateTime>(later)
                                             << QString() << QStringLiteral("Expires: 2025-06-01")
                                             << std::optional<QDateTime>(later);
    }

    void accountCheckAtStart()
    {
        QFETCH(TestReply, auth);
        QFETCH(std::optional<QDateTime>, storedExpiry);
        QFETCH(QString, message);
        QFETCH(QString, expiryText);
        QFETCH(std::optional<QDateTime>, kept);
        ShellFixture f;
        f.portal(QStringLiteral("p1"), auth);
        IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        profile.expiresAt = storedExpiry;
        QVERIFY(run(f.temp.store->save(profile)).ok());
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow)).ok());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // The account check is the request without an action. Comparing the whole list also proves
        // that it was sent once and that no section was downloaded along with it.
        QTRY_COMPARE_WITH_TIMEOUT(f.actionsOf(QStringLiteral("p1")), QStringList{QString()}, ShellFixture::kWaitMs);
        if (message.isEmpty()) {
            QTRY_COMPARE(home->expiryText(), expiryText);
            // That no message comes can only be shown by giving it time to come. When the provider
            // is in trouble the footer reads the same before and after the check, so the
            // comparison above does not wait for anything.
            QTest::qWait(50);
            QVERIFY(messages.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, ShellFixture::kWaitMs);
            QCOMPARE(messages.first().first().toString(), message);
        }
        QCOMPARE(home->expiryText(), expiryText);
        // Polled, because the profile may be written after the footer has already changed.
        QTRY_COMPARE((*run(f.temp.store->read()).value)->expiresAt, kept);
        // The cached section still opens.
        QVERIFY(!HomeScreenPrivate::_sectionLocked(*home, MediaKind::movie));
        // The page is expected at once, without polling: an unlocked section opens from the items
        // at hand.
        home->open(int(MediaKind::movie));
        QCOMPARE(f.navigator.depth(), 2);
    }

    void settingsSheetSignsOut()
    {
        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(store.save(profile)).ok());
        QVERIFY(run(store.saveCatalogSection(MediaKind::movie, {item("m", MediaKind::movie)})).ok());
        // Markers for every section, and a placeholder for the full-refresh key below, are planted
        // so that their absence after the sign-out means they were deleted and not that they never
        // existed.
        for (MediaKind kind : kSectionKinds)
            QVERIFY(run(store.saveSectionRefresh(kind, f.clockNow)).ok());
        QVERIFY(run(f.temp.kv->write(QString::fromUtf8(SecureProfileStore::kLastFullRefreshKey), QStringLiteral("x"))).ok());

        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        home->open(int(MediaKind::movie));
        QCOMPARE(f.navigator.depth(), 2); // a section page above home

        // Dismissing the sheet does nothing.
        home->showSettings();
        QVERIFY(f.navigator.sheetOpen());
        f.navigator.dismissSheet();
        // Gives the answer of the dismissed sheet the chance to be handled; only then does a
        // screen that is still shown mean anything.
        QCoreApplication::processEvents();
        QVERIFY(home->isShown());

        home->showSettings();
        const QVariantMap entry = f.navigator.sheetEntries().value(0).toMap();
        QCOMPARE(entry.value(QStringLiteral("title")).toString(), QStringLiteral("Logout"));
        QCOMPARE(entry.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Return to sign in"));
        // Asked once: staying signed in comes first, and dismissing the question stays too.
        const auto askAgain = [&] {
            // Takes the path from a closed sheet to the question: entry 0 of the settings is
            // "Logout", and it leads to a second sheet with two entries. Waiting for the size as
            // well as for an open sheet avoids mistaking the settings sheet for the question.
            QVERIFY(!f.navigator.sheetOpen());
            home->showSettings();
            f.navigator.chooseSheetEntry(0);
            QTRY_VERIFY(f.navigator.sheetOpen());
            QTRY_COMPARE(f.navigator.sheetEntries().size(), 2);
        };
        f.navigator.chooseSheetEntry(0);
        QTRY_VERIFY(f.navigator.sheetOpen());
        QTRY_COMPARE(f.navigator.sheetEntries().size(), 2);
        QCOMPARE(f.navigator.sheetEntries().value(0).toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Stay signed in"));
        f.navigator.chooseSheetEntry(0);
        // Time for a sign-out that must not happen. The stored account is checked beside the
        // screen, since it could be deleted while home is still in view.
        QTest::qWait(50);
        QVERIFY(home->isShown());
        QVERIFY(run(store.read()).value->has_value());
        askAgain();
        f.navigator.dismissSheet();
        QTest::qWait(50);
        QVERIFY(home->isShown());
        QVERIFY(run(store.read()).value->has_value());
        askAgain();
        QCOMPARE(f.navigator.sheetEntries().value(1).toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Sign out now"));
        f.navigator.chooseSheetEntry(1);
        QTRY_VERIFY_WITH_TIMEOUT(f.topAs<LoginScreen>(), ShellFixture::kWaitMs);
        QCOMPARE(f.navigator.depth(), 1); // back cannot return to home
        QVERIFY(!f.navigator.sheetOpen());

        QVERIFY(!run(store.read()).value->has_value());
        for (MediaKind kind : kSectionKinds)
            QVERIFY(!run(store.readSectionRefresh(kind)).value->has_value());
        QVERIFY(!run(f.temp.kv->read(QString::fromUtf8(SecureProfileStore::kLastFullRefreshKey))).value->has_value());
        // The catalog goes with the account (its addresses hold the credentials); the next
        // sign-in would have emptied it all the same.
        QVERIFY(run(store.readCatalog()).value->isEmpty());
        // Looks at the folder itself: an empty catalog from the store would not prove that the
        // files are gone.
        QVERIFY(QDir(f.temp.supportDir).entryList({QStringLiteral("tiravond_catalog_*")}).isEmpty());
    }

    // The second settings entry chooses the account's User-Agent: kept in the store and in the
    // account the home screen hands to the pages it opens; a custom text that cannot be sent
    // and a cancelled prompt change nothing.
    void settingsSheetChoosesTheUserAgent()
    {
        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(store.save(profile)).ok());
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        // Walks through both sheets: entry 1 of the settings opens the list of three, where 0 is
        // the standard, 1 the browser's and 2 a custom text. The last one opens a prompt, which
        // the caller has to answer or cancel before choosing again.
        const auto choose = [&](int entry) {
            home->showSettings();
            QTRY_VERIFY(f.navigator.sheetOpen());
            f.navigator.chooseSheetEntry(1);
            QTRY_VERIFY(f.navigator.sheetOpen());
            QCOMPARE(f.navigator.sheetEntries().size(), 3);
            f.navigator.chooseSheetEntry(entry);
        };
        // Reads the store each time, so the checks see what was kept and not what the screen
        // remembers.
        const auto stored = [&] { return *run(store.readUserAgent(profile)).value; };

        home->showSettings();
        QCOMPARE(f.navigator.sheetEntries().value(1).toMap().value(QStringLiteral("subtitle")).toString(),
                 QStringLiteral("Standard"));
        f.navigator.dismissSheet();
        QTRY_VERIFY(home->isShown());
        QCoreApplication::processEvents(); // the dismissed sheet's answer arrives before the next sheet

        choose(1);
        QTRY_COMPARE(stored().choice, UserAgentSetting::Choice::browser);
        QTRY_COMPARE(home->profile().userAgent.choice, UserAgentSetting::Choice::browser);

        choose(2);
        QTRY_VERIFY(f.navigator.promptOpen());
        // Drops earlier messages, so the count of one below belongs to the refused text.
        messages.clear();
        // The line break would end the header and begin another one. The text is refused with a
        // message about using one line, and the browser choice made before stays stored.
        f.navigator.answerPrompt(QStringLiteral("A/1\r\nX-Admin: yes"));
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages.constLast().first().toString().contains(QStringLiteral("one line")));
        QCOMPARE(stored().choice, UserAgentSetting::Choice::browser);

        choose(2);
        QTRY_VERIFY(f.navigator.promptOpen());
        f.navigator.cancelPrompt();
        QCoreApplication::processEvents();
        QCOMPARE(stored().choice, UserAgentSetting::Choice::browser);

        choose(2);
        QTRY_VERIFY(f.navigator.promptOpen());
        // Blanks around the text are trimmed before it is stored: " MyBox/2.1 " becomes
        // "MyBox/2.1".
        f.navigator.answerPrompt(QStringLiteral(" MyBox/2.1 "));
        const UserAgentSetting custom{UserAgentSetting::Choice::custom, QStringLiteral("MyBox/2.1")};
        QTRY_COMPARE(stored(), custom);
        QCOMPARE(home->profile().userAgent, custom);
        // The account read back as a whole carries the choice too, so the next start has it
        // without asking separately.
        QCOMPARE((*run(store.read()).value)->userAgent, custom);

        choose(0);
        // Going back to the standard equals a default-constructed setting, so the custom text is
        // gone from it as well.
        QTRY_COMPARE(stored(), UserAgentSetting{});
    }

    // The start section chosen in the settings opens over home once the settings are read; the
    // clock follows the chosen format.
    void startSectionAndClockFollowTheSettings()
    {
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        // The fresh marker unlocks the movie section, so the start section can open from the
        // cached item without a download.
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::movie, f.clockNow)).ok());
        {
            // These settings live only inside the block. Home builds its own afterwards, so what
            // it follows must have come through the store.
            AccountSettings settings(f.temp.store.get(), profile);
            CustomerPreferences preferences;
            preferences.startSection = QStringLiteral("movie");
            preferences.clock12Hour = false;
            QVERIFY(run(settings.setPreferences(preferences)).ok());
        }
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->settings()->loaded());
        QTRY_COMPARE(f.navigator.depth(), 2); // the movie section above home
        QCOMPARE(AccountSettings::current(), home->settings());
        QVERIFY(home->timeText().contains(QLatin1Char(':')));
        // A capital M could only come from AM or PM, as the label "Time:" has a small one.
        QVERIFY(!home->timeText().contains(QStringLiteral("M")));
    }

    // "Hidden" in the settings lists what the customer hid in every section; choosing an entry
    // shows it again.
    void hiddenListShowsEntriesAgain()
    {
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        auto *home = new HomeScreen(f.services, {item("m", MediaKind::movie)}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        CustomerLineup *lineup = home->lineup();
        // The lineup loads on its own, independently of the reload state, so it needs its own wait
        // before anything is hidden.
        QTRY_VERIFY(lineup->loaded());
        // Finds the entry by its title, so the order of the settings can change without breaking
        // the test. The loop runs over a copy of the entries, which stays intact when choosing one
        // replaces the open sheet.
        auto chooseHidden = [&] {
            home->showSettings();
            const QVariantList entries = f.navigator.sheetEntries();
            for (int i = 0; i < entries.size(); ++i) {
                if (entries.at(i).toMap().value(QStringLiteral("title")).toString() == QStringLiteral("Hidden"))
                    f.navigator.chooseSheetEntry(i);
            }
        };
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        chooseHidden();
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Nothing is hidden"));

        QVERIFY(run(lineup->hideCategory(MediaKind::movie, QStringLiteral("Kids"))).ok());
        IptvItem channel = item("7", MediaKind::live);
        channel.name = QStringLiteral("Late Show");
        QVERIFY(run(lineup->hideItem(MediaKind::live, channel)).ok());
        chooseHidden();
        // The channel stands first although the category was hidden before it, so the list does
        // not follow the order of hiding.
        QTRY_COMPARE(f.navigator.sheetEntries().value(0).toMap().value(QStringLiteral("title")).toString(),
                     QStringLiteral("Late Show"));
        QCOMPARE(f.navigator.sheetEntries().size(), 2);
        QCOMPARE(f.navigator.sheetEntries().at(1).toMap().value(QStringLiteral("title")).toString(),
                 QStringLiteral("Kids"));
        f.navigator.chooseSheetEntry(1);
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Shown again: Kids"));
        QVERIFY(lineup->section(MediaKind::movie).hiddenCategories.isEmpty());
        // Only the chosen entry came back; the hidden channel is untouched.
        QCOMPARE(lineup->section(MediaKind::live).hiddenItems.size(), 1);
        // Stored: the next start reads the same.
        CustomerLineup again(f.temp.store.get(), profile);
        // A second lineup on the same store stands in for the next start: it knows only what was
        // written.
        QVERIFY(run(again.load()).ok());
        QCOMPARE(again.section(MediaKind::live).hiddenItems.size(), 1);
        QVERIFY(again.section(MediaKind::movie).empty());
    }

    // Sign-out leaves nothing on the device that holds the account's user name or password in a
    // form the per-user key opens: neither the store's values (nor what is left of deleted ones
    // in the database file), nor the sealed catalog and guide files, nor any plain file of the
    // data, cache and documents folders. The personal lists stay, and play again with the
    // account once it signs in.
    void signOutLeavesNoCredentialsOnTheDevice()
    {
        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        // Texts that occur nowhere else, with characters that each encoding writes differently.
        IptvProfile profile{f.portalUrl(QStringLiteral("p1")), QStringLiteral("viewer.Ana+K"),
                            QStringLiteral("Pw/9 Zq&x")};
        const QByteArray movieBody = QByteArray(3000, 'm');
        f.portal(QStringLiteral("p1"), authOk(), [] {
            QHash<QString, TestReply> replies = sectionReplies(MediaKind::live, 3);
            replies.insert(sectionReplies(MediaKind::movie, 3));
            return replies;
        }());
        // Spelled as the client will request it, with both secrets encoded. The slash inside the
        // password must not act as a separator, or the route would never match.
        const QString moviePath = QStringLiteral("/p1/movie/") + uriComponent(profile.username) + QLatin1Char('/')
            + uriComponent(profile.password) + QStringLiteral("/2.mp4");
        f.server.route(moviePath, TestReply{200, {}, movieBody});
        QVERIFY(run(store.save(profile)).ok());

        auto *home = new HomeScreen(f.services, {}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());
        // Awaited one after the other, so both sections are in the stored catalog before it is
        // read below. The value tells that the refresh succeeded.
        QVERIFY(*run(HomeScreenPrivate::_refresh(*home, MediaKind::live)).value);
        QVERIFY(*run(HomeScreenPrivate::_refresh(*home, MediaKind::movie)).value);
        const auto catalog = run(store.readCatalog());
        QVERIFY(catalog.ok());
        IptvItem channel, movie;
        for (const IptvItem &entry : *catalog.value) {
            if (entry.kind == MediaKind::live && entry.id == QLatin1String("1"))
                channel = entry;
            if (entry.kind == MediaKind::movie && entry.id == QLatin1String("2"))
                movie = entry;
        }
        // Makes sure the catalog really holds the password before the sign-out; otherwise a clean
        // scan later would prove nothing. The path below is compared fully encoded, since decoding
        // would turn %2F back into a slash.
        QVERIFY(channel.streamUrl && channel.streamUrl->contains(uriComponent(profile.password)));
        QCOMPARE(QUrl(*movie.streamUrl).path(QUrl::FullyEncoded), moviePath);
        // Toggling reports the new state, true for an entry just added. The channel goes first and
        // the movie second, which fixes the order expected at the end.
        QVERIFY(*run(store.toggleFavorite(channel)).value);
        QVERIFY(*run(store.toggleFavorite(movie)).value);
        // Five minutes into a film of ninety: enough to be listed as recently watched, which the
        // end of the test relies on.
        QVERIFY(run(store.savePlaybackProgress(movie, Millis(300'000), Millis(5'400'000))).ok());
        const auto offline = run(_downloadForOffline(movie, [](double) {}, [] { return true; }, store, {}));
        QVERIFY2(offline.ok(), qPrintable(describe(offline.error)));
        // A record kept the way earlier versions stored it: the address whole.
        QVERIFY(run(f.temp.kv->write(QString::fromLatin1(SecureProfileStore::kDownloadsKey),
                                     QString::fromUtf8(item_record::encodeList({*offline.value, movie}))))
                    .ok());
        // Taken before the sign-out, while the credentials are still stored. These exact sealed
        // bytes are looked for afterwards in the raw database file.
        const QList<QByteArray> sealedBefore = sealedValues(f.temp.kv->databasePath());

        QVERIFY(run(HomeScreenPrivate::_logout(*home)).ok());
        QTRY_VERIFY_WITH_TIMEOUT(f.topAs<LoginScreen>(), ShellFixture::kWaitMs);

        QStringList forms;
        for (const QString &secret : {profile.username, profile.password})
            forms << secret << uriComponent(secret) << queryComponent(secret)
                  << QString::fromUtf8(QUrl::toPercentEncoding(secret));
        const SecretKey storeKey = *run(f.temp.protection->storeKey()).value;
        const SecretKey fileKey = *run(f.temp.protection->fileKey()).value;
        QStringList found;
        const QStringList roots{f.temp.supportDir, f.temp.documentsDir,
                                QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
        int opened = 0;
        for (const QString &root : roots) {
            // Hidden and system files are included, because leftovers such as temporary files are
            // often of that kind and a default listing skips them.
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray raw = file.readAll();
                // The raw bytes are always searched. Sealed content is added in its opened form,
                // since a secret inside it would not be visible in the raw file.
                QList<QByteArray> readable{raw};
                if (path == f.temp.kv->databasePath()) {
                    for (const QByteArray &value : sealedValues(path)) {
                        readable << unsealValue(value, storeKey);
                        ++opened;
                    }
                    // A deleted or replaced value must not linger in the file's free pages.
                    for (const QByteArray &old : sealedBefore) {
                        // A value that a row still holds is fine, and its content is checked
                        // above. One that no row holds any more but whose bytes are still in the
                        // file is a remnant that the key could open.
                        if (raw.contains(old) && !sealedValues(path).contains(old))
                            found << path + QStringLiteral(": an earlier value");
                    }
                } else if (raw.startsWith(QByteArray(catalog_file::kMagic, 8))
                           || raw.startsWith(QByteArray(catalog_file::kImageMagic, 8))) {
                    readable << unsealFile(raw, fileKey);
                    ++opened;
                }
                for (const QByteArray &bytes : readable) {
                    for (const QString &form : forms) {
                        if (bytes.contains(form.toUtf8()))
                            found << path + QStringLiteral(": ") + form;
                    }
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY(opened > 0); // the lists were there to be scanned

        // The lists survive, and their entries play with the account once it is back.
        QCOMPARE(run(store.readFavorites()).value->size(), 2);
        QCOMPARE(run(store.readRecentlyWatched()).value->size(), 1);
        QCOMPARE(run(store.readDownloads()).value->size(), 2);
        // The saved lists have no credentials in them, so the account must be stored again before
        // they are read: the addresses are completed from it and should equal those from before
        // the sign-out.
        QVERIFY(run(store.save(profile)).ok());
        const QList<IptvItem> favourites = *run(store.readFavorites()).value;
        // The latest favourite comes first, so the movie precedes the channel.
        QCOMPARE(favourites.at(0).streamUrl, movie.streamUrl);
        QCOMPARE(favourites.at(1).streamUrl, channel.streamUrl);
        QCOMPARE(run(store.readRecentlyWatched()).value->at(0).streamUrl, movie.streamUrl);
        const QList<IptvItem> downloads = *run(store.readDownloads()).value;
        // The finished download points to its local file, which does not depend on the account,
        // while the record beside it gets the provider's address back.
        QCOMPARE(downloads.at(0).streamUrl, offline.value->streamUrl);
        QCOMPARE(downloads.at(1).streamUrl, movie.streamUrl);
    }

    void signOutPausesRunningDownloads_data()
    {
        QTest::addColumn<int>("chunkPauseMs");
        QTest::addColumn<bool>("stalls");
        // The body goes on arriving after the sign-out, or nothing arrives for longer than
        // the sign-out waits for the run to end.
        QTest::newRow("still arriving") << 25 << false;
        // The pause of 1500 ms is longer than the 600 ms the sign-out waits, but shorter than the
        // 5000 ms allowed between chunks. The transfer is therefore still waiting when the
        // sign-out gives up on it and does not fail by itself.
        QTest::newRow("stalled") << 1500 << true;
    }

    void signOutPausesRunningDownloads()
    {
        QFETCH(int, chunkPauseMs);
        QFETCH(bool, stalls);
        ShellFixture f;
        SecureProfileStore &store = *f.temp.store;
        const IptvProfile profile{f.portalUrl(QStringLiteral("p1")), QStringLiteral("viewer.Ana+K"),
                                  QStringLiteral("Pw/9 Zq&x")};
        f.portal(QStringLiteral("p1"), authOk());
        const QString account = uriComponent(profile.username) + QLatin1Char('/') + uriComponent(profile.password);
        const QString moviePath = QStringLiteral("/p1/movie/") + account + QStringLiteral("/2.mp4");
        // Forty chunks of 500 bytes, 20000 in all. At 25 ms each the body takes about a second, so
        // it is still arriving when the sign-out begins.
        const QByteArray movieBody = QByteArray(40 * 500, 'm');
        TestReply paced{200, {}, movieBody};
        paced.chunkSize = 500;
        paced.chunkPauseMs = chunkPauseMs;
        f.server.route(moviePath, paced);
        IptvItem movie;
        movie.id = QStringLiteral("2");
        movie.name = QStringLiteral("Film");
        movie.kind = MediaKind::movie;
        movie.streamUrl = f.server.baseUrl() + moviePath;
        // A provider's subtitle address holds the account too.
        movie.subtitles = {SubtitleTrack{QStringLiteral("English"),
                                         f.server.baseUrl() + QStringLiteral("/p1/movie/") + account
                                             + QStringLiteral("/2.srt")}};

        DownloadManagerSettings settings;
        settings.transfer.chunkGapLimit = Millis(5000);
        settings.signOutWait = Millis(600);
        // The services get only a plain pointer to this manager, so it has to outlive whatever
        // uses it through them.
        DownloadManager downloads(store, settings);
        auto browse = std::make_shared<BrowseServices>();
        browse->downloads = &downloads;
        f.services->browse = browse;
        QVERIFY(run(store.save(profile)).ok());
        auto *home = new HomeScreen(f.services, {}, profile);
        f.navigator.clearAndShow(home);
        QTRY_VERIFY(home->reloadStateLoaded());

        // Not waited for, as the sign-out has to find the download running. The next step waits
        // for some progress, so there are bytes on disk to resume from later.
        [[maybe_unused]] auto started = downloads.start(movie);
        QTRY_VERIFY_WITH_TIMEOUT(downloads.taskFor(movie) && downloads.taskFor(movie)->progress > 0,
                                 ShellFixture::kWaitMs);
        QElapsedTimer signingOut;
        signingOut.start();
        QVERIFY(run(HomeScreenPrivate::_logout(*home)).ok());
        QVERIFY(f.topAs<LoginScreen>());
        // A stalled transfer does not hold the sign-out up beyond its wait.
        QVERIFY2(signingOut.elapsed() < 600 + 400, qPrintable(QString::number(signingOut.elapsed())));
        // The run may end only after the sign-out has returned: a stalled transfer notices the
        // pause late, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(!downloads.tasks().at(0).running, 3 * ShellFixture::kWaitMs);
        // Long enough for a body still arriving to have ended and been recorded.
        QTest::qWait(stalls ? 200 : 40 * chunkPauseMs);

        const QStringList found = storedCredentials(f.temp, profile);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // An interrupted download leaves no record, but its task stays in the manager, paused, and
        // can be taken up again.
        QVERIFY(run(store.readDownloads()).value->isEmpty());
        QVERIFY(downloads.tasks().at(0).paused);
        QVERIFY2(downloads.tasks().at(0).status.startsWith(QLatin1String(DownloadManager::kStatusPaused)),
                 qPrintable(downloads.tasks().at(0).status));

        // Signed in again, the download resumes where it stopped and is recorded as usual.
        QVERIFY(run(store.save(profile)).ok());
        // The same body without pauses, so the resumed download finishes quickly.
        f.server.route(moviePath, TestReply{200, {}, movieBody});
        downloads.pauseOrResume(movie);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.tasks().at(0).status, QString::fromLatin1(DownloadManager::kStatusSaved),
                                  ShellFixture::kWaitMs);
        const QList<RecordedRequest> requests = f.server.requestsFor(moviePath);
        QVERIFY(requests.size() >= 2);
        QVERIFY(requests.last().header("Range").startsWith("bytes="));
        // A range from byte 0 would be a fresh start. Resuming asks for what is missing, for
        // example "bytes=2000-" when four chunks of 500 were kept.
        QVERIFY(requests.last().header("Range") != "bytes=0-");
        const QList<IptvItem> recorded = *run(store.readDownloads()).value;
        QCOMPARE(recorded.size(), 1);
        // The record has its own id, made of a prefix, the kind and the provider's id, so it does
        // not collide with the movie in the catalog.
        QCOMPARE(recorded.at(0).id, QStringLiteral("offline-movie-2"));
        QFile file(QUrl(*recorded.at(0).streamUrl).toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every byte is the same letter, so it is the length that tells: a piece lost or fetched
        // twice at the point of resuming would make the file shorter or longer than 20000 bytes.
        QCOMPARE(file.readAll(), movieBody);
    }

    void signOutStopsWhenTheAccountCannotBeDeleted()
    {
        ShellFixture f;
        const IptvProfile profile = f.profileFor(QStringLiteral("p1"));
        QVERIFY(run(f.temp.store->save(profile)).ok());
        QVERIFY(run(f.temp.store->saveSectionRefresh(MediaKind::live, f.clockNow)).ok());
        auto *home = new HomeScreen(f.services, {}, profile);
        f.navigator.clearAndShow(home);
        QSignalSpy messages(&f.navigator, &Navigator::messageShown);
        // Makes the next delete in the store fail, once. The sign-out begins with deleting the
        // account, so that is the step it hits.
        f.temp.kv->failOperations(KeyValueStore::Operation::Delete, 1);
        // The failure does not surface as an error of the call. What tells is the state
        // afterwards: home is still on top, no message was shown, and the section's marker is
        // still stored, so nothing after the failed step was carried out.
        QVERIFY(run(HomeScreenPrivate::_logout(*home)).ok());
        QCOMPARE(f.navigator.top(), home);
        QVERIFY(messages.isEmpty());
        QVERIFY(run(f.temp.store->readSectionRefresh(MediaKind::live)).value->has_value());
    }
};

// Runs on a core application without a display. Screens and navigator are plain objects here, and
// timers and network replies need only the event loop.
QTEST_GUILESS_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
