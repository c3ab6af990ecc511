// Switching channels inside the live player: the switching keys with wrap at the ends,
// typed channel numbers, the last channel, and what a switch keeps (the engine, the volume)
// and what follows the channel (title, addresses, banner).
#include "player_fixture.h"
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {

// Derives id, name and address from n, so a test can name the expected channel by its number:
// channel(3) has id "3", the name "Channel 3" and an address ending in 3.ts. An address that is
// passed is used as it is, even QString(); only nullopt selects the derived one.
IptvItem channel(int n, std::optional<QString> url = std::nullopt)
{
    return IptvItem{QString::number(n), QStringLiteral("Channel %1").arg(n), MediaKind::live,
                    url ? url : std::optional<QString>(QStringLiteral("http://h/live/u/p/%1.ts").arg(n))};
}

// Four channels, numbered by their position.
QList<IptvItem> fourChannels()
{
    // Position, id and typed number agree in this list, as long as a test does not change it.
    return {channel(1), channel(2), channel(3), channel(4)};
}

// Brings the engine to steady playback. Tests then wait for the controls to hide, so that later
// checks can tell whether a key brought them back.
void playing(FakeEngine &engine)
{
    engine.setBuffering(false);
    engine.setPlaying(true);
}

} // namespace

// The tests drive the page through handleKey() and read the result from the page, its
// ChannelSwitcher and the calls the fake engine recorded. A slot ending in _data supplies the rows
// for the slot of the same name, which runs once per row with a fixture of its own.
class TestChannelSwitching : public QObject {
    Q_OBJECT

private slots:
    void switchingKeys_data()
    {
        // With four channels, up from 2 gives 3 and down gives 1; up from 4 has no next position
        // and gives 1, and down from 1 gives 4.
        QTest::addColumn<int>("start"); // id of the channel opened
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected"); // id of the channel then playing
        QTest::newRow("Channel Up") << 2 << int(Qt::Key_ChannelUp) << "3";
        QTest::newRow("Page Up") << 2 << int(Qt::Key_PageUp) << "3";
        QTest::newRow("Channel Down") << 2 << int(Qt::Key_ChannelDown) << "1";
        QTest::newRow("Page Down") << 2 << int(Qt::Key_PageDown) << "1";
        QTest::newRow("up from the last wraps to the first") << 4 << int(Qt::Key_ChannelUp) << "1";
        QTest::newRow("down from the first wraps to the last") << 1 << int(Qt::Key_PageDown) << "4";
    }

    void switchingKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        PlayerFixture f;
        auto *page = f.show(channel(start), fourChannels());
        PlayerFixture::settle();
        playing(*f.engine);
        // The controls show at first. Without this wait, the check below that a switch leaves them
        // hidden would say nothing about the switch.
        QTRY_VERIFY(!page->controlsVisible());
        // Kept apart from f.engine, which the factory would point at a newer engine. Comparing the
        // two later proves that the switch reused the same object.
        const QPointer<FakeEngine> engine = f.engine;

