/*
 * Checks how a title sent by a provider is taken apart and put together again for display. One
 * table runs raw titles through splitEpisodeTitle and episodeLabel with the series name fixed as
 * "Example Show"; the other gives whole items to cardTitle and playerTitle, where the kind and
 * stream address vary as well as the name. Rows share no state and can run in any order.
 */
#include "core/episode_title.h"

#include <QtTest>

using namespace tiravond;

namespace {

IptvItem episode(const QString &name)
{
    IptvItem item;
    item.id = QStringLiteral("7");
    item.name = name;
    item.kind = MediaKind::series;
    item.streamUrl = QStringLiteral("http://h/series/u/p/7.mkv");
    return item;
}

} // namespace

// Lets IptvItem be a column type of a QTest table; the macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(tiravond::IptvItem)

class TestEpisodeTitle : public QObject {
    Q_OBJECT

private slots:
    // An episode's title as providers write it, and what the details card and the player show.
    void split_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("season");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("label");
        QTest::newRow("series name and code") << "Example Show - S01E02" << "1" << "2" << "S01E02";
        QTest::newRow("series name, code and name") << "Example Show - S01E02 - The Cut" << "" << "" << "S01E02 · The Cut";
        QTest::newRow("name before the code") << "The Cut (S1 E2)" << "" << "" << "S01E02 · The Cut";
        // The code is padded to two digits, s3e7 to S03E07, and the series name is removed
        // whatever its case.
        QTest::newRow("lower case, no padding") << "example show: s3e7 finale" << "" << "" << "S03E07 · finale";
        // A title without a code takes it from the two numbers, 1 and 1 giving S01E01.
        QTest::newRow("numbers only") << "Pilot" << "1" << "1" << "S01E01 · Pilot";
        QTest::newRow("no season") << "Return" << "" << "4" << "Return";
        QTest::newRow("text numbers") << "Return" << "one" << "4" << "Return";
        // Cutting the series name off here would leave "case", so it goes only where a word ends.
        QTest::newRow("name in a longer word stays") << "Example Showcase" << "" << "" << "Example Showcase";
        QTest::newRow("no code inside a word") << "CLASSE2" << "" << "" << "CLASSE2";
        QTest::newRow("the name alone") << "Example Show" << "2" << "10" << "S02E10";
        QTest::newRow("right-to-left name") << "مسلسل - S01E05" << "" << "" << "S01E05 · مسلسل";
    }

    void split()
    {
        QFETCH(QString, title);
        QFETCH(QString, season);
        QFETCH(QString, number);
        QFETCH(QString, label);
        // An empty cell stands for an absent season, while an empty number is passed on as the
        // empty string.
        const std::optional<QString> s = season.isEmpty() ? std::nullopt : std::optional(season);
        QCOMPARE(episodeLabel(splitEpisodeTitle(QStringLiteral("Example Show"), title, s, number)), label);
    }

    // Cards lead with the episode's part; the player names the series once. Items that are not
    // episodes keep their names.
    void itemTitles_data()
    {
        QTest::addColumn<IptvItem>("item");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("player");
        // S01E02 is all that is left of the episode's part, so the card adds the series after it
        // and the player puts the series before it.
        QTest::newRow("doubled name")
            << episode("Example Show — Example Show - S01E02") << "S01E02 · Example Show" << "Example Show — S01E02";
        QTest::newRow("doubled name with a title") << episode("Example Show — Example Show - S01E02 - The Cut")
                                                   << "S01E02 · The Cut" << "Example Show — S01E02 · The Cut";
        QTest::newRow("no code") << episode("Example Show — Pilot") << "Example Show — Pilot"
                                 << "Example Show — Pilot";
        IptvItem entry = episode("Example Show — S01E02");
        entry.streamUrl.reset(); // a catalog entry, not an episode
        QTest::newRow("series entry") << entry << "Example Show — S01E02" << "Example Show — S01E02";
        // With a stream address and a code present, the movie kind alone marks this item as no
        // episode.
        IptvItem film = episode("Film — S01E02");
        film.kind = MediaKind::movie;
        QTest::newRow("movie") << film << "Film — S01E02" << "Film — S01E02";
    }

    void itemTitles()
    {
        QFETCH(IptvItem, item);
        QFETCH(QString, card);
        QFETCH(QString, player);
        QCOMPARE(cardTitle(item), card);
        QCOMPARE(playerTitle(item), player);
    }
};

QTEST_MAIN(TestEpisodeTitle)
#include "tst_episode_title.moc"
