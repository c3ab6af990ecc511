/*
 * Exercises the catalog cache of the profile store: item records as JSON text, sealed section
 * files, the compact binary form, the older single file and store key, and the refresh markers. A
 * test saves through the store or plants bytes straight on disk, then reads back through the store
 * or its private helpers and compares whole items. The item builders put a marker password into
 * the stream URL, so raw file bytes can be searched for it. Failures are provoked in two ways: a
 * flush hook that throws or signs out in the middle of a write, and damaged(), which spoils a
 * finished file. The environment is rebuilt around each test, so nothing stored by one is seen by
 * the next.
 */
#include "core/catalog_file.h"
#include "core/platform/http_client.h"
#include "core/secure_profile_store_p.h"
#include "core/section_summary.h"

#include "support/catalog_items.h"
#include "support/temp_store.h"
#include <QBuffer>
#include "support/test_util.h"

using namespace tiravond;
using namespace tiravond::test;

namespace {
IptvItem item(const QString &id, MediaKind kind, const QString &name = QString())
{
    IptvItem i;
    i.id = id;
    i.name = name.isEmpty() ? QStringLiteral("Item ") + id : name;
    i.kind = kind;
    i.streamUrl = QStringLiteral("http://p.test/%1/user/secretpw/%2.mp4").arg(mediaKindName(kind), id);
    return i;
}

// Ids are the prefix plus a running number from 0, so items(movie, 3, "m") gives m0, m1, m2.
// Different prefixes let a test tell which save a read-back item came from. A count of 0 gives an
// empty list.
QList<IptvItem> items(MediaKind kind, int count, const QString &prefix)
{
    QList<IptvItem> list;
    for (int i = 0; i < count; ++i)
        list.append(item(prefix + QString::number(i), kind));
    return list;
}

// Keeps the order of the list, so comparing the result checks the order of a merge as well as its
// members.
QStringList ids(const QList<IptvItem> &list)
{
    QStringList out;
    for (const IptvItem &i : list)
        out.append(i.id);
    return out;
}

// A path that cannot be opened gives empty bytes, the same as an empty file. Tests that care about
// the difference ask QFile::exists or check the magic.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from the function they stand in, so a failure here marks the test as
// failed but does not stop the caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A sealed catalog file damaged as a test row names it: its final block cut inside ("cut 40")
// or missing whole ("last block"), the byte at flipAt flipped ("flip"), only its header left
// ("header"), bytes after its final block ("append"), or the catalog text's magic ("magic").
QByteArray damaged(QByteArray content, const QString &damage, qsizetype flipAt)
{
    // The header is the magic plus 24 bytes, and the first block's length prefix starts right
    // behind it. Both the "header" damage and the walk over the blocks count from this offset.
    const qsizetype headerEnd = qsizetype(sizeof(catalog_file::kMagic)) + 24;
    if (damage == QLatin1String("cut 40"))
        content.chop(40);
    if (damage == QLatin1String("header"))
        content.truncate(headerEnd);
    // XOR with 0x01 changes a single bit and leaves the file's length alone, so the reader has to
    // notice the content itself.
    if (damage == QLatin1String("flip"))
        content[flipAt] = static_cast<char>(content[flipAt] ^ 0x01);
    // Read as a length prefix, these bytes announce a block of 16 bytes that is not there. The
    // explicit 4 is needed because append() without a size would stop at the first zero byte.
    if (damage == QLatin1String("append"))
        content.append("\x10\0\0\0", 4);
    // Leaves the bytes behind the magic as they were, so what a reader of the compact form meets
    // is a file that announces itself as the text form.
    if (damage == QLatin1String("magic"))
        content.replace(0, qsizetype(sizeof(catalog_file::kMagic)), QByteArray(catalog_file::kMagic, 8));
    if (damage == QLatin1String("last block")) {
        // Walk the length prefixes to where the final block begins (the files hold several).
        qsizetype at = headerEnd;
        // Trails one block behind the walk: when the walk passes the end, this is the offset of
        // the final block's length prefix.
        qsizetype last = at;
        while (at < content.size()) {
            last = at;
            const auto *length = reinterpret_cast<const unsigned char *>(content.constData() + at);
            // A block is a four-byte length, low byte first, followed by that many bytes. The
            // prefix 10 01 00 00 means 16 + 256 = 272, so the walk moves on by 276. The top byte
            // is made unsigned before the shift because a value of 128 or more shifted by 24 does
            // not fit an int.
            at += 4 + qsizetype(length[0] | length[1] << 8 | length[2] << 16 | uint32_t(length[3]) << 24);
        }
        // With a single block there would be nothing but the header left, which is a row of its
        // own, so the content becomes empty instead. The text reader accepts an empty file, so a
        // test of it that saved too few records for two blocks fails rather than repeating the
        // header row.
        content.truncate(last > headerEnd ? last : 0);
    }
    return content;
}

// The rows of damaged() that any sealed catalog file is read with.
void addDamageRows()
{
    // The column is declared here too, so a test that adds rows of its own must do so after
    // calling this function.
    QTest::addColumn<QString>("damage");
    QTest::newRow("last block cut inside") << "cut 40";
    QTest::newRow("last block missing whole") << "last block";
    QTest::newRow("flipped byte") << "flip";
    QTest::newRow("only the header") << "header";
    QTest::newRow("bytes after the final block") << "append";
}

// Unpacks a compact catalog into items first, so both forms can be compared with the same list of
// ids.
QStringList ids(const CatalogPtr &catalog)
{
    return ids(itemsOf(catalog));
}

// The parsed elements point into memory owned by the simdjson parser, so the parser has to live
// until the item has been built from them. Errors from parsing or from reading the fields pass
// through to the caller as exceptions.
IptvItem parseRecord(const QByteArray &json)
{
    simdjson::dom::parser parser;
    return SecureProfileStorePrivate::_itemFromJson(json::asObject(json::parse(parser, json)));
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot of the same name without the suffix, and QFETCH finds a column by its name and type, so
// both must agree between the two.
class TestCatalogCache : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row of a data-driven test as well, so one row's files cannot decide the
    // result of the next.
    void init() { m_env = std::make_unique<TempStore>(); }
    // Qt Test calls this even when a check failed and the test returned early, so a failed row
    // does not leave its store behind for the next.
    void cleanup() { m_env.reset(); }

    // Compares the exact bytes, which pins the order of the keys and the way values are written as
    // well as the values themselves. The read back then shows that nothing is lost.
    void itemRecordHasElevenKeysInOrder()
    {
        // The name has letters outside ASCII and must appear in the record as plain UTF-8, not as
        // escapes; the line break in the description, in contrast, must be escaped.
        IptvItem full = item(QStringLiteral("7"), MediaKind::movie, QStringLiteral("Çay «1»"));
        full.logoUrl = QStringLiteral("http://img/7.png");
        full.group = QStringLiteral("Drama");
        full.description = QStringLiteral("line\nbreak");
        full.rating = QStringLiteral("7.5");
        full.resumePosition = Millis(61000);
        full.resumeDuration = Millis(5400000);
        full.subtitles = {SubtitleTrack{QStringLiteral("English"), QStringLiteral("http://s/en.srt")}};
        QCOMPARE(SecureProfileStorePrivate::_itemToJson(full),
                 QByteArray("{\"id\":\"7\",\"name\":\"Çay «1»\",\"kind\":\"movie\","
                            "\"streamUrl\":\"http://p.test/movie/user/secretpw/7.mp4\",\"logoUrl\":\"http://img/7.png\","
                            "\"group\":\"Drama\",\"description\":\"line\\nbreak\",\"rating\":\"7.5\","
                            "\"resumePositionMs\":61000,\"resumeDurationMs\":5400000,"
                            "\"subtitles\":[{\"label\":\"English\",\"url\":\"http://s/en.srt\"}]}"));
        QCOMPARE(parseRecord(SecureProfileStorePrivate::_itemToJson(full)), full);

        // An item with nothing but id and name still writes the eleven keys: unset fields become
        // null, the subtitles an empty array, and the kind the default live.
        const IptvItem bare{QStringLiteral("1"), QStringLiteral("n")};
        QCOMPARE(SecureProfileStorePrivate::_itemToJson(bare),
                 QByteArray("{\"id\":\"1\",\"name\":\"n\",\"kind\":\"live\",\"streamUrl\":null,\"logoUrl\":null,"
                            "\"group\":null,\"description\":null,\"rating\":null,\"resumePositionMs\":null,"
                            "\"resumeDurationMs\":null,\"subtitles\":[]}"));
        QCOMPARE(parseRecord(SecureProfileStorePrivate::_itemToJson(bare)), bare);
    }

    // The guide keys come after the eleven fixed ones and are left out when unset, as the bare
    // record of the test above shows.
    void guideFieldsReadBothWays()
    {
        IptvItem channel{QStringLiteral("9"), QStringLiteral("News")};
        channel.epgChannelId = QStringLiteral("news.uk");
        channel.archiveDays = 3;
        const QByteArray record = SecureProfileStorePrivate::_itemToJson(channel);
        // The closing brace is part of the comparison, so the check also fails if another key
        // follows the guide keys.
        QVERIFY(record.endsWith(",\"subtitles\":[],\"epgChannelId\":\"news.uk\",\"archiveDays\":3}"));
        QCOMPARE(parseRecord(record), channel);

        // An older reader knows only the eleven keys: a record with the guide keys must read the
        // same for it (unknown keys are passed over), and an older record reads without them.
        IptvItem plain = channel;
        plain.epgChannelId.reset();
        plain.archiveDays = 0;
        // Cuts the record just before the guide keys and closes it again, which gives the text of
        // a record written without them. It must read as an item with no guide id and 0 archive
        // days.
        QCOMPARE(parseRecord(record.left(record.indexOf(",\"epgChannelId\"")) + "}"), plain);
        // The unknown key holds a nested object with an array, so passing over it means skipping a
        // whole value, not just a plain one. The kind is missing too and falls back to live.
        QCOMPARE(parseRecord(q("{'id':'9','name':'News','future':{'x':[1]},'epgChannelId':'news.uk','archiveDays':3}")),
                 channel);
        // A number given as text is not converted: the field keeps its default of 0 and the rest
        // of the record still reads.
        QCOMPARE(parseRecord(q("{'id':'9','name':'News','archiveDays':'3'}")).archiveDays, 0);
    }

    void channelNumberReadsBothWays()
    {
        IptvItem channel{QStringLiteral("9"), QStringLiteral("News")};
        // The leading zeros show that the number is kept as text; stored as an integer it would
        // come back as 7.
        channel.channelNumber = QStringLiteral("007");
        const QByteArray record = SecureProfileStorePrivate::_itemToJson(channel);
        QVERIFY(record.endsWith(",\"subtitles\":[],\"channelNumber\":\"007\"}"));
        QCOMPARE(parseRecord(record), channel);
        // Written only when there is one; an older record reads without it.
        channel.channelNumber.reset();
        QVERIFY(!SecureProfileStorePrivate::_itemToJson(channel).contains("channelNumber"));
        QCOMPARE(parseRecord(record.left(record.indexOf(",\"channelNumber\"")) + "}"), channel);
        // An explicit null reads the same as a missing key.
        QCOMPARE(parseRecord(q("{'id':'9','name':'News','channelNumber':null}")), channel);
    }

    void itemRecordReadRules_data()
    {
        // The second column names the member that the test turns into text for comparison with the
        // third. "<absent>" stands for an optional without a value, which is different from an
        // empty text.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown kind is live") << q("{'id':'1','name':'n','kind':'radio'}") << "kind" << "live";
        QTest::newRow("missing kind is live") << q("{'id':'1','name':'n'}") << "kind" << "live";
        QTest::newRow("series kind") << q("{'kind':'series'}") << "kind" << "series";
        QTest::newRow("missing name") << q("{'id':'1'}") << "name" << "Untitled";
        QTest::newRow("missing id") << q("{'name':'n'}") << "id" << "";
        // The id is lenient about its type and takes a number as text, while fields such as
        // streamUrl or group make the whole record fail for the same input.
        QTest::newRow("numeric id as text") << q("{'id':42}") << "id" << "42";
        QTest::newRow("first duplicate wins") << q("{'id':'a','id':'b'}") << "id" << "a";
        // Fractions are rounded to the nearest millisecond, with the half going up: 1234.5 becomes
        // 1235, and 99.4 in the duration row becomes 99.
        QTest::newRow("real position rounded") << q("{'resumePositionMs':1234.5}") << "position" << "1235";
        QTest::newRow("integer position") << q("{'resumePositionMs':90000}") << "position" << "90000";
        QTest::newRow("text position absent") << q("{'resumePositionMs':'1234'}") << "position" << "<absent>";
        QTest::newRow("real duration rounded down") << q("{'resumeDurationMs':99.4}") << "duration" << "99";
        QTest::newRow("null stream absent") << q("{'streamUrl':null}") << "streamUrl" << "<absent>";
        // Traced through: the first track has no label and gets "Subtitle"; 7 and 'x' are not
        // objects and are skipped; the third has no url and gets an empty one; the label 3 is
        // taken as text and its null url is empty. Joined, that is "Subtitle=u1;L=;3=".
        QTest::newRow("subtitle defaults")
            << q("{'subtitles':[{'url':'u1'},7,'x',{'label':'L'},{'label':3,'url':null}]}") << "subtitles"
            << "Subtitle=u1;L=;3=";
        QTest::newRow("subtitles not an array") << q("{'subtitles':{'label':'L'}}") << "subtitles" << "";
    }

    void itemRecordReadRules()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const IptvItem read = parseRecord(record);
        // Turns an optional time into its count of milliseconds, or into the marker that the rows
        // use for a missing value.
        auto millis = [](const std::optional<Millis> &m) {
            return m ? QString::number(m->count()) : QStringLiteral("<absent>");
        };
        QString actual;
        if (field == QLatin1String("kind"))
            actual = mediaKindName(read.kind);
        else if (field == QLatin1String("name"))
            actual = read.name;
        else if (field == QLatin1String("id"))
            actual = read.id;
        else if (field == QLatin1String("position"))
            actual = millis(read.resumePosition);
        else if (field == QLatin1String("duration"))
            actual = millis(read.resumeDuration);
        else if (field == QLatin1String("streamUrl"))
            actual = read.streamUrl.value_or(QStringLiteral("<absent>"));
        else {
            // Reached for any field name not tested above, so a row with a new field needs a
            // branch of its own or it would be compared with the subtitles.
            QStringList tracks;
            for (const SubtitleTrack &t : read.subtitles)
                tracks.append(t.label + QLatin1Char('=') + t.url);
            actual = tracks.join(QLatin1Char(';'));
        }
        QCOMPARE(actual, expected);
    }

    void textFieldOfAnotherTypeIsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("record");
        // Builds one record per key, for example {"id":"1","group":5}. These fields take text or
        // null; a number is not converted but makes the record unreadable.
        for (const char *key : {"streamUrl", "logoUrl", "group", "description", "rating"})
            QTest::newRow(key) << (QByteArray("{\"id\":\"1\",\"") + key + "\":5}");
    }

    void textFieldOfAnotherTypeIsUnreadable()
    {
        QFETCH(QByteArray, record);
        QVERIFY_THROWS_EXCEPTION(FormatError, parseRecord(record));
    }

    void sectionFileIsProtectedAndReadsBack()
    {
        QList<IptvItem> movies = items(MediaKind::movie, 3, QStringLiteral("m"));
        movies[1].subtitles = {SubtitleTrack{QStringLiteral("Français"), QStringLiteral("http://s/fr.srt")}};
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, movies)).ok());
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie);
        // Pins the file name, since a catalog already on disk is found again by that name alone.
        QCOMPARE(path, QDir::toNativeSeparators(m_env->supportDir + QStringLiteral("/tiravond_catalog_v2_movie.json")));
        const QByteArray content = fileBytes(path);
        QVERIFY(catalog_file::isProtected(content));
        // Looks for the password from the stream URLs in the raw bytes: it must not be readable
        // without the key.
        QVERIFY(!content.contains("secretpw"));
        // A save writes to a ".tmp" beside the target first; once it has succeeded, nothing of
        // that must remain.
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        const auto read = run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path));
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        QCOMPARE(*read.value, movies);
    }

    void flushEvery250Records_data()
    {
        QTest::addColumn<int>("count");
        // The expected arguments of the flush hook, in order. The hook runs right after a record
        // that follows a full group of 250, so 251 records give one call with 251 and 501 give
        // calls with 251 and 501. Exactly 250 records give none.
        QTest::addColumn<QList<qsizetype>>("flushes");
        QTest::newRow("empty") << 0 << QList<qsizetype>{};
        QTest::newRow("250") << 250 << QList<qsizetype>{};
        QTest::newRow("251") << 251 << QList<qsizetype>{251};
        QTest::newRow("501") << 501 << QList<qsizetype>{251, 501};
    }

    void flushEvery250Records()
    {
        QFETCH(int, count);
        QFETCH(QList<qsizetype>, flushes);
        QList<qsizetype> seen;
        // The hook has to be in place before the save starts. It receives the number of records
        // written so far, not the size of the last group.
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = [&seen](qsizetype written) { seen.append(written); };
        const QList<IptvItem> list = items(MediaKind::live, count, QStringLiteral("c"));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, list)).ok());
        QCOMPARE(seen, flushes);

        // Opens the sealed file with the store's own key to look at the text itself, since a flush
        // that lost or doubled a comma between two records would be visible there.
        const QByteArray text =
            catalog_file::catalogText(fileBytes(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live)),
                                      run(m_env->protection->fileKey()).value.value());
        QVERIFY(text.startsWith('[') && text.endsWith(']'));
        // These items have no subtitles, so "},{" occurs just between records: 251 records have
        // 250 of them. qMax keeps the expected value at 0 for the empty list, where count - 1
        // would be -1.
        QCOMPARE(text.count("},{"), qMax(0, count - 1));
        if (count == 0)
            QCOMPARE(text, QByteArray("[]"));
        QCOMPARE(catalog_file::itemsFromCatalogText(text), list);
    }

    void failedWriteKeepsPreviousFile()
    {
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie);
        const QList<IptvItem> previous = items(MediaKind::movie, 3, QStringLiteral("old"));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, previous)).ok());
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = [](qsizetype) {
            throw StoreException(QStringLiteral("disk full"));
        };
        // With 600 records the hook is first called at 251 and throws there, so the write breaks
        // off with part of the catalog already produced. The exception must come back as the error
        // of the save.
        const auto failed = run(m_env->store->saveCatalogSection(MediaKind::movie, items(MediaKind::movie, 600, QStringLiteral("new"))));
        QVERIFY(failed.errorAs<StoreException>());
        // The finished file is replaced after a complete write, so the three earlier items must
        // still read back.
        QCOMPARE(*run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path)).value, previous);

        // The interrupted ".tmp" is gone: on a full disk it would keep the disk full.
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = nullptr;
        const QList<IptvItem> next = items(MediaKind::movie, 2, QStringLiteral("next"));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, next)).ok());
        QCOMPARE(*run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path)).value, next);
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // A sign-out while a section is written leaves no catalog file: the write in progress is
    // discarded, the section written before is gone.
    void signOutDuringAWriteLeavesNoCatalog()
    {
        SecureProfileStore &store = *m_env->store;
        QVERIFY(run(store.save(IptvProfile{QStringLiteral("http://p.test"), QStringLiteral("u"), QStringLiteral("p")})).ok());
        // Gives the sign-out a finished section to remove, besides the one that is being written
        // when it starts.
        QVERIFY(run(store.saveCatalogSection(MediaKind::live, items(MediaKind::live, 3, QStringLiteral("l")))).ok());
        // Kept outside the hook because the hook cannot wait for the sign-out: it runs inside the
        // write. A QCoro task starts running as soon as it is created, so the sign-out is under
        // way while the write goes on, and its end is awaited further down.
        std::optional<QCoro::Task<void>> signOut;
        SecureProfileStorePrivate::onCatalogFlush(store) = [&](qsizetype) {
            // 600 records call the hook twice, at 251 and 501; the sign-out must be started once.
            if (!signOut)
                signOut.emplace(store.clear());
        };
        const auto written = run(store.saveCatalogSection(MediaKind::movie, items(MediaKind::movie, 600, QStringLiteral("m"))));
        QVERIFY(signOut);
        QVERIFY(run(std::move(*signOut)).ok());
        // The overtaken save must report an error and not success, because its caller would
        // otherwise believe that the section is stored.
        QVERIFY2(written.errorAs<StoreException>(), qPrintable(describe(written.error)));
        // The pattern matches both stored forms and a ".tmp" as well, so a half-written file would
        // be noticed too.
        QCOMPARE(QDir(m_env->supportDir).entryList({QStringLiteral("tiravond_catalog_*")}), QStringList());
        QVERIFY(run(store.readCatalog()).value->isEmpty());
    }

    void leftoverTmpIsOverwritten()
    {
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::series);
        // Far longer than four records need, so if the old content were not cut off, its tail
        // would remain behind the final block and the read would fail.
        writeFile(path + QStringLiteral(".tmp"), QByteArray(100000, 'x'));
        const QList<IptvItem> series = items(MediaKind::series, 4, QStringLiteral("s"));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::series, series)).ok());
        QCOMPARE(*run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path)).value, series);
    }

    void damagedProtectedFileFailsToRead_data()
    {
        addDamageRows();
    }

    void damagedProtectedFileFailsToRead()
    {
        QFETCH(QString, damage);
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = nullptr;
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live);
        // 300 records go past the flush at 251, which gives the file a second block. The "last
        // block" row needs that, as damaged() would otherwise empty the file.
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, items(MediaKind::live, 300, QStringLiteral("l")))).ok());
        // Ten bytes before the end lies within the final block, so the flipped bit is in sealed
        // content and not in the header. The other kinds of damage ignore the offset.
        const QByteArray content = damaged(fileBytes(path), damage, fileBytes(path).size() - 10);
        writeFile(path, content);
        QVERIFY(run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path)).errorAs<StoreException>());
    }

    // A block length that claims more than the file holds is damage found before any room is
    // taken for it: the reader never asks for more than the bytes left.
    void damagedBlockLengthAsksForNothing_data()
    {
        QTest::addColumn<int>("block"); // which block's length is damaged (0 = first)
        QTest::addColumn<qint64>("excess"); // claimed minus the bytes left; -1: the largest length
        QTest::newRow("first block, far past the end") << 0 << qint64(-1);
        QTest::newRow("first block, one past the end") << 0 << qint64(1);
        QTest::newRow("final block, one past the end") << 1 << qint64(1);
        QTest::newRow("final block, far past the end") << 1 << qint64(-1);
    }

    void damagedBlockLengthAsksForNothing()
    {
        QFETCH(int, block);
        QFETCH(qint64, excess);
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie);
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, items(MediaKind::movie, 300, QStringLiteral("m")))).ok());
        QByteArray content = fileBytes(path);
        // Starts at the first block's length prefix; the loop then steps over as many whole blocks
        // as the row asks for and leaves the offset at the prefix to be damaged.
        qsizetype at = qsizetype(sizeof(catalog_file::kMagic)) + 24;
        for (int i = 0; i < block; ++i) {
            const auto *length = reinterpret_cast<const unsigned char *>(content.constData() + at);
            at += 4 + qsizetype(length[0] | length[1] << 8 | length[2] << 16 | uint32_t(length[3]) << 24);
        }
        // Makes sure that the prefix and at least one byte behind it exist, so that a real block
        // is damaged and the writes below stay inside the array.
        QVERIFY(at + 4 < content.size());
        // With 100 bytes behind the prefix and an excess of 1, the block claims 101. A negative
        // excess sets all 32 bits, the largest length that the prefix can hold.
        const uint32_t claimed = excess < 0 ? 0xFFFFFFFFu : uint32_t(content.size() - at - 4 + excess);
        // Writes the length back low byte first, the order in which the loop above reads it.
        for (int i = 0; i < 4; ++i)
            content[at + i] = char(claimed >> (8 * i));

        QBuffer source(&content);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const SecretKey key = *run(m_env->protection->fileKey()).value;
        // Drives the block reader directly, because the store's result would show that the read
        // failed but not how much room was asked for.
        catalog_file::SealedBlocks blocks(source, key);
        QByteArray room;
        for (int i = 0; i < block; ++i) {
            // The blocks before the damaged one must still read normally: the caller asks for the
            // size, makes room for it, and then has the block filled in.
            room.resize(blocks.nextSize());
            QVERIFY(blocks.next(room.data()) > 0);
        }
        // A length that cannot be true is answered with 0, so a caller that sizes its buffer by it
        // takes no memory. The error itself comes from the next() call that follows.
        QCOMPARE(blocks.nextSize(), qsizetype(0));
        QVERIFY_THROWS_EXCEPTION(StoreException, blocks.next(room.data()));

        // The same bytes once more by way of the store, where the damage must arrive as an error
        // of the read and not as a shortened list.
        writeFile(path, content);
        QVERIFY(run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path)).errorAs<StoreException>());
    }

    // A count in the text is no licence to reserve either: "[1,1,1,...]" has an element every
    // two bytes, and the list reserved for it stays within what those bytes can hold as records.
    void elementCountOfTextReservesNoMoreThanItsBytes()
    {
        QByteArray text = "[";
        // Makes 200000 elements that are not records, in about 400 KB of text, followed by a
        // single real one. One reserved item per element would need 200001 times the size of an
        // item, many times more than the text.
        for (int i = 0; i < 200000; ++i)
            text += "1,";
        text += q("{'id':'1','name':'One','kind':'live'}]");
        const QList<IptvItem> read = catalog_file::itemsFromCatalogText(catalog_file::catalogText(text, {}));
        QCOMPARE(read.size(), 1);
        // Measures the capacity, not the size: the list holds one item either way, and a
        // reservation that is too large shows up nowhere else.
        QVERIFY2(read.capacity() * qsizetype(sizeof(IptvItem)) <= text.size(),
                 qPrintable(QStringLiteral("%1 items reserved for %2 bytes").arg(read.capacity()).arg(text.size())));
    }

    void unprotectedCatalogTextIsRead()
    {
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live);
        // Plain text without the magic or a seal. The 5 is not an object and is passed over, and
        // the second record has no name, so two items are expected, the latter called "Untitled".
        writeFile(path, q("[{'id':'1','name':'One','kind':'live'},5,{'id':'2','kind':'live'}]"));
        auto read = run(m_env->store->readCatalog());
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        QCOMPARE(ids(*read.value), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(read.value->at(1).name, QStringLiteral("Untitled"));

        // Both ways of reading must agree on the plain text: the whole catalog as a list, and the
        // single section in compact form.
        QCOMPARE(itemsOf(*run(m_env->store->readCatalogSection(MediaKind::live)).value), *read.value);

        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, *read.value)).ok());
        // Saving the items just read replaces the plain text with a sealed file under the same
        // name.
        QVERIFY(catalog_file::isProtected(fileBytes(path)));
        QCOMPARE(*run(m_env->store->readCatalog()).value, *read.value);

        // A record of another kind has no row in this section.
        writeFile(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie),
                  q("[{'id':'3','kind':'live'},{'id':'4','kind':'movie'},{'id':'5'}]"));
        // Record 3 says live and record 5, without a kind, defaults to live, so 4 alone belongs to
        // the movie section.
        QCOMPARE(ids(*run(m_env->store->readCatalogSection(MediaKind::movie)).value), QStringList{QStringLiteral("4")});
    }

    // The compact form is stored as it lies in memory, in its own protected file, and reads back
    // as the items across many blocks. Each form's save removes the other's file, so the section
    // always reads as the catalog saved last.
    void compactFormIsStoredAsItIs()
    {
        QList<IptvItem> list = items(MediaKind::live, 30000, QStringLiteral("c")); // records in two blocks
        // The changed rows are cases that the compact form could lose: quotes, a backslash and a
        // control character here, then odd URLs, missing values, empty values and rare fields.
        list[0].name = QStringLiteral("Çay «1» \"quoted\" \\ \u0001");
        // Shares neither host nor path layout with the URLs of the other rows, so it must come
        // back although it cannot be rebuilt from their common pattern.
        list[1].streamUrl = QStringLiteral("http://direct.test/other/name.m3u8");
        // No value at all, while the logo of the next row holds an empty text. The two are
        // different optionals and must still differ after reading.
        list[2].streamUrl.reset();
        list[3].logoUrl = QString();
        list[3].group = QStringLiteral("News");
        list[4].group = QStringLiteral("News");
        list[4].description = QStringLiteral("line\nbreak");
        list[4].rating = QStringLiteral("6.1");
        list[5].subtitles = {SubtitleTrack{QStringLiteral("English"), QStringLiteral("http://s/en.srt")}};
        list[6].epgChannelId = QStringLiteral("ch.six");
        list[6].archiveDays = 3;
        list[6].channelNumber = QStringLiteral("6");
        // An empty channel number is again not the same as none; the rows without a change have
        // none.
        list[7].channelNumber = QString();
        list[8].channelNumber = QStringLiteral("0 8 «b»");
        // An empty text at the very end, where a wrong last offset would show.
        list[29999].id = QString();
        const QString textFile = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live);
        const QString imageFile = SecureProfileStorePrivate::_sectionImageFile(MediaKind::live);
        QCOMPARE(imageFile,
                 QDir::toNativeSeparators(m_env->supportDir + QStringLiteral("/tiravond_catalog_v3_live.bin")));

        // Puts a text file in place first, so that the compact save has something to remove.
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, list.mid(0, 2))).ok());
        QVERIFY(QFile::exists(textFile));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, CompactCatalog::fromItems(MediaKind::live, list)))
                    .ok());
        QVERIFY(!QFile::exists(textFile));
        QVERIFY(!QFile::exists(imageFile + QStringLiteral(".tmp")));
        const QByteArray content = fileBytes(imageFile);
        QVERIFY(catalog_file::startsWith(content, catalog_file::kImageMagic));
        QVERIFY(!content.contains("secretpw"));
        // The name of an item is another text that must not be readable in the raw bytes.
        QVERIFY(!content.contains("Item c1"));

        const auto read = run(m_env->store->readCatalogSection(MediaKind::live));
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        QCOMPARE(itemsOf(*read.value), list);
        QCOMPARE(*run(m_env->store->readCatalog()).value, list);
        // The count has to match without the test handing it over; the -1 stands for no stored
        // count, which would otherwise look like an empty section.
        QCOMPARE(run(section_summary::readCount(*m_env->store, MediaKind::live)).value->value_or(-1), qint64(30000));

        // A write that fails half-way leaves the stored catalog as it was.
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = [](qsizetype) {
            throw StoreException(QStringLiteral("disk full"));
        };
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live,
                                                     CompactCatalog::fromItems(MediaKind::live, list.mid(5))))
                    .errorAs<StoreException>());
        SecureProfileStorePrivate::onCatalogFlush(*m_env->store) = nullptr;
        // The interrupted save held list.mid(5), which is 29995 items, so 30000 shows that the
        // earlier catalog is the one still stored.
        QCOMPARE(run(m_env->store->readCatalogSection(MediaKind::live)).value->get()->size(), 30000u);

        const QList<IptvItem> later = items(MediaKind::live, 3, QStringLiteral("later"));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, later)).ok());
        // The opposite direction: saving the text form must remove the compact file, or the
        // section could read as the catalog saved before.
        QVERIFY(!QFile::exists(imageFile));
        QCOMPARE(itemsOf(*run(m_env->store->readCatalogSection(MediaKind::live)).value), later);

        // An empty catalog is a header alone.
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::live, CompactCatalog::emptyOf(MediaKind::live))).ok());
        const auto empty = run(SecureProfileStorePrivate::_readCatalogImage(*m_env->store, imageFile, MediaKind::live));
        QVERIFY2(empty.ok(), qPrintable(describe(empty.error)));
        // The outer optional tells whether there was a stored catalog at all. An empty one must be
        // present and have no rows, since a missing one would send the reader on to the older
        // forms.
        QVERIFY(empty.value->has_value() && (**empty.value)->empty());
    }

    // A stored compact catalog that is damaged, or of another section, does not read; the section
    // then comes from the older forms (here the older store key).
    void damagedStoredCatalogFailsToRead_data()
    {
        addDamageRows();
        // These two rows are for the compact form alone. damaged() knows "magic" but returns the
        // content unchanged for "kind", which the test handles itself.
        QTest::newRow("catalog text magic") << "magic";
        QTest::newRow("another section's file") << "kind";
    }

    void damagedStoredCatalogFailsToRead()
    {
        QFETCH(QString, damage);
        const QString path = SecureProfileStorePrivate::_sectionImageFile(MediaKind::movie);
        const CatalogPtr movies =
            CompactCatalog::fromItems(MediaKind::movie, items(MediaKind::movie, 30000, QStringLiteral("m")));
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, movies)).ok());
        // The middle of the file is far from the header and from the final bytes, so the "flip"
        // row hits sealed content. 30000 records give several blocks for the "last block" row.
        QByteArray content = damaged(fileBytes(path), damage, fileBytes(path).size() / 2);
        if (damage == QLatin1String("kind")) {
            QVERIFY(
                run(m_env->store->saveCatalogSection(
                        MediaKind::series,
                        CompactCatalog::fromItems(MediaKind::series, {item(QStringLiteral("s"), MediaKind::series)})))
                    .ok());
            // An intact file of the same store in the wrong place: nothing in it is broken, so it
            // has to be refused because its section is not the one asked for.
            content = fileBytes(SecureProfileStorePrivate::_sectionImageFile(MediaKind::series));
        }
        writeFile(path, content);
        const auto read = run(SecureProfileStorePrivate::_readCatalogImage(*m_env->store, path, MediaKind::movie));
        QVERIFY(!read.ok());
        // Either type counts as a refusal here, whereas the test of the damaged text file insists
        // on StoreException.
        QVERIFY(read.errorAs<StoreException>() || read.errorAs<FormatError>());

        const QList<IptvItem> older{item(QStringLiteral("M1"), MediaKind::movie)};
        QVERIFY(run(SecureProfileStorePrivate::_saveItems(
                        *m_env->store, QString::fromLatin1(SecureProfileStore::kOlderCatalogKey), older))
                    .ok());
        // The direct read above must fail, but a read of the section must not: it passes over the
        // unreadable file and finds M1 under the older key.
        QCOMPARE(itemsOf(*run(m_env->store->readCatalogSection(MediaKind::movie)).value), older);
    }

    void catalogFileContentRules_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        // Empty content and JSON that is not an array are catalogs without items, not errors.
        QTest::newRow("empty file") << QByteArray() << false << 0;
        QTest::newRow("object, not array") << q("{'id':'1'}") << false << 0;
        QTest::newRow("malformed") << q("[{'id':'1'},") << true << 0;
        // C3 opens a two-byte UTF-8 sequence, and 28 is not a byte that can continue one. The JSON
        // around it is well formed, so the encoding alone makes the read fail.
        QTest::newRow("malformed UTF-8") << QByteArray("[{\"id\":\"\xC3\x28\"}]") << true << 0;
        // One unreadable record fails the whole file. That differs from an element that is not an
        // object, which is skipped.
        QTest::newRow("unreadable record") << q("[{'id':'1','group':[]}]") << true << 0;
    }

    void catalogFileContentRules()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, fails);
        QFETCH(int, count);
        const QString path = SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie);
        writeFile(path, content);
        const auto read = run(SecureProfileStorePrivate::_readCatalogFile(*m_env->store, path));
        QCOMPARE(!read.ok(), fails);
        // A failed read has no value to count, so the count is compared for the successful rows
        // alone.
        if (!fails)
            QCOMPARE(read.value->size(), count);
    }

    void readCatalogMergesOlderFormsAndSections()
    {
        // Older store key: one item of each kind. Section files for movie and series only.
        const QList<IptvItem> older{item(QStringLiteral("L1"), MediaKind::live), item(QStringLiteral("M1"), MediaKind::movie),
                                    item(QStringLiteral("S1"), MediaKind::series), item(QStringLiteral("L2"), MediaKind::live)};
        QVERIFY(run(SecureProfileStorePrivate::_saveItems(
                        *m_env->store, QString::fromLatin1(SecureProfileStore::kOlderCatalogKey), older))
                    .ok());
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::series, items(MediaKind::series, 2, QStringLiteral("s")))).ok());
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, items(MediaKind::movie, 2, QStringLiteral("m")))).ok());
        auto read = run(m_env->store->readCatalog());
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        // Live has no section file, so L1 and L2 stay from the older key, while M1 and S1 give way
        // to the items of their files. Movies come before series although series were saved first,
        // so the order does not depend on the order of saving.
        QCOMPARE(ids(*read.value), QStringLiteral("L1 L2 m0 m1 s0 s1").split(QLatin1Char(' ')));
        // Section by section: the same items, each section from its own file or the older forms.
        const auto sections = [this] {
            QStringList all;
            for (MediaKind kind : {MediaKind::live, MediaKind::movie, MediaKind::series}) {
                const auto section = run(m_env->store->readCatalogSection(kind));
                // A section that fails to read puts its error text into the result, so the
                // comparison shows what went wrong instead of reading a missing value.
                all.append(section.ok() ? ids(*section.value).join(QLatin1Char(' ')) : describe(section.error));
            }
            return all.join(QLatin1Char('|'));
        };
        QCOMPARE(sections(), QStringLiteral("L1 L2|m0 m1|s0 s1"));

        // An empty section file empties its section; a malformed one is ignored.
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, QList<IptvItem>{})).ok());
        writeFile(QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::series)),
                  "[{\"id\":");
        read = run(m_env->store->readCatalog());
        // The empty movie file still counts as a file and hides M1. The series file does not
        // parse, so S1 is back from the older key. What remains keeps the order of the older list:
        // L1, S1, L2.
        QCOMPARE(ids(*read.value), QStringLiteral("L1 S1 L2").split(QLatin1Char(' ')));
        QCOMPARE(sections(), QStringLiteral("L1 L2||S1"));

        // The older single file wins over the older key when it has items.
        writeFile(SecureProfileStorePrivate::_catalogFile(),
                  q("[{'id':'F1','kind':'series'},{'id':'F2','kind':'live'}]"));
        read = run(m_env->store->readCatalog());
        QCOMPARE(ids(*read.value), QStringLiteral("F1 F2").split(QLatin1Char(' ')));
        // F1 and F2 take the place of the whole older list, so L1, L2 and S1 are gone. The movie
        // section stays empty because of its own empty file.
        QCOMPARE(sections(), QStringLiteral("F2||F1"));
    }

    void damagedOlderKeyFailsReadCatalog()
    {
        // There is no older form left to fall back to behind this key, so broken text in it is
        // reported as an error, unlike a malformed section file, which is ignored.
        QVERIFY(run(m_env->kv->write(QString::fromLatin1(SecureProfileStore::kOlderCatalogKey), QStringLiteral("[{"))).ok());
        QVERIFY(run(m_env->store->readCatalog()).errorAs<FormatError>());
        QVERIFY(run(m_env->store->readCatalogSection(MediaKind::live)).errorAs<FormatError>());
    }

    void saveCatalogEmptiesTheCache()
    {
        writeFile(SecureProfileStorePrivate::_catalogFile(), q("[{'id':'F1'}]"));
        // Together with the lines around it this fills the older file, two section files and the
        // older key, so an item left in any of those places would show in the read after
        // saveCatalog().
        for (MediaKind kind : {MediaKind::live, MediaKind::movie})
            QVERIFY(run(m_env->store->saveCatalogSection(kind, items(kind, 1, QStringLiteral("x")))).ok());
        QVERIFY(run(SecureProfileStorePrivate::_saveItems(*m_env->store,
                                                          QString::fromLatin1(SecureProfileStore::kOlderCatalogKey),
                                                          items(MediaKind::series, 1, QStringLiteral("k"))))
                    .ok());
        const QString leftover =
            SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::series) + QStringLiteral(".tmp");
        writeFile(leftover, "partial");

        QVERIFY(run(m_env->store->saveCatalog()).ok());
        QVERIFY(run(m_env->store->readCatalog()).value->isEmpty());
        QVERIFY(!QFile::exists(SecureProfileStorePrivate::_catalogFile()));
        QVERIFY(!QFile::exists(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live)));
        QVERIFY(!run(m_env->kv->read(QString::fromLatin1(SecureProfileStore::kOlderCatalogKey))).value->has_value());
        // Emptying the cache leaves a ".tmp" alone. It is not read as a catalog, and the next save
        // of that section overwrites it.
        QVERIFY(QFile::exists(leftover));
    }

    void saveCatalogFallsBackToEmptyOlderKey()
    {
        QVERIFY(run(SecureProfileStorePrivate::_saveItems(*m_env->store,
                                                          QString::fromLatin1(SecureProfileStore::kOlderCatalogKey),
                                                          items(MediaKind::live, 2, QStringLiteral("k"))))
                    .ok());
        // A directory in place of the movie file cannot be removed as a file.
        QVERIFY(QDir().mkpath(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie) + QStringLiteral("/x")));
        QVERIFY(run(m_env->store->saveCatalog()).ok());
        // When a catalog file cannot be removed, the older key is written as an empty list instead
        // of being deleted. A missing key would give an empty text here, so "[]" proves that it
        // was written.
        QCOMPARE(run(m_env->kv->read(QString::fromLatin1(SecureProfileStore::kOlderCatalogKey))).value->value_or(QString()),
                 QStringLiteral("[]"));
    }

    void readItemsRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::newRow("empty text") << "" << false << 0;
        QTest::newRow("not an array") << "{\"id\":\"1\"}" << false << 0;
        // null and the inner array are passed over without an error, which leaves the two objects.
        QTest::newRow("objects only") << "[{\"id\":\"1\"},null,[],{\"id\":\"2\"}]" << false << 2;
        QTest::newRow("malformed") << "[{\"id\"" << true << 0;
        // The rules match those of a catalog file: a field of the wrong type fails the whole list,
        // not just its record.
        QTest::newRow("unreadable record") << "[{\"rating\":true}]" << true << 0;
    }

    void readItemsRules()
    {
        QFETCH(QString, stored);
        QFETCH(bool, fails);
        QFETCH(int, count);
        const QString key = QStringLiteral("tiravond_test_list_v1");
        QVERIFY(run(m_env->kv->write(key, stored)).ok());
        const auto read = run(SecureProfileStorePrivate::_readItems(*m_env->store, key));
        QCOMPARE(!read.ok(), fails);
        if (!fails)
            QCOMPARE(read.value->size(), count);
    }

    void refreshMarkers()
    {
        // A local time with milliseconds: the stored text must keep the 789 and carries no offset
        // from UTC, so it is read back as local time.
        const QDateTime time(QDate(2025, 2, 3), QTime(4, 5, 6, 789), Qt::LocalTime);
        QVERIFY(run(m_env->store->saveSectionRefresh(MediaKind::movie, time)).ok());
        QCOMPARE(SecureProfileStorePrivate::_sectionRefreshKey(MediaKind::movie),
                 QStringLiteral("tiravond_section_refresh_v1_movie"));
        QCOMPARE(run(m_env->kv->read(QStringLiteral("tiravond_section_refresh_v1_movie"))).value->value_or(QString()),
                 QStringLiteral("2025-02-03T04:05:06.789"));
        // An absent marker would give an invalid QDateTime, which does not equal the saved time.
        QCOMPARE(run(m_env->store->readSectionRefresh(MediaKind::movie)).value->value_or(QDateTime()), time);
        QVERIFY(!run(m_env->store->readSectionRefresh(MediaKind::live)).value->has_value());

        QVERIFY(run(m_env->kv->write(SecureProfileStorePrivate::_sectionRefreshKey(MediaKind::series),
                                     QStringLiteral("soon")))
                    .ok());
        // Text that is not a date reads as no marker and not as an error.
        QVERIFY(!run(m_env->store->readSectionRefresh(MediaKind::series)).value->has_value());

        QVERIFY(run(m_env->kv->write(QString::fromLatin1(SecureProfileStore::kLastFullRefreshKey), QStringLiteral("x"))).ok());
        QVERIFY(run(m_env->store->clearSectionRefreshMarkers()).ok());
        QVERIFY(run(m_env->store->clearRefreshMarker()).ok());
        for (const QString &key : {SecureProfileStorePrivate::_sectionRefreshKey(MediaKind::movie),
                                   SecureProfileStorePrivate::_sectionRefreshKey(MediaKind::series),
                                   QString::fromLatin1(SecureProfileStore::kLastFullRefreshKey)})
            QVERIFY(!run(m_env->kv->read(key)).value->has_value());
    }

private:
    // Owns the store, its key-value storage and its directory for the test that is running; it is
    // empty between cleanup() and the next init().
    std::unique_ptr<TempStore> m_env;
};

// Provides a main() with a QCoreApplication, so there is an event loop for the store's tasks but
// no display is needed. The moc output is included behind it because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogCache)
#include "tst_catalog_cache.moc"
