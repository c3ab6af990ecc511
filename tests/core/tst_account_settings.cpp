// The account's preferences and the tracks remembered per title: stored per account, read back,
// damaged values read as the defaults, and the memory bounded.
#include "core/account_settings.h"

#include "support/temp_store.h"
#include "support/test_util.h"

#include <QtTest>

using namespace tiravond;
using namespace tiravond::test;

namespace {
// Kind and id are all the track memory needs, since its keys are built from them, such as
// "movie:10".
IptvItem movie(const QString &id)
{
    IptvItem item;
    item.kind = MediaKind::movie;
    item.id = id;
    return item;
}
} // namespace

class TestAccountSettings : public QObject {
    Q_OBJECT
private slots:
    void storedPerAccount()
    {
        TempStore temp;
        const IptvProfile anna{"http://p.test/", "anna", "secret"};
        CustomerPreferences chosen;
        chosen.audioLanguage = QStringLiteral("ur");
        chosen.subtitleLanguage = kSubtitlesOff;
        chosen.subtitleSize = 150;
        chosen.subtitleBackground = false;
        chosen.startSection = QStringLiteral("movie");
        chosen.clock12Hour = false;
        chosen.guideOffsetMinutes = -90;
        {
            // The inner scope destroys this object before the next one is created, so what "again"
            // reads can only have come from the store.
            AccountSettings settings(temp.store.get(), anna);
            QVERIFY(run(settings.load()).ok());
            QCOMPARE(settings.preferences(), CustomerPreferences{});
            QVERIFY(run(settings.setPreferences(chosen)).ok());
            // The flag picks the slot: true stores a subtitle choice, false an audio choice. The
            // second call adds to the same title and leaves the first choice in place, which the
            // checks on tracks below rely on.
            QVERIFY(run(settings.rememberTrack(movie("7"), true, TrackChoice{false, "ara", "Arabic", {}})).ok());
            QVERIFY(run(settings.rememberTrack(movie("7"), false, TrackChoice{true, {}, {}, {}})).ok());
        }
        AccountSettings again(temp.store.get(), anna);
        QVERIFY(run(again.load()).ok());
        QCOMPARE(again.preferences(), chosen);
        const std::optional<TitleTracks> tracks = again.tracksFor(movie("7"));
        QVERIFY(tracks);
        QCOMPARE(tracks->subtitle->language, QStringLiteral("ara"));
        QVERIFY(tracks->audio->off);
        QVERIFY(!again.tracksFor(movie("8")));

        // Same server and password, so the user name alone must separate the two accounts.
        AccountSettings other(temp.store.get(), IptvProfile{"http://p.test/", "omar", "secret"});
        QVERIFY(run(other.load()).ok());
        QCOMPARE(other.preferences(), CustomerPreferences{});
        // The storage key must not show the user name in plain text.
        QVERIFY(!AccountSettings::preferencesKey(anna).contains(QStringLiteral("anna")));

        // Remembering off: nothing is offered or kept.
        chosen.rememberTracks = false;
        QVERIFY(run(again.setPreferences(chosen)).ok());
        QVERIFY(!again.tracksFor(movie("7")));
        QVERIFY(run(again.rememberTrack(movie("9"), true, TrackChoice{true, {}, {}, {}})).ok());
        // Remembering movie 9 reports success but adds no second title, so a caller need not look
        // at the preference first.
        QCOMPARE(again.titles().size(), 1);
    }

    // The most recent titles are kept; each title once, newest first.
    void memoryIsBounded()
    {
        // Without a store the memory still works for the life of the object, and saving reports
        // success.
        AccountSettings settings(nullptr, IptvProfile{});
        // Five titles too many: ids 0 to 4 are the oldest and drop out, while 10 is still held for
        // the next step.
        for (int i = 0; i < AccountSettings::kTitlesKept + 5; ++i)
            QVERIFY(run(settings.rememberTrack(movie(QString::number(i)), true, TrackChoice{true, {}, {}, {}})).ok());
        // Movie 10 is already known, so it moves to the front and the count stays at the limit.
        QVERIFY(run(settings.rememberTrack(movie("10"), false, TrackChoice{false, "en", {}, {}})).ok());
        QCOMPARE(settings.titles().size(), AccountSettings::kTitlesKept);
        QCOMPARE(settings.titles().first().key, QStringLiteral("movie:10"));
        QVERIFY(settings.titles().first().subtitle); // the earlier choice stays with it
        QVERIFY(!settings.tracksFor(movie("0")));
    }

    void damagedValuesReadAsDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{{");
        QTest::newRow("wrong types") << QByteArray(R"({"audioLanguage":7,"subtitleSize":"big","clock12Hour":"no"})");
        // Each value has the right type but breaks its field's limits: 99 is refused as a size
        // where 150 is kept, and 5000 minutes as an offset where -90 is kept.
        QTest::newRow("out of range")
            << QByteArray(R"({"subtitleSize":99,"guideOffsetMinutes":5000,"startSection":"../x","audioLanguage":"english!"})");
    }

    void damagedValuesReadAsDefaults()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(AccountSettings::preferencesFromJson(json), CustomerPreferences{});
        // The title memory meets the same damage with an empty list, not an error.
        QVERIFY(AccountSettings::titlesFromJson(json).isEmpty());
    }

    // This is not text equality. Case, outer blanks and the two or three letter form are ignored,
    // while an unknown or empty code matches nothing, not even itself, so two tracks of unknown
    // language are never paired.
    void languagesCompareByLanguage_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("two and three letters") << "en" << "eng" << true;
        QTest::newRow("case and blanks") << "UR" << " urd " << true;
        QTest::newRow("different") << "hi" << "ur" << false;
        QTest::newRow("unknown") << "xx" << "xx" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void languagesCompareByLanguage()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(sameLanguage(a, b), same);
    }
};

QTEST_GUILESS_MAIN(TestAccountSettings)
#include "tst_account_settings.moc"
