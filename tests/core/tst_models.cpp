/*
 * Pins down the value rules of catalog items, with no store or network involved: what a changed
 * copy keeps, when two items count as the same one, how kinds map to names and back, and how a
 * series episode becomes a playable item. QtTest runs each private slot on its own, so no state
 * passes between them. identity_data() fills a table and identity() runs once per row, so column
 * names and types must agree in both.
 */
#include "core/models.h"

#include <QtTest>

using namespace tiravond;

class TestModels : public QObject {
    Q_OBJECT
private slots:
    void copyWithSetsButNeverClears()
    {
        IptvItem item{QStringLiteral("7"), QStringLiteral("Film"), MediaKind::movie};
        item.subtitles = {SubtitleTrack{QStringLiteral("en"), QStringLiteral("http://h/en.srt")}};
        item.resumePosition = Millis(30000);
        item.resumeDuration = Millis(90000);

        const IptvItem grouped = item.copyWith(QStringLiteral("DOWNLOADS"));
        QCOMPARE(grouped.group, std::optional<QString>(QStringLiteral("DOWNLOADS")));
        QCOMPARE(grouped.resumePosition, item.resumePosition);
        QCOMPARE(grouped.subtitles, item.subtitles);
        // The list is shared, not copied.
        QVERIFY(grouped.subtitles.constData() == item.subtitles.constData());

        // nullopt means "keep", so it cannot clear a field. Here the duration goes from 90000 to
        // 100000 while the position stays at 30000.
        const IptvItem kept = item.copyWith(std::nullopt, std::nullopt, Millis(100000));
        QCOMPARE(kept.resumePosition, std::optional<Millis>(Millis(30000)));
        QCOMPARE(kept.resumeDuration, std::optional<Millis>(Millis(100000)));
        QVERIFY(!kept.group.has_value());
    }

    void identity_data()
    {
        // Kinds travel through the table as int and are cast back to MediaKind in identity().
        QTest::addColumn<int>("kindA");
        QTest::addColumn<QString>("idA");
        QTest::addColumn<QString>("nameA");
        QTest::addColumn<int>("kindB");
        QTest::addColumn<QString>("idB");
        QTest::addColumn<QString>("nameB");
        QTest::addColumn<bool>("same");
        QTest::newRow("movie and series share an id") << int(MediaKind::movie) << "1" << "A" << int(MediaKind::series) << "1" << "A" << false;
        QTest::newRow("same kind and id, other name") << int(MediaKind::live) << "9" << "A" << int(MediaKind::live) << "9" << "B" << true;
        // Kind and name agree here, so the ids 100 and 5001 alone must tell the two apart.
        QTest::newRow("episode and its series") << int(MediaKind::series) << "100" << "S" << int(MediaKind::series) << "5001" << "S" << false;
    }

    void identity()
    {
        QFETCH(int, kindA);
        QFETCH(QString, idA);
        QFETCH(QString, nameA);
        QFETCH(int, kindB);
        QFETCH(QString, idB);
        QFETCH(QString, nameB);
        QFETCH(bool, same);
        const IptvItem a{idA, nameA, MediaKind(kindA)};
        const IptvItem b{idB, nameB, MediaKind(kindB)};
        // Compared both ways round, since the result must not depend on which item is asked.
        QCOMPARE(a.sameItemAs(b), same);
        QCOMPARE(b.sameItemAs(a), same);
    }

    void kindNames()
    {
        QCOMPARE(mediaKindName(MediaKind::live), QStringLiteral("live"));
        QCOMPARE(mediaKindName(MediaKind::movie), QStringLiteral("movie"));
        QCOMPARE(mediaKindName(MediaKind::series), QStringLiteral("series"));
        QCOMPARE(mediaKindFromName(QStringLiteral("series")), MediaKind::series);
        QCOMPARE(mediaKindFromName(QStringLiteral("movie")), MediaKind::movie);
        // Matching is case-sensitive, and a name that does not match falls back to live instead of
        // failing.
        QCOMPARE(mediaKindFromName(QStringLiteral("Movie")), MediaKind::live);
        QCOMPARE(mediaKindFromName(QString()), MediaKind::live);
    }

    void episodeAsPlayableItem()
    {
        IptvItem series{QStringLiteral("100"), QStringLiteral("Show"), MediaKind::series};
        series.logoUrl = QStringLiteral("http://h/cover.jpg");
        series.group = QStringLiteral("Drama");
        series.description = QStringLiteral("plot");
        const SeriesEpisode episode{QStringLiteral("5001"), QStringLiteral("Pilot"), QStringLiteral("http://h/e.mp4"),
                                    QStringLiteral("1"), QStringLiteral("1"), {}};
        // The id and stream address come from the episode, the logo and group from the series, and
        // the name joins both.
        const IptvItem item = episodeItem(series, episode);
        QCOMPARE(item.id, QStringLiteral("5001"));
        QCOMPARE(item.name, QStringLiteral("Show \u2014 Pilot"));
        QCOMPARE(item.kind, MediaKind::series);
        QCOMPARE(item.streamUrl, std::optional<QString>(QStringLiteral("http://h/e.mp4")));
        QCOMPARE(item.logoUrl, series.logoUrl);
        QCOMPARE(item.group, series.group);
        // The series description "plot" is left behind, since it does not describe the episode.
        QVERIFY(!item.description && !item.rating && !item.resumePosition);
        QVERIFY(!item.sameItemAs(series));
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
