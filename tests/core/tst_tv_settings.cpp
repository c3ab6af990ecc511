/*
 * Checks that the live TV settings survive being written to JSON and read back, and that damage to
 * the stored text costs as little as possible. Reading never fails here: unreadable text gives the
 * defaults throughout, and one bad field does not disturb its neighbours.
 */
#include "core/tv_settings.h"

#include <QtTest>

using namespace tiravond;

// The live TV settings as stored: each field that does not read as a number in its range is
// its default, and the rest are kept.
class TestTvSettings : public QObject {
    Q_OBJECT

private slots:
    // 120 minutes is the longest time shift accepted, as 121 is refused below, and 0 must come
    // back as 0.
    void readsWhatItWrites()
    {
        TvSettings settings;
        settings.timeShiftMinutes = 120;
        settings.recordEarlyMinutes = 0;
        settings.recordLateMinutes = 15;
        settings.remindLeadMinutes = 5;
        QCOMPARE(TvSettings::fromJson(settings.toJson()), settings);
    }

    void damagedFieldsReadAsDefaults_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("timeShift");
        QTest::addColumn<int>("late");
        QTest::newRow("nothing stored") << QString() << 30 << 2;
        QTest::newRow("not JSON") << QStringLiteral("{time_shift") << 30 << 2;
        QTest::newRow("an array") << QStringLiteral("[1,2]") << 30 << 2;
        // 121 falls back to 30 while the 5 beside it is kept.
        QTest::newRow("over the range") << QStringLiteral(R"({"time_shift_minutes":121,"record_late_minutes":5})")
                                        << 30 << 5;
        QTest::newRow("negative") << QStringLiteral(R"({"time_shift_minutes":-1})") << 30 << 2;
        // A number stored as text is still read as a number.
        QTest::newRow("as text") << QStringLiteral(R"({"time_shift_minutes":"45"})") << 45 << 2;
        QTest::newRow("not a number") << QStringLiteral(R"({"time_shift_minutes":"soon"})") << 30 << 2;
        // Zero is a valid setting and must not be mistaken for a missing one.
        QTest::newRow("off") << QStringLiteral(R"({"time_shift_minutes":0})") << 0 << 2;
    }

    void damagedFieldsReadAsDefaults()
    {
        QFETCH(QString, stored);
        QFETCH(int, timeShift);
        QFETCH(int, late);
        const TvSettings settings = TvSettings::fromJson(stored);
        QCOMPARE(settings.timeShiftMinutes, timeShift);
        QCOMPARE(settings.recordLateMinutes, late);
        QCOMPARE(settings.recordEarlyMinutes, TvSettings::kDefaultRecordEarlyMinutes);
        QCOMPARE(settings.remindLeadMinutes, TvSettings::kDefaultRemindLeadMinutes);
        // The span is in milliseconds: 30 minutes give 1800000.
        QCOMPARE(settings.timeShiftSpan(), Millis(qint64(timeShift) * 60000));
    }
};

QTEST_GUILESS_MAIN(TestTvSettings)
#include "tst_tv_settings.moc"
