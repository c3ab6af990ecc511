/*
 * Runs parseByteRange over a table of Range headers and body sizes, and checks both the parsed
 * fields and the Content-Range text made from them. byteRanges_data fills the table and Qt Test
 * calls byteRanges once per row, so a new case needs a row and no new code. The rows settle three
 * outcomes: Part carries inclusive first and last offsets, Unsatisfiable announces only the body
 * size, and Whole, for a header that is not honoured, announces nothing. The last two are expected
 * with first 0 and last -1.
 */
#include "loopback_http/byte_range.h"

#include <QTest>

using tiravond::loopback::ByteRange;
using tiravond::loopback::parseByteRange;

// Lets a Kind be held in a QVariant, which is how Qt Test stores the cells behind addColumn and
// QFETCH.
Q_DECLARE_METATYPE(ByteRange::Kind)

class TestLoopbackHttp : public QObject {
    Q_OBJECT
private slots:
    // What the loopback server answers to a Range header: the part it sends, and the
    // Content-Range it announces.
    void byteRanges_data()
    {
        // The rows below must stream their values in this column order and with exactly these
        // types, hence the explicit qint64 and QByteArray around the literals.
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<ByteRange::Kind>("kind");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QByteArray>("contentRange");

        using K = ByteRange::Kind;
        QTest::newRow("closed") << QByteArray("bytes=10-19") << qint64(100) << K::Part << qint64(10) << qint64(19)
                                << QByteArray("bytes 10-19/100");
        // The last offset is capped at total - 1, so 500 becomes 99.
        QTest::newRow("closed past the end is cut") << QByteArray("bytes=90-500") << qint64(100) << K::Part
                                                    << qint64(90) << qint64(99) << QByteArray("bytes 90-99/100");
        QTest::newRow("open") << QByteArray("bytes=40-") << qint64(100) << K::Part << qint64(40) << qint64(99)
                              << QByteArray("bytes 40-99/100");
        QTest::newRow("open at the last byte") << QByteArray("bytes=99-") << qint64(100) << K::Part << qint64(99)
                                               << qint64(99) << QByteArray("bytes 99-99/100");
        // A suffix counts back from the end: 100 - 10 = 90 is the first byte.
        QTest::newRow("suffix") << QByteArray("bytes=-10") << qint64(100) << K::Part << qint64(90) << qint64(99)
                                << QByteArray("bytes 90-99/100");
        QTest::newRow("suffix longer than the body") << QByteArray("bytes=-500") << qint64(100) << K::Part << qint64(0)
                                                     << qint64(99) << QByteArray("bytes 0-99/100");
        QTest::newRow("blanks around") << QByteArray(" bytes=0-0 ") << qint64(100) << K::Part << qint64(0) << qint64(0)
                                       << QByteArray("bytes 0-0/100");
        // With 100 bytes the last valid offset is 99, so a start of 100 is already out of range.
        QTest::newRow("start at the end") << QByteArray("bytes=100-") << qint64(100) << K::Unsatisfiable << qint64(0)
                                          << qint64(-1) << QByteArray("bytes */100");
        QTest::newRow("start past the end") << QByteArray("bytes=999999999-") << qint64(100) << K::Unsatisfiable
                                            << qint64(0) << qint64(-1) << QByteArray("bytes */100");
        // This number exceeds the largest qint64, 9223372036854775807, yet has to count as a start
        // past the end and not as an unreadable header.
        QTest::newRow("start past 64 bits") << QByteArray("bytes=99999999999999999999-") << qint64(100)
                                            << K::Unsatisfiable << qint64(0) << qint64(-1) << QByteArray("bytes */100");
        QTest::newRow("empty suffix") << QByteArray("bytes=-0") << qint64(100) << K::Unsatisfiable << qint64(0)
                                      << qint64(-1) << QByteArray("bytes */100");
        QTest::newRow("any range of an empty body") << QByteArray("bytes=0-") << qint64(0) << K::Unsatisfiable
                                                    << qint64(0) << qint64(-1) << QByteArray("bytes */0");
        QTest::newRow("suffix of an empty body") << QByteArray("bytes=-5") << qint64(0) << K::Unsatisfiable << qint64(0)
                                                 << qint64(-1) << QByteArray("bytes */0");
        const char *const unparsables[] = {"",          "bytes=-",   "bytes=a-b", "bytes=0-1,5-6",
                                           "items=0-1", "bytes 0-1", "bytes=5"};
        for (const char *unparsable : unparsables)
            QTest::newRow(QByteArray("whole: \"" + QByteArray(unparsable) + '"').constData())
                << QByteArray(unparsable) << qint64(100) << K::Whole << qint64(0) << qint64(-1) << QByteArray();
        // Both offsets lie inside the body, but the end precedes the start, so the header is
        // ignored instead of being reported as unsatisfiable.
        QTest::newRow("whole: inverted") << QByteArray("bytes=20-10") << qint64(100) << K::Whole << qint64(0)
                                         << qint64(-1) << QByteArray();
    }

    void byteRanges()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, total);
        QFETCH(ByteRange::Kind, kind);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QByteArray, contentRange);

        const ByteRange range = parseByteRange(header, total);
        // QCOMPARE leaves the function at the first mismatch, so a wrong kind is reported before
        // the offsets that depend on it.
        QCOMPARE(range.kind, kind);
        QCOMPARE(range.first, first);
        QCOMPARE(range.last, last);
        QCOMPARE(range.contentRange(total), contentRange);
    }
};

QTEST_GUILESS_MAIN(TestLoopbackHttp)
#include "tst_loopback_http.moc"
