/*
 * Checks that a streaming reader of JSON record lists gives the same records, or the same failure,
 * however its input is cut into pieces. Three helpers feed the pieces in order to one scanner,
 * call finish last, and turn the result into a line of text starting with "items", "network" or
 * "format", so that runs compare as strings. A table pins the outcome of single bodies; the split
 * tests then take a plain scan as the reference for other cuts and ways of feeding. The rest
 * covers the size limit, exceptions from the callback, the assembled list's capacity and the UTF-8
 * validator alone.
 */
#include "core/catalog_stream.h"
#include "core/models.h"
#include "core/platform/http_client.h"

#include "support/test_util.h"

#include <simdjson.h>

#include <cstring>
#include <vector>

using namespace tiravond;
using namespace tiravond::test;

namespace {

// What one scan produced: the objects (compact JSON) or the failure, as comparable text.
QString scanOutcome(const QList<QByteArray> &pieces, std::size_t maxObjectBytes = CatalogStreamScanner::kMaxObjectBytes)
{
    // Objects seen before a failure are dropped from the result: the catch branches return the
    // message alone, so a body failing at its third object reads like one failing at its first.
    QStringList objects;
    try {
        // The callback turns each object into text at once, because a simdjson DOM object is valid
        // only until its parser parses again or is destroyed.
        CatalogStreamScanner scanner(
            [&objects](simdjson::dom::object object) { objects << QString::fromStdString(simdjson::minify(object)); },
            maxObjectBytes);
        for (const QByteArray &piece : pieces)
            scanner.feed(piece.constData(), static_cast<std::size_t>(piece.size()));
        // Only the end of input can tell that a list stopped too early, so "[{'a':1},{'b':" passes
        // through feed and fails here.
        scanner.finish();
    } catch (const IptvNetworkException &e) {
        return QStringLiteral("network: ") + e.message();
    } catch (const FormatError &e) {
        return QStringLiteral("format: ") + e.message();
    }
    return QStringLiteral("items: ") + objects.join(QLatin1Char(' '));
}

// The same, each piece offered whole first (how catalog files are read); wholeCount tells how
// many pieces were taken that way.
QString scanOfferingWhole(const QList<QByteArray> &pieces, int *wholeCount = nullptr)
{
    QStringList objects;
    int whole = 0;
    try {
        CatalogStreamScanner scanner(
            [&objects](simdjson::dom::object object) { objects << QString::fromStdString(simdjson::minify(object)); });
        for (const QByteArray &piece : pieces) {
            // simdjson may read past the end of its input, so the buffer has one byte plus the
            // padding behind the piece. The filler is not zero, so nothing behind the piece looks
            // like a ready-made terminator.
            std::vector<char> room(std::size_t(piece.size()) + 1 + simdjson::SIMDJSON_PADDING, '\x55');
            std::memcpy(room.data(), piece.constData(), std::size_t(piece.size()));
            // True means that the piece's objects have already reached the callback; feeding it
            // again would list them twice. After false the same scanner goes on with a plain feed,
            // so both ways must share one scan state.
            if (scanner.feedWholeObjects(room.data(), std::size_t(piece.size()))) {
                ++whole;
                continue;
            }
            // Refused: the piece is as it was.
            if (QByteArray(room.data(), piece.size()) != piece)
                return QStringLiteral("piece changed");
            scanner.feed(room.data(), std::size_t(piece.size()));
        }
        scanner.finish();
    } catch (const IptvNetworkException &e) {
        return QStringLiteral("network: ") + e.message();
    } catch (const FormatError &e) {
        return QStringLiteral("format: ") + e.message();
    }
    // Written only when the scan succeeds. On a failure the caller's value stays as it was.
    if (wholeCount)
        *wholeCount = whole;
    return QStringLiteral("items: ") + objects.join(QLatin1Char(' '));
}

// The same, each piece fed as a writable one with the parser's room behind it (how downloads
// are read); a piece must come back as it went in.
QString scanWritable(const QList<QByteArray> &pieces)
{
    QStringList objects;
    try {
        CatalogStreamScanner scanner(
            [&objects](simdjson::dom::object object) { objects << QString::fromStdString(simdjson::minify(object)); });
        for (const QByteArray &piece : pieces) {
            QByteArray room = piece + QByteArray(1 + qsizetype(simdjson::SIMDJSON_PADDING), '\x55');
            // The two arrays share their bytes until the non-const data() call below detaches
            // room, so writes by the scanner cannot reach this copy.
            const QByteArray before = room;
            try {
                // The second argument bounds the bytes that belong to the body; the third is the
                // size of the whole buffer, including the room behind the piece.
                scanner.feed(room.data(), std::size_t(piece.size()), std::size_t(room.size()));
            } catch (...) {
                // A feed that throws must leave the buffer unchanged too. The exception is then
                // thrown again so that the outer handlers turn it into text.
                if (room != before)
                    return QStringLiteral("piece changed");
                throw;
            }
            if (room != before)
                return QStringLiteral("piece changed");
        }
        scanner.finish();
    } catch (const IptvNetworkException &e) {
        return QStringLiteral("network: ") + e.message();
    } catch (const FormatError &e) {
        return QStringLiteral("format: ") + e.message();
    }
    return QStringLiteral("items: ") + objects.join(QLatin1Char(' '));
}

// An empty body still makes one feed call, of length zero, before finish.
QString scanWhole(const QByteArray &body)
{
    return scanOutcome({body});
}

// The word before the colon comes from the handler that caught the exception, so comparing with
// these texts checks the exception's type as well as its message.
const QString kInvalid = QStringLiteral("network: Provider refresh returned invalid data");
const QString kIncomplete = QStringLiteral("network: Provider refresh returned incomplete data");
const QString kBadUtf8 = QStringLiteral("format: Invalid UTF-8 text");

// Bodies whose outcome must not depend on how they are split.
QList<QByteArray> splitBodies()
{
    // No expected outcome is kept here: callers take it from a reference scan, so a new body can
    // be added alone. Keep bodies short, since the split test makes roughly n*n/6 three-piece
    // scans for a body of n bytes.
    return {
        q("[{'a':'x'},{'b':2}]"),
        q("[{'s':'aaaaaaaaaaaaa\\'bbbbbbbbbbbbbb\\\\\\\\ccccccccccccc\\'{}[','k':{'n':{}}},{'t':'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'}]"),
        q(" \n\t[ {'s':'br}ace{ and [bracket]'}, {'e':'quote \\' inside'} ]"),
        q("[{'bs':'ends in backslash \\\\'},{'n':{'deep':{'x':[1,{'y':2}]}}}]"),
        q("[[{'inner':1}],[{'inner':2}]]"),
        q("[1,'text with { brace',{'after':true}]"),
        "[{\"t\":\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\"}, \"\xE2\x82\xAC between\", {\"u\":\"\\u00e9\\\"\"}]",
        q("[{'a':1}] {'late':2}"),
        q("[{'a':1},{'cut"),
        q("[{'a':1},"),
        q("{'error':'not a list'}"),
        q("  x[{'a':1}]"),
        q("[{'a':1},{'broken':}]"),
        q("[{'a':'tab\there'}]"),
        "[{\"a\":1}, \xFF {\"b\":2}]",
        "[{\"a\":\"\xE2\x82\"}]",
        "[{\"a\":1}]\xC3",
        "\xC3\xA9[{\"a\":1}]",
        "\xE2[",
        "[{\"a\":\"\xED\xA0\x80\"}]",
        "[{\"a\":\"\xC0\xAF\"}]",
        "[{\"a\":\"\xF4\x90\x80\x80\"}]",
        "\xEF\xBB\xBF[{\"a\":1}]",
        "\xEF\xBB[{\"a\":1}]",
        q("[{'n':'cut \\ud800 name'},{'n':'pair \\ud83c\\udfac','m':'\\udc00'}]"),
        "",
    };
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" fills the
// table whose rows that other slot runs through.
class TestCatalogStream : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two objects") << q("[{'a':1},{'b':'x'}]") << "items: {\"a\":1} {\"b\":\"x\"}";
        QTest::newRow("white space before [") << q(" \r\n\t [ {'a':1} ]") << "items: {\"a\":1}";
        QTest::newRow("empty array") << q("[]") << "items: ";
        // Elements that are not objects are skipped without an error, so a list of scalars ends
        // like an empty one.
        QTest::newRow("array of scalars") << q("[1,2,'x']") << "items: ";
        QTest::newRow("error object") << q("{'user_info':{'auth':0}}") << kInvalid;
        QTest::newRow("text before [") << q("<html>[{'a':1}]") << kInvalid;
        QTest::newRow("non-ASCII before [") << QByteArray("\xC3\xA9[]") << kInvalid;
        QTest::newRow("empty body") << QByteArray() << kIncomplete;
        QTest::newRow("only white space") << QByteArray(" \n") << kIncomplete;
        QTest::newRow("cut inside object") << q("[{'a':1},{'b':") << kIncomplete;
        QTest::newRow("cut inside string") << q("[{'a':'x}") << kIncomplete;
        // A list without its closing bracket is accepted when the cut falls between elements.
        // Incomplete data means that the input ended inside an object or before any "[".
        QTest::newRow("cut after object") << q("[{'a':1},") << "items: {\"a\":1}";
        QTest::newRow("braces in strings") << q("[{'s':'}{}{','t':'[[['}]") << "items: {\"s\":\"}{}{\",\"t\":\"[[[\"}";
        QTest::newRow("escaped quote") << q("[{'s':'a\\'}b'}]") << "items: {\"s\":\"a\\\"}b\"}";
        // In JSON the value is a, backslash, backslash: the second backslash is already used up by
        // the first, so the next quote closes the string and the brace after it closes the object.
        QTest::newRow("escaped backslash before quote") << q("[{'s':'a\\\\'},{'t':1}]") << "items: {\"s\":\"a\\\\\"} {\"t\":1}";
        QTest::newRow("nested object stays inside") << q("[{'id':1,'info':{'plot':'x'}}]") << "items: {\"id\":1,\"info\":{\"plot\":\"x\"}}";
        QTest::newRow("array of arrays") << q("[[{'a':1}],[[{'b':2}]]]") << "items: {\"a\":1} {\"b\":2}";
        QTest::newRow("object after ]") << q("[{'a':1}]{'b':2}") << "items: {\"a\":1} {\"b\":2}";
        // The expected text stops after the colon because the parser's own wording follows it.
        QTest::newRow("malformed object") << q("[{'a':1,}]") << "format: Invalid JSON: ";
        QTest::newRow("raw control character") << QByteArray("[{\"a\":\"x\ny\"}]") << "format: Invalid JSON: ";
        QTest::newRow("invalid UTF-8 between objects") << QByteArray("[{\"a\":1},\xFF{\"b\":2}]") << kBadUtf8;
        QTest::newRow("overlong form") << QByteArray("[{\"a\":\"\xC0\xAF\"}]") << kBadUtf8;
        QTest::newRow("surrogate") << QByteArray("[{\"a\":\"\xED\xA0\x80\"}]") << kBadUtf8;
        QTest::newRow("above U+10FFFF") << QByteArray("[{\"a\":\"\xF4\x90\x80\x80\"}]") << kBadUtf8;
        // The last two bytes begin a three-byte character. They could still be completed by a
        // further piece, so the error is known only at the end.
        QTest::newRow("truncated at end") << QByteArray("[{\"a\":1}]\xE2\x82") << kBadUtf8;
        QTest::newRow("four-byte character") << QByteArray("[{\"a\":\"\xF0\x9F\x8E\xAC\"}]") << "items: {\"a\":\"\xF0\x9F\x8E\xAC\"}";
        // A byte-order mark opens the list as nothing; anywhere else it is text before the "[".
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[{\"a\":1}]") << "items: {\"a\":1}";
        QTest::newRow("byte-order mark, white space") << QByteArray("\xEF\xBB\xBF \n[{\"a\":1}]") << "items: {\"a\":1}";
        QTest::newRow("byte-order mark after white space") << QByteArray(" \xEF\xBB\xBF[{\"a\":1}]") << kInvalid;
        QTest::newRow("two byte-order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[]") << kInvalid;
        QTest::newRow("part of a byte-order mark") << QByteArray("\xEF\xBB[]") << kInvalid;
        QTest::newRow("only a byte-order mark") << QByteArray("\xEF\xBB\xBF") << kIncomplete;
        // An unfinished mark counts as text before the "[", so the result is invalid data and not
        // the UTF-8 error, although the byte alone is also an unfinished character.
        QTest::newRow("byte-order mark only begun") << QByteArray("\xEF") << kInvalid;
        // A lone surrogate escape costs its one character (U+FFFD), not the record or the list.
        const QString fffd = QStringLiteral("\ufffd");
        QTest::newRow("lone high surrogate") << q("[{'n':'Caf\\ud800 TV','id':1},{'id':2}]")
                                             << "items: {\"n\":\"Caf" + fffd + " TV\",\"id\":1} {\"id\":2}";
        QTest::newRow("lone low surrogate") << q("[{'n':'\\udc00x'}]") << "items: {\"n\":\"" + fffd + "x\"}";
        QTest::newRow("high surrogate at string end") << q("[{'n':'x\\uD800'}]") << "items: {\"n\":\"x" + fffd + "\"}";
        QTest::newRow("high then another escape") << q("[{'n':'\\ud800\\u0041'}]") << "items: {\"n\":\"" + fffd + "A\"}";
        // The first high surrogate has no low one after it and becomes U+FFFD. The second pairs
        // with the low one: 0x10000 + 0x3C * 0x400 + 0x3AC = U+1F3AC, which is F0 9F 8E AC in
        // UTF-8.
        QTest::newRow("two high surrogates, then low") << q("[{'n':'\\ud800\\ud83c\\udfac'}]")
                                                       << "items: {\"n\":\"" + fffd + "\xF0\x9F\x8E\xAC\"}";
        QTest::newRow("surrogate pair kept") << q("[{'n':'\\ud83c\\udfac'}]") << "items: {\"n\":\"\xF0\x9F\x8E\xAC\"}";
        // The backslash before the u is itself escaped, so "ud800" is plain text here and a search
        // for surrogate escapes must leave it alone.
        QTest::newRow("escaped backslash before u") << q("[{'n':'\\\\ud800'}]") << "items: {\"n\":\"\\\\ud800\"}";
        QTest::newRow("surrogate in a key") << q("[{'\\ud800':1}]") << "items: {\"" + fffd + "\":1}";
        // Replacing the surrogate must not hide other damage: the comma before the closing brace
        // still fails the object.
        QTest::newRow("surrogate, object still malformed") << q("[{'n':'\\ud800',}]") << "format: Invalid JSON: ";
        QTest::newRow("bad escape stays an error") << q("[{'n':'\\x41'}]") << "format: Invalid JSON: ";
    }

    void outcomes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // An expected text ending in a colon and a space is matched as a prefix: for "format:
        // Invalid JSON: " only the first 22 characters of the outcome are compared.
        const QString actual = scanWhole(body);
        // JSON errors are compared by kind; the reader's wording is its own.
        QCOMPARE(expected.endsWith(QStringLiteral(": ")) ? actual.left(expected.size()) : actual, expected);
    }

    // Every split point, including inside escapes, between a backslash and its quote and
    // inside multi-byte characters, must give the undivided body's outcome; so must a body
    // fed one byte at a time.
    void splitAnywhereGivesTheSameOutcome()
    {
        for (const QByteArray &body : splitBodies()) {
            const QString whole = scanWhole(body);
            // Both ends are included, so the first and the last cut each give one empty piece.
            for (qsizetype cut = 0; cut <= body.size(); ++cut) {
                const QString split = scanOutcome({body.left(cut), body.mid(cut)});
                if (split != whole)
                    QFAIL(qPrintable(QStringLiteral("body %1 cut at %2: %3 instead of %4")
                                         .arg(QString::fromLatin1(body.toPercentEncoding("{}[]\":,'\\ ")))
                                         .arg(cut)
                                         .arg(split, whole)));
                // Starts at the first cut, so the middle piece is empty once and then grows by
                // three bytes at a time.
                for (qsizetype second = cut; second <= body.size(); second += 3) {
                    const QString three = scanOutcome({body.left(cut), body.mid(cut, second - cut), body.mid(second)});
                    QCOMPARE(three, whole);
                }
            }
            // For the empty body this list stays empty: finish without any feed must give the same
            // outcome as one empty feed.
            QList<QByteArray> bytes;
            for (const char c : body)
                bytes << QByteArray(1, c);
            QCOMPARE(scanOutcome(bytes), whole);
        }
    }

    void pathologicalEscapesStayInsideOneString()
    {
        // Thousands of escapes in one string across pieces: the depth count must not move.
        QByteArray body = "[{\"s\":\"";
        // Each round adds six bytes: an escaped backslash, an escaped quote and a pair of braces.
        // Taking either quote or brace as structure would end the string or the object early.
        for (int i = 0; i < 5000; ++i)
            body += "\\\\\\\"{}";
        body += "\"},{\"t\":1}]";
        QList<QByteArray> pieces;
        // Seven-byte pieces against a six-byte pattern move the cut by one position each time, so
        // all six places in the pattern get cut.
        for (qsizetype at = 0; at < body.size(); at += 7)
            pieces << body.mid(at, 7);
        const QString outcome = scanOutcome(pieces);
        QVERIFY(outcome.startsWith(QStringLiteral("items: {\"s\":")));
        QVERIFY(outcome.endsWith(QStringLiteral("} {\"t\":1}")));
    }

    void oversizedObjectFails()
    {
        // The object is 48 bytes long: 6 before the digits, 40 digits and 2 after them. It
        // therefore fails a limit of 30 and passes one of 60.
        const QByteArray body = q("[{'a':'0123456789012345678901234567890123456789'}]");
        QCOMPARE(scanOutcome({body}, 30), QStringLiteral("format: Catalog record larger than 30 bytes"));
        QCOMPARE(scanOutcome({body}, 60), QStringLiteral("items: {\"a\":\"0123456789012345678901234567890123456789\"}"));
        // Bytes between objects are never buffered, however many.
        QByteArray padded = "[" + QByteArray(100000, ' ') + q("{'a':1}") + QByteArray(100000, '7') + "]";
        // The object itself has 7 bytes. It passes a limit of 20 although 100000 bytes stand on
        // each side of it, so the limit applies to a single object and not to the input.
        QCOMPARE(scanOutcome({padded}, 20), QStringLiteral("items: {\"a\":1}"));
    }

    void sinkFailureStopsTheScan()
    {
        int seen = 0;
        CatalogStreamScanner scanner([&seen](simdjson::dom::object) {
            if (++seen == 2)
                throw IptvNetworkException(QStringLiteral("mapper failed"));
        });
        const QByteArray body = q("[{'a':1},{'b':2},{'c':3}]");
        try {
            scanner.feed(body.constData(), static_cast<std::size_t>(body.size()));
            QFAIL("the sink's failure must pass through");
        } catch (const IptvNetworkException &e) {
            QCOMPARE(e.message(), QStringLiteral("mapper failed"));
        }
        // The count stays at 2 although the same piece holds a third object: the exception ends
        // the feed at once.
        QCOMPARE(seen, 2);
    }

    // The list is sized once, when enough records have been seen, for the length the catalog
    // announces and never beyond the most; an unknown length leaves it to grow.
    void assemblerSizesTheListOnce_data()
    {
        QTest::addColumn<qint64>("totalBytes"); // -1: the body's own length
        QTest::addColumn<qint64>("most");
        QTest::addColumn<bool>("sized");
        QTest::newRow("announced length") << qint64(-1) << qint64(1000) << true;
        // The announced length is far above the real one, so only the cap of 16 keeps the first
        // allocation small. The list must still take all 40 records by growing later.
        QTest::newRow("damaged length, capped") << qint64(1000000000) << qint64(16) << true;
        QTest::newRow("length unknown") << qint64(0) << qint64(1000) << false;
    }

    void assemblerSizesTheListOnce()
    {
        QFETCH(qint64, totalBytes);
        QFETCH(qint64, most);
        QFETCH(bool, sized);
        QByteArray body = "[";
        // Records r0 to r9 take 11 bytes and the others 12, which with commas and brackets makes a
        // body of 511 bytes.
        for (int i = 0; i < 40; ++i)
            body += (i ? "," : "") + QByteArray("{\"id\":\"r") + QByteArray::number(i) + "\"}";
        body += "]";
        const qint64 total = totalBytes < 0 ? body.size() : totalBytes;
        // The 4 in the braces is the record count at which the list is to be sized; the loop below
        // watches for the same number, so the two must change together.
        CatalogItemsAssembler assembler(
            MediaKind::movie,
            [](simdjson::dom::object record, CompactCatalog::Builder &builder) {
                // The text view points into memory of the parser, so it is handed to the builder
                // while the record is still valid. One commit per record gives the 40 entries
                // checked at the end.
                builder.set(CompactCatalog::Text::id, std::string_view(record["id"].get_string().value()));
                builder.commit();
            },
            {total, 4, most}, 8);

        qsizetype capacityWhenSized = -1;
        qsizetype expected = -1;
        for (qsizetype at = 0; at < body.size(); at += 64) {
            const QByteArray piece = body.mid(at, 64);
            // Taken before the feed so that only the piece which carries the count from below 4 to
            // 4 or more is measured.
            const bool before = assembler.size() >= 4;
            assembler.feed(piece.constData(), std::size_t(piece.size()));
            if (!before && assembler.size() >= 4) {
                capacityWhenSized = qsizetype(assembler.capacity());
                // Uses the same inputs that the assembler has at this moment: the records so far,
                // the bytes fed including this piece, the announced length and the cap.
                expected = qsizetype(expectedRecords(assembler.size(), at + piece.size(), total, most));
            }
        }
        assembler.finish();
        // Still -1 if no piece ever crossed the threshold, in which case the capacity checks below
        // would mean nothing.
        QVERIFY(expected > 0);
        if (sized) {
            QVERIFY2(capacityWhenSized >= expected,
                     qPrintable(QStringLiteral("%1 < %2").arg(capacityWhenSized).arg(expected)));
            // The upper bound leaves room for rounding up by the allocator or by growth, but fails
            // for a list sized from the damaged length.
            QVERIFY2(capacityWhenSized < qMax<qsizetype>(2 * expected, 32),
                     qPrintable(QString::number(capacityWhenSized)));
        } else {
            // Shows what sizing would have asked for had the length been known: 4 records in the
            // first 64 bytes of a 511-byte body. A list that merely grows must still be below
            // that.
            const qsizetype ifSized = qsizetype(expectedRecords(4, 64, body.size(), most));
            QVERIFY2(capacityWhenSized < ifSized,
                     qPrintable(QStringLiteral("%1 >= %2").arg(capacityWhenSized).arg(ifSized)));
        }
        // Holds only where the announced length is the true one; the capped list has to grow past
        // its first size, and the one of unknown length was never sized.
        if (totalBytes < 0)
            QCOMPARE(qsizetype(assembler.capacity()), capacityWhenSized); // never grown again

        const CatalogPtr items = assembler.take();
        QCOMPARE(items->size(), 40u);
        QCOMPARE(items->id(0), QStringLiteral("r0"));
        QCOMPARE(items->id(39), QStringLiteral("r39"));
    }

    // Pieces of whole objects as the catalog files hold them are parsed in place; any other
    // shape is left to the scan, with the outcome the scan alone gives.
    void wholeObjectPieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("whole");
        // A piece may open the list, start with the comma that follows the previous piece, or
        // close the list, so all three count as whole.
        QTest::newRow("file blocks") << QList<QByteArray>{q("[{'a':1},{'b':2}"), q(",{'c':3}"), q(",{'d':4}]")} << 3;
        QTest::newRow("one block") << QList<QByteArray>{q("[{'a':1}]")} << 1;
        // The second piece holds no object and goes through the scan, so only the first is
        // counted.
        QTest::newRow("closing bracket alone") << QList<QByteArray>{q("[{'a':1}"), q("]")} << 1;
        QTest::newRow("empty catalog") << QList<QByteArray>{q("[]")} << 1;
        QTest::newRow("comma before the start") << QList<QByteArray>{q(",{'a':1}]")} << 0;
        // Neither half is whole: the first ends inside an object, and by the second the scan is
        // already in the middle of that object.
        QTest::newRow("object split over blocks") << QList<QByteArray>{q("[{'a':1},{'b'"), q(":2}]")} << 0;
        QTest::newRow("array inside") << QList<QByteArray>{q("[[{'a':1}],{'b':2}]")} << 0;
        // The brace stands inside a string, so a search for braces alone would find an object that
        // is not there. Such a piece must be refused before any of its objects is delivered.
        QTest::newRow("brace in a string between objects") << QList<QByteArray>{q("[{'a':1},'{',{'b':2}]")} << 0;
        QTest::newRow("scalar between objects") << QList<QByteArray>{q("[{'a':1},5,{'b':2}]")} << 0;
        QTest::newRow("malformed object") << QList<QByteArray>{q("[{'a':1}"), q(",{'b':}]")} << 1;
        QTest::newRow("bad UTF-8") << QList<QByteArray>{QByteArray("[{\"a\":\"\xC0\xAF\"}]")} << 0;
        QTest::newRow("after the scan left a string open")
            << QList<QByteArray>{q("[{'a':'x"), q(",{'b':1}"), q("'}]")} << 0;
    }

