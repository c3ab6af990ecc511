/*
 * Checks how a stored stream address becomes the ordered list of addresses to try, and which
 * addresses may be handed to the player at all. _candidates varies the ending of one address, and
 * _itemCandidates adds the addresses built from the account and the item's id. playableAddress and
 * subtitleAddress then accept or refuse a single address. Only the offline directory test touches
 * the disk.
 */
#include "core/platform/app_dirs.h"
#include "player/playback_address_p.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace tiravond;

class TestPlaybackAddress : public QObject {
    Q_OBJECT

private slots:
    // The address as given comes first, then the stem with .m3u8, /index.m3u8, .ts and nothing
    // added, leaving out repeats. 55.mkv gives all five; 7.ts gives four because its .ts form is
    // already first.
    void candidates_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("expected");
        const QString b = QStringLiteral("http://h:8080/live/u/p/");
        QTest::newRow("ts gives four") << b + "7.ts" << QStringList{b + "7.ts", b + "7.m3u8", b + "7/index.m3u8", b + "7"};
        QTest::newRow("mkv gives five")
            << b + "55.mkv" << QStringList{b + "55.mkv", b + "55.m3u8", b + "55/index.m3u8", b + "55.ts", b + "55"};
        QTest::newRow("m3u8 gives four")
            << b + "9.m3u8" << QStringList{b + "9.m3u8", b + "9/index.m3u8", b + "9.ts", b + "9"};
        // Endings are matched by case, so the stem is the whole address. The form with nothing
        // added then repeats the first entry and drops out.
        QTest::newRow("upper-case TS is not shortened")
            << b + "7.TS"
            << QStringList{b + "7.TS", b + "7.TS.m3u8", b + "7.TS/index.m3u8", b + "7.TS.ts"};
        QTest::newRow("query after the extension is not shortened")
            << b + "7.ts?token=1"
            << QStringList{b + "7.ts?token=1", b + "7.ts?token=1.m3u8", b + "7.ts?token=1/index.m3u8",
                           b + "7.ts?token=1.ts"};
        QTest::newRow("no extension") << b + "7" << QStringList{b + "7", b + "7.m3u8", b + "7/index.m3u8", b + "7.ts"};
        // A local file has no other forms to try.
        QTest::newRow("file address alone")
            << QStringLiteral("file:///home/u/tiravond_offline/a.mp4")
            << QStringList{QStringLiteral("file:///home/u/tiravond_offline/a.mp4")};
        QTest::newRow("empty") << QString() << QStringList{};
    }

    void candidates()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, expected);
        QCOMPARE(_candidates(url.isNull() ? std::nullopt : std::optional<QString>(url)), expected);
    }

    void absentAddressHasNoCandidates() { QVERIFY(_candidates(std::nullopt).isEmpty()); }

    void networkAddresses_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("http") << "http://h/live/7.ts" << "http://h/live/7.ts";
        // The escaped slash must stay %2F, since decoding it would change the token.
        QTest::newRow("https keeps the token") << "https://h/7.ts?token=a%2Fb" << "https://h/7.ts?token=a%2Fb";
        // The scheme is matched without regard to case and comes back in lower case.
        QTest::newRow("upper-case scheme") << "HTTP://h/7.ts" << "http://h/7.ts";
        // This row and the next three use mpv's own protocols, which can reach files, inline data
        // or helper programs instead of a plain web stream.
        QTest::newRow("mpv protocol") << "av://lavfi:testsrc" << "";
        QTest::newRow("edl") << "edl://a.ts,0,10" << "";
        QTest::newRow("memory") << "memory://#EXTM3U" << "";
        QTest::newRow("ytdl") << "ytdl://x" << "";
        QTest::newRow("plain path") << "/etc/passwd" << "";
        QTest::newRow("rtmp") << "rtmp://h/live" << "";
        QTest::newRow("no host") << "http:///x" << "";
        QTest::newRow("garbage") << "not a url" << "";
    }

    void networkAddresses()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, expected);
        // A refusal is an empty optional, which value_or turns into the empty string used in the
        // table.
        QCOMPARE(playableAddress(candidate).value_or(QString()), expected);
        QCOMPARE(subtitleAddress(candidate).value_or(QString()), expected);
    }

    void fileAddressesOnlyInsideTheOfflineDirectory()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Moves the application's directories under the temporary root, so the test leaves the
        // user's own files alone.
        AppDirs::setOverrideForTests(root.filePath("support"), root.filePath("docs"));
        QVERIFY(QDir().mkpath(AppDirs::offlineDir()));
        const QString inside = AppDirs::offlineDir() + "/movie-1 x.mp4";
        QFile file(inside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // The accepted result is a plain path, with the space intact, and not a file address.
        QCOMPARE(playableAddress(QUrl::fromLocalFile(inside).toString()), std::optional<QString>(inside));
        QVERIFY(!playableAddress(QUrl::fromLocalFile(root.filePath("docs/other.mp4")).toString()));
        // The text begins with the offline directory, but the two steps up lead out of it, so
        // comparing prefixes alone would let it through.
        QVERIFY(!playableAddress(QUrl::fromLocalFile(AppDirs::offlineDir() + "/../../escape.mp4").toString()));
        QVERIFY(!playableAddress(QStringLiteral("file://otherhost/share/a.mp4")));
        // Subtitles are never taken from local files.
        QVERIFY(!subtitleAddress(QUrl::fromLocalFile(inside).toString()));
        // The override holds for the whole process and is cleared for the tests that follow.
        AppDirs::setOverrideForTests({}, {});
    }

    // A provider's own address that fails is followed by the pattern's; the account's allowed
    // format comes first.
    void candidatesOfAnAccount_data()
    {
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the pattern's own address")
            << "http://portal/live/u/p/7.ts" << QStringList{}
            << QStringList{"http://portal/live/u/p/7.ts", "http://portal/live/u/p/7.m3u8",
                           "http://portal/live/u/p/7/index.m3u8", "http://portal/live/u/p/7"};
        // Only the host differs from the pattern, so no portal addresses are added.
        QTest::newRow("the same path on another of the provider's servers")
            << "http://edge/live/u/p/7.ts" << QStringList{}
            << QStringList{"http://edge/live/u/p/7.ts", "http://edge/live/u/p/7.m3u8",
                           "http://edge/live/u/p/7/index.m3u8", "http://edge/live/u/p/7"};
        // The provider's address and the pattern's first one lead, so a dead source costs one
        // failed try. The other forms of the source follow, then the rest of the pattern.
        QTest::newRow("a direct source, then the pattern")
            << "http://cdn/x/ch7.m3u8" << QStringList{}
            << QStringList{"http://cdn/x/ch7.m3u8", "http://portal/live/u/p/7.m3u8", "http://cdn/x/ch7/index.m3u8",
                           "http://cdn/x/ch7.ts", "http://cdn/x/ch7", "http://portal/live/u/p/7/index.m3u8",
                           "http://portal/live/u/p/7.ts", "http://portal/live/u/p/7"};
        // Formats sort the list without removing anything: allowed endings first, then the address
        // without an ending, then the others. The next row shows the same with m3u8, where .ts
        // moves to the end.
        QTest::newRow("only ts allowed")
            << "http://portal/live/u/p/7.ts" << QStringList{"ts"}
            << QStringList{"http://portal/live/u/p/7.ts", "http://portal/live/u/p/7",
                           "http://portal/live/u/p/7.m3u8", "http://portal/live/u/p/7/index.m3u8"};
        QTest::newRow("only m3u8 allowed")
            << "http://portal/live/u/p/7.ts" << QStringList{"m3u8"}
            << QStringList{"http://portal/live/u/p/7.m3u8", "http://portal/live/u/p/7/index.m3u8",
                           "http://portal/live/u/p/7", "http://portal/live/u/p/7.ts"};
        QTest::newRow("an address not for the engine gets no fall-back")
            << "rtmp://cdn/x/7" << QStringList{} << QStringList{"rtmp://cdn/x/7", "rtmp://cdn/x/7.m3u8",
                                                                "rtmp://cdn/x/7/index.m3u8", "rtmp://cdn/x/7.ts"};
    }

    void candidatesOfAnAccount()
    {
        QFETCH(QString, streamUrl);
        QFETCH(QStringList, formats);
        QFETCH(QStringList, expected);
        IptvItem item;
        item.id = QStringLiteral("7");
        item.streamUrl = streamUrl;
        // The portal address ends in a slash, and the expected results show that it is not doubled
        // before live.
        QCOMPARE(_itemCandidates(item, IptvProfile{"http://portal/", "u", "p"}, formats), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackAddress)
#include "tst_playback_address.moc"