        QSignalSpy titles(page, &DesktopPlayerPage::itemChanged);
        QVERIFY(page->handleKey(key, false));
        QCOMPARE(page->item().id, expected);
        QCOMPARE(page->title(), QStringLiteral("Channel ") + expected);
        QCOMPARE(titles.size(), 1);
        // The first opening is the start channel, the second the switch.
        QCOMPARE(engine->opens.size(), 2);
        QCOMPARE(engine->opens.last().url, QStringLiteral("http://h/live/u/p/%1.ts").arg(expected));
        QVERIFY(engine->opens.last().live); // tuned for a quick first picture
        QCOMPARE(f.enginesMade, 1);
        QCOMPARE(f.engine.data(), engine.data());
        QVERIFY(page->loading()); // the new channel's loading state, until it plays
        // The banner answers, not the controls.
        QVERIFY(!page->controlsVisible());
        ChannelSwitcher *channels = page->channelSwitcher();
        QVERIFY(channels->bannerVisible());
        QCOMPARE(channels->bannerNumber(), expected);
        QCOMPARE(channels->bannerName(), QStringLiteral("Channel ") + expected);
        QVERIFY(channels->bannerGuide().isEmpty());
        QTRY_VERIFY(!channels->bannerVisible()); // gone after its period
    }

    // The arrow keys keep their meaning beside a channel list: left and right show the
    // controls, up and down pass on to move the focus; none of them switches.
    void arrowKeysDoNotSwitch_data()
    {
        QTest::addColumn<int>("key");
        // What handleKey() returns: false leaves the key to the focus handling, although the
        // controls appear in all four cases.
        QTest::addColumn<bool>("handled");
        QTest::newRow("left") << int(Qt::Key_Left) << true;
        QTest::newRow("right") << int(Qt::Key_Right) << true;
        QTest::newRow("up") << int(Qt::Key_Up) << false;
        QTest::newRow("down") << int(Qt::Key_Down) << false;
    }

    void arrowKeysDoNotSwitch()
    {
        QFETCH(int, key);
        QFETCH(bool, handled);
        PlayerFixture f;
        auto *page = f.show(channel(2), fourChannels());
        PlayerFixture::settle();
        playing(*f.engine);
        QTRY_VERIFY(!page->controlsVisible());
        QCOMPARE(page->handleKey(key, false), handled);
        QVERIFY(page->controlsVisible());
        // Gives a queued switch or seek the chance to run, so the checks below would notice one
        // that comes late.
        PlayerFixture::settle();
        QCOMPARE(page->item().id, QStringLiteral("2"));
        QCOMPARE(f.engine->opens.size(), 1);
        QVERIFY(f.engine->seeks.isEmpty());
        QVERIFY(!page->channelSwitcher()->bannerVisible());
    }

    // Without a list (a movie, or a channel opened from elsewhere) the switching keys pass on.
    void withoutAListTheKeysPassOn()
    {
        PlayerFixture f;
        auto *page = f.show(movie());
        PlayerFixture::settle();
        // One key of each kind: next, previous, a digit and the last channel. With a list the page
        // would take them all.
        for (const int key : {int(Qt::Key_PageUp), int(Qt::Key_ChannelDown), int(Qt::Key_5), int(Qt::Key_Backspace)})
            QVERIFY(!page->handleKey(key, false));
        // No switcher exists without a list, so code that uses it has to allow for null.
        QVERIFY(!page->channelSwitcher());
        QCOMPARE(f.engine->opens.size(), 1);
        QVERIFY(!f.engine->opens.first().live);
    }

    // Going up from 2 meets channel 3, which has no address, and goes on in the same direction to
    // 4. The key still counts as handled.
    void aChannelWithoutAddressIsPassedOver()
    {
        PlayerFixture f;
        QList<IptvItem> channels = fourChannels();
        // Index 2 is the channel with id "3". The optional is set here, so channel() does not fill
        // in its derived address.
        channels[2] = channel(3, QString());
        auto *page = f.show(channel(2), channels);
        PlayerFixture::settle();
        QVERIFY(page->handleKey(Qt::Key_ChannelUp, false));
        QCOMPARE(page->item().id, QStringLiteral("4"));
    }

    void numberEntry_data()
    {
        // All rows start on channel 2, so an expected "2" means that no switch took place. The
        // last key of a row is split off as the commit; 0 is no key but tells the test to let the
        // entry period run out.
        QTest::addColumn<QList<int>>("keys");  // typed, then the commit key (0: wait)
        QTest::addColumn<QString>("shown");    // the digits shown before the commit
        QTest::addColumn<QString>("expected"); // channel id then playing
        QTest::addColumn<QString>("message");  // centre message
        QTest::newRow("one digit, taken after the pause") << QList<int>{Qt::Key_3, 0} << "3"
                                                          << "3"
                                                          << "";
        QTest::newRow("leading zero, Enter") << QList<int>{Qt::Key_0, Qt::Key_4, Qt::Key_Return} << "04"
                                             << "4"
                                             << "";
        QTest::newRow("keypad Enter") << QList<int>{Qt::Key_1, Qt::Key_Enter} << "1"
                                      << "1"
                                      << "";
        QTest::newRow("unknown, after the pause") << QList<int>{Qt::Key_9, 0} << "9"
                                                  << "2"
                                                  << "No channel 9";
        QTest::newRow("unknown, Enter") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Return} << "12"
                                        << "2"
                                        << "No channel 12";
        QTest::newRow("Backspace takes back a digit")
            << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Backspace, Qt::Key_Return} << "1"
            << "1"
            << "";
        QTest::newRow("own number: the banner, no reopening") << QList<int>{Qt::Key_2, 0} << "2"
                                                              << "2"
                                                              << "";
    }

    void numberEntry()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        PlayerFixture f;
        // Has to come before show(), which copies the timings into the services. With the short 40
        // ms the message could be gone before it is compared.
        f.timings.overlayMessage = Millis(5000); // read before it goes
        auto *page = f.show(channel(2), fourChannels());
        PlayerFixture::settle();
        playing(*f.engine);
        QTRY_VERIFY(!page->controlsVisible());
        ChannelSwitcher *channels = page->channelSwitcher();

        // Leaves only the keys typed before the commit. For 1, 2, Backspace, Return the loop sends
        // the first three, and the entry then shows "1".
        const int commit = keys.takeLast();
        for (const int key : keys)
            QVERIFY(page->handleKey(key, false));
        QCOMPARE(channels->numberEntry(), shown);
        QCOMPARE(page->item().id, QStringLiteral("2")); // nothing switches while typing
        if (commit != 0) {
            QVERIFY(page->handleKey(commit, false));
            QVERIFY(!page->controlsVisible()); // Enter took the number, it did not toggle the controls
        }
        // Covers both ways to commit: after Enter or after the pause, the entry empties once the
        // number has been dealt with.
        QTRY_VERIFY(channels->numberEntry().isEmpty());
        QCOMPARE(page->item().id, expected);
        // Staying on channel 2 must not open it again, whether its own number was typed or an
        // unknown one. Any other result adds exactly one opening.
        QCOMPARE(f.engine->opens.size(), expected == QLatin1String("2") ? 1 : 2);
        QCOMPARE(page->overlayMessage(), message);
        // The two answers exclude each other: a number that was found shows the banner, even for
        // the channel already playing, and an unknown one shows the message instead.
        QCOMPARE(channels->bannerVisible(), message.isEmpty());
    }

    // Channels the provider numbers "12", "40", none, "007": the banner shows the provider's
    // number (the position for the channel without one) and typed numbers are matched against
    // the provider's only, as catalog rows and as a list of items.
    void providerNumbers_data()
    {
        QTest::addColumn<bool>("fromCatalog");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("expected"); // channel id then playing
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("message"); // centre message
        // Each case is added twice, since both forms of the list have to give the same answers.
        for (const bool rows : {true, false}) {
            // Keeps the row names distinct between the two passes.
            const char *source = rows ? "rows: " : "items: ";
            const auto row = [&](const char *name) {
                // Fills the first column, so a case streams only the remaining four. A pointer is
                // returned because a plain auto return type would drop the reference, and
                // QTestData cannot be copied.
                return &(QTest::newRow(qPrintable(QString::fromLatin1(source) + QLatin1String(name))) << rows);
            };
            *row("next has no number: its position") << QList<int>{Qt::Key_ChannelUp} << "3"
                                                     << "3"
                                                     << "";
            *row("previous shows its number") << QList<int>{Qt::Key_PageDown} << "1"
                                              << "12"
                                              << "";
            *row("typed number") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Return} << "1"
                                 << "12"
                                 << "";
            *row("typed without the leading zeros") << QList<int>{Qt::Key_7, Qt::Key_Return} << "4"
                                                    << "007"
                                                    << "";
            *row("typed with more zeros")
                << QList<int>{Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_7, Qt::Key_Return} << "4"
                << "007"
                << "";
            *row("a position is no number") << QList<int>{Qt::Key_3, Qt::Key_Return} << "2"
                                            << "40"
                                            << "No channel 3";
            *row("unknown number") << QList<int>{Qt::Key_9, Qt::Key_9, Qt::Key_Return} << "2"
                                   << "40"
                                   << "No channel 99";
        }
    }

    void providerNumbers()
    {
        QFETCH(bool, fromCatalog);
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        QFETCH(QString, banner);
        QFETCH(QString, message);
        // Ids stay "1" to "4" while the numbers differ from them, so a mix-up of id, position and
        // number shows. The third channel keeps no number: stepping to it shows its position 3,
        // but typing 3 finds nothing. "007" is matched by value, so 7 and 0007 both find it, while
        // the banner keeps the zeros.
        QList<IptvItem> items = fourChannels();
        items[0].channelNumber = QStringLiteral("12");
        items[1].channelNumber = QStringLiteral("40");
        items[3].channelNumber = QStringLiteral("007");
        ChannelList list(items);
        if (fromCatalog) {
            // Catalog rows in their original order, so positions are the same as in the list of
            // items.
            auto rows =
                std::make_shared<std::vector<CompactCatalog::Row>>(std::vector<CompactCatalog::Row>{0, 1, 2, 3});
            list = ChannelList(CatalogRows{CompactCatalog::fromItems(MediaKind::live, items), rows});
        }
        PlayerFixture f;
        f.timings.overlayMessage = Millis(5000); // read before it goes
        // Built here and not by show(), which accepts only a list of items. The page is also
        // stored in the fixture, as show() would do.
        f.page = new DesktopPlayerPage(channel(2), IptvProfile{"http://portal", "u", "p"}, f.services(), list);
        f.navigator->push(f.page);
        DesktopPlayerPage *page = f.page;
        PlayerFixture::settle();
        ChannelSwitcher *channels = page->channelSwitcher();
        // The banner already carries the opened channel's number. The rows with an unknown number
        // rely on this: they expect it to be still "40" at the end.
        QCOMPARE(channels->bannerNumber(), QStringLiteral("40"));

        for (const int key : keys)
            QVERIFY(page->handleKey(key, false));
        // Holds at once for the rows that press only a switching key, since those type no digits.
        QTRY_VERIFY(channels->numberEntry().isEmpty());
        QCOMPARE(page->item().id, expected);
        QCOMPARE(channels->bannerNumber(), banner);
        QCOMPARE(page->overlayMessage(), message);
        QCOMPARE(f.engine->opens.size(), expected == QLatin1String("2") ? 1 : 2);
    }

    void lastChannel_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("remote's last key") << int(Qt::Key_LastNumberRedial);
    }

    // The key goes to the channel played before the current one, and the channel just left takes
    // its place, so repeated presses alternate. The openings are 1, then 3 by number, 1 by the key
    // and 3 by the key again, four in all.
    void lastChannel()
    {
        QFETCH(int, key);
        PlayerFixture f;
        auto *page = f.show(channel(1), fourChannels());
        PlayerFixture::settle();
        // Returns true all the same: with a list the key belongs to the page, even when there is
        // nothing to go back to.
        QVERIFY(page->handleKey(key, false)); // no earlier channel yet: nothing happens
        QCOMPARE(page->item().id, QStringLiteral("1"));
        QCOMPARE(f.engine->opens.size(), 1);

        // Enter commits at once, so the channel can be checked without waiting for the entry
        // period.
        for (const int typed : {Qt::Key_3, Qt::Key_Return})
            QVERIFY(page->handleKey(typed, false));
        QCOMPARE(page->item().id, QStringLiteral("3"));
        QVERIFY(page->handleKey(key, false));
        QCOMPARE(page->item().id, QStringLiteral("1"));
        QVERIFY(page->handleKey(key, false)); // and back again
        QCOMPARE(page->item().id, QStringLiteral("3"));
        QCOMPARE(f.engine->opens.size(), 4);
    }

    // The volume the viewer set (or the mute) stays through a switch; a fall-back address of
    // the new channel starts at it too.
    void volumeSurvivesASwitchAndFallBackFollowsTheChannel()
    {
        PlayerFixture f;
        auto *page = f.show(channel(1), fourChannels());
        PlayerFixture::settle();
        playing(*f.engine);
        // Waits for the volume the page sets at the start, so that the 35 below is certain to come
        // after it.
        QVERIFY(QTest::qWaitFor([&] { return f.engine->volumes.size() == 1; }));
        run(DesktopPlayerPagePrivate::_changeVolume(*page, 35));
        QVERIFY(page->handleKey(Qt::Key_ChannelUp, false));
        QTRY_COMPARE(f.engine->volumes.last(), 35.0);
        // The address list has to be rebuilt for channel 2. If it were still that of channel 1,
        // the error below would lead back to the old channel.
        QCOMPARE(page->candidateUrls(), _candidates(channel(2).streamUrl));

        // Fails the address being played, which makes the page go on from 2.ts to the next
        // candidate, 2.m3u8.
        f.engine->sendError(QStringLiteral("refused"));
        QTRY_COMPARE(f.engine->opens.last().url, QStringLiteral("http://h/live/u/p/2.m3u8"));
        QTRY_COMPARE(f.engine->volumes.last(), 35.0);

        // Muted before the switch, channel 3 has to start at 0 and not at the 35 set earlier, and
        // the page must still report the mute.
        run(DesktopPlayerPagePrivate::_toggleMute(*page));
        QVERIFY(page->handleKey(Qt::Key_ChannelUp, false));
        QTRY_COMPARE(f.engine->opens.last().url, QStringLiteral("http://h/live/u/p/3.ts"));
        QTRY_COMPARE(f.engine->volumes.last(), 0.0);
        QVERIFY(page->muted());
    }

    // Zapping for a long while makes no second engine, and the one engine is let go once.
    void twoHundredSwitchesUseOneEngine()
    {
        PlayerFixture f;
        auto *page = f.show(channel(1), fourChannels());
        PlayerFixture::settle();
        const QPointer<FakeEngine> engine = f.engine;
        for (int i = 0; i < 200; ++i) {
            // Two steps up and one down, repeated. From channel 1 this gives 2, 3, 2, 3, 4, 3, 4,
            // 1, 4, so the wrap is crossed in both directions.
            QVERIFY(page->handleKey(i % 3 == 2 ? Qt::Key_PageDown : Qt::Key_PageUp, false));
            // Queued work runs only after every twentieth key. In between, switches follow each
            // other faster than the page can finish them.
            if (i % 20 == 0)
                PlayerFixture::settle();
        }
        PlayerFixture::settle();
        QCOMPARE(f.enginesMade, 1);
        // The first opening and one for each of the 200 keys.
        QCOMPARE(engine->opens.size(), 201);
        QCOMPARE(engine->releaseCount, 0);
        run(DesktopPlayerPagePrivate::_closeDesktopPlayer(*page));
        QTRY_COMPARE(f.navigator->depth(), 1);
        // The engine may already be destroyed when this is read, which makes the pointer null and
        // also counts as let go. If it still exists, it must have been released exactly once.
        QTRY_VERIFY(!engine || engine->releaseCount == 1);
    }

    // The rows of a 250k catalog category, shown in the reverse of the catalog's order: the
    // opened channel is found among them and the keys, numbers and wrap go by the position
    // shown; a row without an address is passed over.
    void switchingWithinCatalogRows()
    {
        constexpr int count = 250000;
        CompactCatalog::Builder builder(MediaKind::live);
        builder.reserve(count);
        // The common start of the addresses, registered once. A row's address is put together from
        // it, the row's id and the ending given to setStreamPattern().
        const std::uint32_t prefix = builder.streamPrefix(QStringLiteral("http://h/live/u/p/"));
        for (int i = 1; i <= count; ++i) {
            const std::string id = std::to_string(i);
            builder.set(CompactCatalog::Text::id, id);
            builder.set(CompactCatalog::Text::name, "Channel " + id);
            // Channel 2 gets no address and is the row that has to be passed over further down.
            if (i != 2)
                builder.setStreamPattern(prefix, "ts");
            // Ends the current row, so its fields must be set before this.
            builder.commit();
        }
        auto rows = std::make_shared<std::vector<CompactCatalog::Row>>(count);
        // Reverses the order: position 1 shows catalog row 249999, which is id 250000, and the
        // last position shows row 0, id 1. Position and id therefore always add up to 250001.
        for (int index = 0; index < count; ++index)
            (*rows)[std::size_t(index)] = CompactCatalog::Row(count - 1 - index);
        const ChannelList list(CatalogRows{builder.finish(), rows});

        PlayerFixture f;
        f.page = new DesktopPlayerPage(channel(1), IptvProfile{"http://portal", "u", "p"}, f.services(), list);
        f.navigator->push(f.page);
        DesktopPlayerPage *page = f.page;
        PlayerFixture::settle();
        ChannelSwitcher *channels = page->channelSwitcher();
        // The index counts positions as shown. Channel 1 is the first row of the catalog but the
        // last one in the list.
        QCOMPARE(channels->currentIndex(), count - 1);

        QVERIFY(page->handleKey(Qt::Key_ChannelUp, false)); // from the last position to the first
        QCOMPARE(page->item().id, QStringLiteral("250000"));
        QCOMPARE(f.engine->opens.last().url, QStringLiteral("http://h/live/u/p/250000.ts"));
        // These rows have no provider number, so the banner shows the position, 1, and not the id.
        QCOMPARE(channels->bannerNumber(), QStringLiteral("1"));
        QCOMPARE(channels->bannerName(), QStringLiteral("Channel 250000"));

        // Without provider numbers, the typed number is a position as well: 12345 leads to id
        // 250001 - 12345 = 237656.
        for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_Return})
            QVERIFY(page->handleKey(key, false));
        QCOMPARE(page->item().id, QString::number(count + 1 - 12345));
        QCOMPARE(channels->bannerNumber(), QStringLiteral("12345"));

        // Back to the channel before the typed one, which is position 1.
        QVERIFY(page->handleKey(Qt::Key_Backspace, false));
        QCOMPARE(page->item().id, QStringLiteral("250000"));
        QVERIFY(page->handleKey(Qt::Key_PageDown, false)); // wraps to the last position, "1"
        QCOMPARE(page->item().id, QStringLiteral("1"));
        // One step down from position 250000 is 249999, which holds id 2. The search goes on to
        // 249998, id 3.
        QVERIFY(page->handleKey(Qt::Key_PageDown, false)); // "2" has no address
        QCOMPARE(page->item().id, QStringLiteral("3"));
        // In order: 1, 250000, 237656, 250000, 1 and 3. The row without an address was never
        // opened.
        QCOMPARE(f.engine->opens.size(), 6);
    }

    // A switch after closing has begun does nothing.
    void noSwitchWhileClosing()
    {
        PlayerFixture f;
        auto *page = f.show(channel(1), fourChannels());
        PlayerFixture::settle();
        QVERIFY(page->handleKey(Qt::Key_Escape, false));
        // Sent without letting the event loop run, so it arrives while the close is under way.
        // Whether the key counts as handled is left open; only a second opening would be wrong.
        page->handleKey(Qt::Key_PageUp, false);
        QCOMPARE(f.engine->opens.size(), 1);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestChannelSwitching)
#include "tst_channel_switching.moc"