    void wholeObjectPieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, whole);
        int taken = -1;
        const QString actual = scanOfferingWhole(pieces, &taken);
        QCOMPARE(actual, scanOutcome(pieces));
        // The count is compared only after success, because a failed scan leaves it at -1.
        if (actual.startsWith(QStringLiteral("items")))
            QCOMPARE(taken, whole);
    }

    // Whole pieces and writable pieces give the plain scan's outcome at every split.
    void wholeObjectPiecesAtEverySplit()
    {
        for (const QByteArray &body : splitBodies()) {
            for (qsizetype at = 0; at <= body.size(); ++at) {
                // Cuts inside an object or string make the scanner go from a refused piece to the
                // next offer with its state half way, which the hand-made rows cover only in a few
                // places.
                const QList<QByteArray> pieces{body.left(at), body.mid(at)};
                const QString expected = scanOutcome(pieces);
                QCOMPARE(scanOfferingWhole(pieces), expected);
                QCOMPARE(scanWritable(pieces), expected);
            }
        }
    }

    void utf8Validator_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("malformedAt"); // -1: valid
        QTest::newRow("ascii") << QByteArray("plain") << -1;
        QTest::newRow("two three four") << QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC") << -1;
        QTest::newRow("stray continuation") << QByteArray("ab\x80") << 2;
        QTest::newRow("bad second byte") << QByteArray("abc\xE2(x") << 3;
        QTest::newRow("C1 lead") << QByteArray("\xC1\x81") << 0;
        QTest::newRow("F5 lead") << QByteArray("x\xF5\x80\x80\x80") << 1;
        QTest::newRow("E0 overlong") << QByteArray("\xE0\x80\x80") << 0;
        // The bad lead byte follows 200 + 2 + 100 valid bytes, so its offset is 302. The long
        // ASCII runs also test any fast path that takes many bytes at a time.
        QTest::newRow("long valid run then error")
            << QByteArray(QByteArray(200, 'a') + "\xC3\xA9" + QByteArray(100, 'b') + "\xC3" + "z") << 302;
    }

    void utf8Validator()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, malformedAt);
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            // A new validator for each cut, since it carries an unfinished character from one
            // check to the next.
            Utf8StreamValidator validator;
            auto first = validator.check(bytes.constData(), static_cast<std::size_t>(cut));
            std::optional<std::int64_t> found = first;
            if (!first) {
                const auto second = validator.check(bytes.constData() + cut, static_cast<std::size_t>(bytes.size() - cut));
                // The second offset counts from the start of its own piece and is negative when
                // the character began in the first. For "abc", E2, "(x" cut at 4, the second check
                // gives -1, and -1 + 4 = 3 is the place of the lead byte.
                if (second)
                    found = *second + cut;
            }
            QCOMPARE(found ? int(*found) : -1, malformedAt);
        }
    }
};

// Runs without a GUI application object. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogStream)
#include "tst_catalog_stream.moc"
