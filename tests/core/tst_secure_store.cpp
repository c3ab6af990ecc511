/*
 * Exercises the profile store together with the key-value store and key protection beneath it,
 * against real files in a temporary directory. Tests save through one layer and check through
 * another: the raw record text, the bytes and mode of the database file, or the key file. Failures
 * come from two sources, operations told to fail a given number of times and key files that are
 * swapped, damaged or removed. The restart tests reopen the same files through restartedStore(),
 * whose protection object has no key loaded yet, so what was persisted decides the outcome. The
 * environment in m_env is rebuilt for each test and data row, so neither injected failures nor
 * damaged files carry over.
 */
#include "core/platform/http_client.h"
#include "core/secure_profile_store_p.h"

#include "support/temp_store.h"
#include "support/test_util.h"

#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace tiravond;
using namespace tiravond::test;

namespace {
// Lets the tests read or plant the raw record text directly in the key-value store, past the
// profile store's own encoding and decoding.
const QString kProfileKey = QString::fromLatin1(SecureProfileStore::kProfileKey);

// A file that cannot be opened gives the same empty array as an empty file, so a check that some
// text is absent means something only once the bytes are known to be non-empty, as
// valuesAreSealedOnDisk verifies first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Needed for a profile to be a test data column and to be fetched by QFETCH. It has to stand at
// global scope, outside the unnamed namespace, because the macro specializes a Qt template.
Q_DECLARE_METATYPE(IptvProfile)

class TestSecureStore : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TempStore>(); }
    // Qt Test calls this even when a QVERIFY has left the test early, so the next row does not
    // start on a failed row's files.
    void cleanup() { m_env.reset(); }

    // The expected column is the exact JSON text, which pins member order as well as values. The
    // first six members are written even when unset, as null, while serverTimeZone and
    // allowedOutputFormats appear only when they hold something.
    void profileWrittenInOrderAndReadBack_data()
    {
        QTest::addColumn<IptvProfile>("profile");
        QTest::addColumn<QString>("stored");
        const IptvProfile minimal{QStringLiteral("http://p.test:8080"), QStringLiteral("u"), QStringLiteral("pw")};
        QTest::newRow("minimal") << minimal
                                 << "{\"serverUrl\":\"http://p.test:8080\",\"username\":\"u\",\"displayUsername\":null,"
                                    "\"password\":\"pw\",\"playlistUrl\":null,\"expiresAt\":null}";
        IptvProfile utc = minimal;
        // The umlaut must be stored as it is and the inner quotes escaped, so J"..." style text
        // shows both rules in one value.
        utc.displayUsername = QStringLiteral("Jürgen \"J\"");
        utc.playlistUrl = QStringLiteral("http://p.test/get.php");
        // The 7 milliseconds are padded to ".007", and the UTC spec is what adds the trailing Z.
        utc.expiresAt = QDateTime(QDate(2026, 1, 31), QTime(23, 59, 58, 7), Qt::UTC);
        QTest::newRow("utc expiry") << utc
                                    << "{\"serverUrl\":\"http://p.test:8080\",\"username\":\"u\",\"displayUsername\":"
                                       "\"Jürgen \\\"J\\\"\",\"password\":\"pw\",\"playlistUrl\":\"http://p.test/get.php\","
                                       "\"expiresAt\":\"2026-01-31T23:59:58.007Z\"}";
        IptvProfile local = minimal;
        // Local time is written without a suffix, so the text names no instant by itself. It reads
        // back to the same one because writing and reading happen in the same time zone.
        local.expiresAt = QDateTime(QDate(2025, 6, 1), QTime(8, 30), Qt::LocalTime);
        QTest::newRow("local expiry has no zone")
            << local
            << "{\"serverUrl\":\"http://p.test:8080\",\"username\":\"u\",\"displayUsername\":null,"
               "\"password\":\"pw\",\"playlistUrl\":null,\"expiresAt\":\"2025-06-01T08:30:00.000\"}";
        IptvProfile zoned = minimal;
        zoned.serverTimeZone = QStringLiteral("Europe/Athens");
        QTest::newRow("server time zone last")
            << zoned
            << "{\"serverUrl\":\"http://p.test:8080\",\"username\":\"u\",\"displayUsername\":null,"
               "\"password\":\"pw\",\"playlistUrl\":null,\"expiresAt\":null,\"serverTimeZone\":\"Europe/Athens\"}";
        IptvProfile limited = minimal;
        limited.allowedOutputFormats = {QStringLiteral("ts")};
        QTest::newRow("allowed output formats")
            << limited
            << "{\"serverUrl\":\"http://p.test:8080\",\"username\":\"u\",\"displayUsername\":null,"
               "\"password\":\"pw\",\"playlistUrl\":null,\"expiresAt\":null,\"allowedOutputFormats\":[\"ts\"]}";
    }

    // Compares the raw text before reading it back: a round trip alone would pass if writer and
    // reader shared the same mistake.
    void profileWrittenInOrderAndReadBack()
    {
        QFETCH(IptvProfile, profile);
        QFETCH(QString, stored);
        QVERIFY(run(m_env->store->save(profile)).ok());
        const auto raw = run(m_env->kv->read(kProfileKey));
        QVERIFY(raw.ok());
        // An absent record becomes an empty string, so it shows up as a readable mismatch with the
        // expected JSON.
        QCOMPARE(raw.value->value_or(QString()), stored);

        const auto back = run(m_env->store->read());
        QVERIFY2(back.ok(), qPrintable(describe(back.error)));
        QVERIFY(back.value->has_value());
        // The first dereference takes the result's value, the second the optional profile inside
        // it, so both checks above must come first. The reference points into back, which has to
        // outlive it.
        const IptvProfile &read = **back.value;
        QCOMPARE(read.serverUrl, profile.serverUrl);
        QCOMPARE(read.username, profile.username);
        QCOMPARE(read.password, profile.password);
        QCOMPARE(read.displayUsername, profile.displayUsername);
        QCOMPARE(read.playlistUrl, profile.playlistUrl);
        QCOMPARE(read.serverTimeZone, profile.serverTimeZone);
        QCOMPARE(read.allowedOutputFormats, profile.allowedOutputFormats);
        QCOMPARE(read.expiresAt.has_value(), profile.expiresAt.has_value());
        if (profile.expiresAt) {
            QCOMPARE(read.expiresAt->toMSecsSinceEpoch(), profile.expiresAt->toMSecsSinceEpoch());
            // Two QDateTime values can name the same instant in different time specs, so the spec
            // needs its own comparison: a UTC expiry must not come back as local time.
            QCOMPARE(read.expiresAt->timeSpec(), profile.expiresAt->timeSpec());
        }
    }

    // The rows separate three cases: a null or missing member reads as empty, an expiry string
    // that cannot be parsed reads as absent, and a member or record of the wrong JSON type fails
    // the whole read.
    void recordReadRules_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("username");
        QTest::addColumn<qint64>("expiryMs"); // -1: no expiry
        QTest::newRow("null username reads empty") << q("{'serverUrl':'s','username':null,'password':'p'}") << false
                                                   << "" << qint64(-1);
        QTest::newRow("missing members") << q("{}") << false << "" << qint64(-1);
        QTest::newRow("unparsable expiry is absent")
            << q("{'username':'u','password':'p','expiresAt':'next tuesday'}") << false << "u" << qint64(-1);
        // 02:00 at +02:00 is midnight UTC, 1704067200 seconds after the epoch, hence 1704067200000
        // ms. Ignoring the offset would give a value 7200000 ms larger.
        QTest::newRow("expiry with offset") << q("{'username':'u','expiresAt':'2024-01-01T02:00:00+02:00'}") << false
                                            << "u" << qint64(1704067200000);
        // Digits beyond milliseconds are cut off: .123456 adds 123 ms to the same midnight.
        QTest::newRow("expiry with microseconds")
            << q("{'username':'u','expiresAt':'2024-01-01T00:00:00.123456Z'}") << false << "u" << qint64(1704067200123);
        // The number is a plausible time in seconds, yet it is refused for its type, unlike the
        // unparsable string above, which only loses the expiry.
        QTest::newRow("numeric expiry fails") << q("{'username':'u','expiresAt':1704067200}") << true << "" << qint64(-1);
        QTest::newRow("numeric username fails") << q("{'username':42,'password':'p'}") << true << "" << qint64(-1);
        QTest::newRow("array is not a record") << q("['u','p']") << true << "" << qint64(-1);
        QTest::newRow("malformed JSON") << q("{'username':'u'") << true << "" << qint64(-1);
    }

    // Plants the text through the key-value store, since save() could not produce these malformed
    // records. In failing rows the username and expiry columns are not looked at.
    void recordReadRules()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, fails);
        QFETCH(QString, username);
        QFETCH(qint64, expiryMs);
        QVERIFY(run(m_env->kv->write(kProfileKey, QString::fromUtf8(stored))).ok());
        const auto read = run(m_env->store->read());
        if (fails) {
            QVERIFY(!read.ok());
            // The error type matters: bad content must be reported as FormatError, distinct from
            // the StoreException that a failing store gives.
            QVERIFY(read.errorAs<FormatError>().has_value());
            return;
        }
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        QVERIFY(read.value->has_value());
        QCOMPARE((*read.value)->username, username);
        // A negative expiryMs stands for "no expiry", so a row cannot express a date before 1970.
        QCOMPARE((*read.value)->expiresAt.has_value(), expiryMs >= 0);
        if (expiryMs >= 0)
            QCOMPARE((*read.value)->expiresAt->toMSecsSinceEpoch(), expiryMs);
    }

    // Having no record is a successful read with an empty optional, not an error, and clear() must
    // lead back to that same state.
    void noRecordAndClear()
    {
        auto read = run(m_env->store->read());
        QVERIFY(read.ok());
        QVERIFY(!read.value->has_value());
        QVERIFY(run(m_env->store->save(IptvProfile{QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("p")})).ok());
        QVERIFY(run(m_env->store->clear()).ok());
        read = run(m_env->store->read());
        QVERIFY(read.ok());
        QVERIFY(!read.value->has_value());
    }

    // The account's User-Agent is kept beside its record, per server and user name, outlives
    // its sign-out, and its key names neither.
    void userAgentIsKeptPerAccountAcrossSignOut()
    {
        SecureProfileStore &store = *m_env->store;
        const IptvProfile account{QStringLiteral("http://p.test:8080"), QStringLiteral("ana"), QStringLiteral("pw")};
        // Same server, different user name: the setting read for this account must stay at its
        // default, which shows that the user name takes part in choosing the entry.
        IptvProfile other = account;
        other.username = QStringLiteral("bo");
        const UserAgentSetting custom{UserAgentSetting::Choice::custom, QStringLiteral("MyBox/1.0 (Linux, arm)")};
        QVERIFY(run(store.save(account)).ok());
        QVERIFY(run(store.saveUserAgent(account, custom)).ok());
        // The setting was saved after the record and by its own call, so read() has to combine the
        // two entries into one profile.
        QCOMPARE((*run(store.read()).value)->userAgent, custom);
        QCOMPARE(*run(store.readUserAgent(other)).value, UserAgentSetting{});

        QVERIFY(run(store.clear()).ok());
        // The sign-out above removed the record, yet the same server and user name still lead to
        // the setting, so signing in again finds it.
        QCOMPARE(*run(store.readUserAgent(account)).value, custom);
        const QByteArray database = fileBytes(m_env->kv->databasePath());
        QVERIFY(!database.contains("ana"));

        // Back to the standard one leaves nothing stored; a value that went bad reads as standard.
        QVERIFY(run(store.saveUserAgent(account, {})).ok());
        QCOMPARE(*run(store.readUserAgent(account)).value, UserAgentSetting{});
        QVERIFY(run(store.saveUserAgent(other, {UserAgentSetting::Choice::browser, {}})).ok());
        QCOMPARE(run(store.readUserAgent(other)).value->choice, UserAgentSetting::Choice::browser);
        // Text from storage passes the same rules as typed text: the line break makes the whole
        // value fall back to the default instead of being cut at the break.
        QCOMPARE(userAgentSettingFromText(QStringLiteral("custom:bad\r\nX-Injected: 1")), UserAgentSetting{});
    }

    void customUserAgentRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // empty: refused
        QTest::newRow("trimmed") << "  Kodi/20.2 (Windows NT 10.0)  " << "Kodi/20.2 (Windows NT 10.0)";
        QTest::newRow("commas and quotes") << "A/1 (x, y) \"z\"" << "A/1 (x, y) \"z\"";
        // CR LF ends a header line in HTTP, so whatever follows would be sent as a header of its
        // own.
        QTest::newRow("line break would add a header") << "A/1\r\nX-Admin: 1" << "";
        QTest::newRow("tab") << "A/1\tB" << "";
        QTest::newRow("non-ASCII") << "Lecteur/1 é" << "";
        QTest::newRow("blank") << "   " << "";
        // The limit is inclusive: exactly kCustomUserAgentLimit characters are kept, and one more
        // is refused outright, not shortened.
        QTest::newRow("longest") << QString(kCustomUserAgentLimit, QLatin1Char('a')) << QString(kCustomUserAgentLimit, QLatin1Char('a'));
        QTest::newRow("too long") << QString(kCustomUserAgentLimit + 1, QLatin1Char('a')) << "";
    }

    void customUserAgentRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // A refusal is an empty optional, which value_or turns into the empty string that the data
        // rows use for "refused".
        QCOMPARE(customUserAgent(typed).value_or(QString()), kept);
        // Built from the raw typed text, not from the checked one, so both functions below must
        // trim and check for themselves. The Kodi row enters with two spaces at each end and must
        // leave without them.
        const UserAgentSetting setting{UserAgentSetting::Choice::custom, typed};
        // What cannot be sent falls back to each request's standard text.
        QCOMPARE(playbackUserAgent(setting), kept.isEmpty() ? QStringLiteral("VLC/3.0.20") : kept);
        // The download variant returns bytes and playback a string. Converting to Latin-1 loses
        // nothing here, because text outside ASCII has already been refused.
        QCOMPARE(downloadUserAgent(setting), kept.isEmpty() ? QByteArray("VLC/3.0 TIRAVOND") : kept.toLatin1());
    }

    // The public calls hand a store failure to the caller as StoreException, in contrast to the
    // _safe helpers tested below, which recover from it or swallow it.
    void accountRecordPassesStoreFailures()
    {
        const IptvProfile profile{QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("p")};
        m_env->kv->failOperations(KeyValueStore::Operation::Write);
        QVERIFY(run(m_env->store->save(profile)).errorAs<StoreException>());
        // A count of 0 switches the injected failure off. The save that then succeeds supplies the
        // record that the final comparison expects to survive.
        m_env->kv->failOperations(KeyValueStore::Operation::Write, 0);
        QVERIFY(run(m_env->store->save(profile)).ok());
        m_env->kv->failOperations(KeyValueStore::Operation::Read);
        QVERIFY(run(m_env->store->read()).errorAs<StoreException>());
        m_env->kv->failOperations(KeyValueStore::Operation::Delete);
        QVERIFY(run(m_env->store->clear()).errorAs<StoreException>());
        // Nothing was lost by the failures.
        m_env->kv->failOperations(KeyValueStore::Operation::Read, 0);
        QCOMPARE(run(m_env->store->read()).value->value(), profile);
    }

    // The foreign store works on the same database with a different key, so its row is visible to
    // the environment's store but cannot be opened there. _safeRead must answer with "no value"
    // and delete the row, so that it does not fail again on every later read.
    void safeReadDropsUndecryptableValue()
    {
        const QString key = QStringLiteral("tiravond_test_v1");
        const auto foreign = m_env->storeWithForeignKey(m_env->root.path() + QStringLiteral("/other"));
        QVERIFY(run(foreign->write(key, QStringLiteral("sealed elsewhere"))).ok());
        QVERIFY(run(m_env->kv->read(key)).errorAs<StoreException>()); // the plain read fails

        const auto guarded = run(SecureProfileStorePrivate::_safeRead(*m_env->store, key));
        QVERIFY(guarded.ok());
        QVERIFY(!guarded.value->has_value());
        // Asked through the store that could open the row: an empty answer here means it was
        // deleted, not merely unreadable.
        const auto after = run(foreign->read(key)); // the row is gone for every key
        QVERIFY(after.ok());
        QVERIFY(!after.value->has_value());
    }

    // The stored value is intact and only one read fails, yet _safeRead still deletes it. With the
    // failure count used up, the read at the end reaches the store and finds nothing.
    void safeReadDeletesAfterFailedRead()
    {
        const QString key = QStringLiteral("tiravond_test_v1");
        QVERIFY(run(m_env->kv->write(key, QStringLiteral("v"))).ok());
        m_env->kv->failOperations(KeyValueStore::Operation::Read, 1);
        QVERIFY(!run(SecureProfileStorePrivate::_safeRead(*m_env->store, key)).value->has_value());
        QVERIFY(!run(m_env->kv->read(key)).value->has_value());
    }

    // With one failing write the sequence is fail, delete, write, and "new" is stored. With two,
    // the second attempt fails as well and the error is returned, with the old value already gone.
    void safeWriteRetriesOnce_data()
    {
        QTest::addColumn<int>("failingWrites");
        QTest::addColumn<bool>("ok");
        QTest::newRow("first write fails") << 1 << true;
        QTest::newRow("both writes fail") << 2 << false;
    }

    void safeWriteRetriesOnce()
    {
        QFETCH(int, failingWrites);
        QFETCH(bool, ok);
        const QString key = QStringLiteral("tiravond_test_v1");
        // The old value makes the delete between the attempts visible: without it, "old" would
        // still be there after two failed writes.
        QVERIFY(run(m_env->kv->write(key, QStringLiteral("old"))).ok());
        m_env->kv->failOperations(KeyValueStore::Operation::Write, failingWrites);
        const auto written = run(SecureProfileStorePrivate::_safeWrite(*m_env->store, key, QStringLiteral("new")));
        QCOMPARE(written.ok(), ok);
        const auto stored = run(m_env->kv->read(key)).value;
        // A first failure deletes the key before the second attempt.
        QCOMPARE(stored->value_or(QStringLiteral("<gone>")), ok ? QStringLiteral("new") : QStringLiteral("<gone>"));
    }

    // Covers both ways a delete can come to nothing, a key that never existed and a store that
    // refuses the operation. Either must count as success.
    void safeDeleteNeverFails()
    {
        QVERIFY(run(SecureProfileStorePrivate::_safeDelete(*m_env->store, QStringLiteral("never_written"))).ok());
        m_env->kv->failOperations(KeyValueStore::Operation::Delete);
        QVERIFY(run(SecureProfileStorePrivate::_safeDelete(*m_env->store, QStringLiteral("never_written"))).ok());
    }

    void valuesAreSealedOnDisk()
    {
        const QString secret = QStringLiteral("p4ssw0rd-in-the-clear");
        QVERIFY(run(m_env->kv->write(QStringLiteral("a"), secret)).ok());
        QVERIFY(run(m_env->kv->write(QStringLiteral("b"), secret)).ok());
        const QByteArray db = fileBytes(m_env->kv->databasePath());
        // An empty read would make the search below pass without proving anything.
        QVERIFY(!db.isEmpty());
        QVERIFY(!db.contains(secret.toUtf8()));
        // Only the read bits of group and others are kept by the mask, and the expected value is
        // that neither is set.
        QCOMPARE(QFileInfo(m_env->kv->databasePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        // Shows that the secret really was stored, so its absence from the file bytes comes from
        // sealing.
        QCOMPARE(run(m_env->kv->read(QStringLiteral("b"))).value->value(), secret);
    }

    // The database file is the owner's from the moment it exists: created so, never narrowed
    // afterwards (a chmod leaves a window in which another user can open it and keep it open).
    void databaseIsCreatedOwnerOnly()
    {
#ifdef Q_OS_LINUX
        // A new directory lets the watch start before the database file exists, so its creation
        // cannot be missed.
        const QString dir = m_env->root.path() + QStringLiteral("/fresh");
        QVERIFY(QDir().mkpath(dir));
        // Non-blocking, so that the read loop below ends once the queue is empty instead of
        // waiting for another event.
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        // IN_ATTRIB reports permission changes, which is how a later chmod would be noticed.
        QVERIFY(inotify_add_watch(watch, dir.toLocal8Bit().constData(), IN_CREATE | IN_ATTRIB) >= 0);
        // A permissive mask, as a user may have: only the store's own creation can narrow it.
        const mode_t previous = ::umask(0);
        const auto kv = std::make_shared<KeyValueStore>(m_env->protection, dir + QStringLiteral("/store.sqlite"));
        // The outcome is kept and checked only after the mask is restored: a failing QVERIFY
        // returns at once and would leave the whole process with mask 0.
        const bool written = run(kv->write(QStringLiteral("a"), QStringLiteral("v"))).ok();
        ::umask(previous);
        QVERIFY(written);

        QStringList events;
        // The events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[4096];
        // One read can deliver several events back to back, hence the inner loop over the bytes
        // received.
        for (qint64 got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (qint64 at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = QString::fromLocal8Bit(event->name);
                // Other files that the database engine creates in the directory, such as a
                // journal, are left out of the list.
                if (name == QLatin1String("store.sqlite"))
                    events << ((event->mask & IN_CREATE) ? QStringLiteral("created") : QStringLiteral("attributes"));
                // Each event is a fixed header followed by len bytes of padded name. Stepping by
                // the header size alone would land inside the name.
                at += qint64(sizeof(inotify_event)) + event->len;
            }
        }
        ::close(watch);
        // Exactly one entry is expected: narrowing the mode afterwards would add "attributes" to
        // the list.
        QCOMPARE(events, QStringList{"created"});
        struct stat info {};
        QCOMPARE(::stat((dir + QStringLiteral("/store.sqlite")).toLocal8Bit().constData(), &info), 0);
        // The mask with 0777 drops the file type bits. Since umask was 0, the mode 0600 can only
        // come from the store's own creation.
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
#else
        QSKIP("watches file creation through inotify");
#endif
    }

    void keyFileIsUserOnlyAndRecorded()
    {
        QVERIFY(run(m_env->kv->write(QStringLiteral("a"), QStringLiteral("v"))).ok());
        const QString keyPath = m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName);
        // Qt also reports what the current user may do, in separate User flags. They are masked
        // out so that owner, group and others remain, and an exact match means that group and
        // others have nothing.
        QCOMPARE(QFileInfo(keyPath).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(keyPath).size(), qint64(SecretKey::kSize));
        QCOMPARE(m_env->protection->recordedBackend(), DataProtection::Backend::KeyFile);
    }

    // Both calls are made before either is run to its end. If each made its own key, values sealed
    // with one could not be opened with the other.
    void concurrentFirstCallsShareOneKey()
    {
        auto first = m_env->protection->storeKey();
        auto second = m_env->protection->storeKey();
        const auto a = run(std::move(first));
        const auto b = run(std::move(second));
        QVERIFY(a.ok() && b.ok());
        QVERIFY(std::memcmp(a.value->data(), b.value->data(), SecretKey::kSize) == 0);
        // The same protection object also gives a key for files, which must differ from the store
        // key.
        const auto file = run(m_env->protection->fileKey());
        QVERIFY(std::memcmp(a.value->data(), file.value->data(), SecretKey::kSize) != 0);
    }

    // A recorded key that exists but cannot be opened makes the store fail; it never leads to
    // a new key or to the loss of stored values, which read again once the key is back.
    void unreachableKeyNeverCostsData()
    {
        const QString key = QStringLiteral("tiravond_test_v1");
        QVERIFY(run(m_env->kv->write(key, QStringLiteral("kept"))).ok());
        const QString keyPath = m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName);
        const QString aside = keyPath + QStringLiteral(".aside");
        QVERIFY(QFile::rename(keyPath, aside));
        // Something that is there but does not open (the tests may run as root, for whom no
        // file mode forbids reading).
        QVERIFY(QDir().mkdir(keyPath));

        auto restarted = restartedStore();
        SecureProfileStore store(restarted);
        // Answers "no value" as for an undecryptable row, but must not delete here: the value is
        // expected back at the end of the test.
        QVERIFY(!run(SecureProfileStorePrivate::_safeRead(store, key)).value->has_value());
        // Reports success although the row stays, so a caller cannot conclude from ok() that the
        // value is gone.
        QVERIFY(run(SecureProfileStorePrivate::_safeDelete(store, key)).ok());
        QVERIFY(run(restarted->read(key)).errorAs<StoreException>());
        QVERIFY(!store.lostSavedSignIn());
        QVERIFY(QFileInfo(keyPath).isDir()); // no fresh key was made
        QVERIFY(QFile::exists(m_env->kv->databasePath()));

        QVERIFY(QDir().rmdir(keyPath));
        QVERIFY(QFile::rename(aside, keyPath));
        // The same store object is used without another restart, so the earlier failure to open
        // the key must not be remembered.
        QCOMPARE(run(SecureProfileStorePrivate::_safeRead(store, key)).value->value_or(QString()),
                 QStringLiteral("kept"));
    }

    // A key that is gone for good (its file missing or damaged) can never open what it sealed:
    // the next start discards exactly that, makes a new key, and the user can sign in again.
    void lostKeyStartsAFreshStore_data()
    {
        QTest::addColumn<QByteArray>("keyBytes"); // "-" removes the key file
        QTest::addColumn<bool>("keepRecord");
        // "-" and the empty array are different cases: the first leaves no file, the second leaves
        // one of zero bytes.
        QTest::newRow("key file missing") << QByteArray("-") << true;
        QTest::newRow("key file empty") << QByteArray() << true;
        QTest::newRow("key file short") << QByteArray(16, 'k') << true;
        // One byte too many is as bad as too few: the size must be exactly SecretKey::kSize, and
        // an overlong file is not cut to fit.
        QTest::newRow("key file long") << QByteArray(SecretKey::kSize + 1, 'k') << true;
        // With the backend record removed too, the file of the wrong size is the only sign that
        // there was a key.
        QTest::newRow("damaged without record") << QByteArray(5, 'k') << false;
    }

    void lostKeyStartsAFreshStore()
    {
        QFETCH(QByteArray, keyBytes);
        QFETCH(bool, keepRecord);
        const IptvProfile profile{QStringLiteral("http://portal.test"), QStringLiteral("u"), QStringLiteral("p")};
        QVERIFY(run(m_env->store->save(profile)).ok());
        IptvItem movie;
        movie.id = QStringLiteral("m1");
        movie.kind = MediaKind::movie;
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::movie, {movie})).ok());
        IptvItem series;
        series.id = QStringLiteral("s1");
        series.kind = MediaKind::series;
        // The movie section was saved from a plain item list and this one as a CompactCatalog.
        // They end up in different files, the catalog file and the section image, and both have to
        // be discarded.
        QVERIFY(run(m_env->store->saveCatalogSection(MediaKind::series,
                                                     CompactCatalog::fromItems(MediaKind::series, {series})))
                    .ok());
        const QString seriesFile =
            QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionImageFile(MediaKind::series));
        QVERIFY(QFile::exists(seriesFile));
        // An unprotected catalog file still reads without any key: it stays.
        const QString liveFile =
            QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::live));
        writeBytes(liveFile, "[{\"id\":\"l1\",\"kind\":\"live\"}]");

        const QString keyPath = m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName);
        if (keyBytes == "-")
            QVERIFY(QFile::remove(keyPath));
        else
            writeBytes(keyPath, keyBytes);
        if (!keepRecord)
            QVERIFY(QFile::remove(m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kBackendRecordName)));

        {
            // The inner scope ends this start before the next store is opened below, so the second
            // one has to rely on what was left on disk.
            SecureProfileStore store(restartedStore());
            const auto read = run(store.read());
            QVERIFY2(read.ok(), qPrintable(describe(read.error)));
            QVERIFY(!read.value->has_value());
            // The read above succeeds with no profile, just as for someone who never signed in.
            // This flag is what tells a lost sign-in apart from that.
            QVERIFY(store.lostSavedSignIn());
            QVERIFY(!QFile::exists(
                QDir::fromNativeSeparators(SecureProfileStorePrivate::_sectionCatalogFile(MediaKind::movie))));
            QVERIFY(!QFile::exists(seriesFile));
            QVERIFY(QFile::exists(liveFile));
            const auto items = run(store.readCatalog());
            QVERIFY(items.ok());
            // The movie and series entries went with their files, so the catalog holds just the
            // unprotected live item.
            QCOMPARE(items.value->size(), 1);
            QCOMPARE(items.value->constFirst().id, QStringLiteral("l1"));
            QCOMPARE(QFileInfo(keyPath).size(), qint64(SecretKey::kSize));
            QCOMPARE(QFileInfo(keyPath).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(run(store.save(profile)).ok()); // signing in again works
        }
        // The start after that finds the new key: the sign-in is there, and nothing is lost again.
        SecureProfileStore store(restartedStore());
        const auto read = run(store.read());
        QVERIFY2(read.ok(), qPrintable(describe(read.error)));
        QCOMPARE(read.value->value_or(IptvProfile{}), profile);
        QVERIFY(!store.lostSavedSignIn());
        QCOMPARE(store.keyValueStore()->protection()->recordedBackend(), DataProtection::Backend::KeyFile);
    }

    // Key-file mode never asks the credential store, so a key the record places there is out of
    // its reach for good (the demo build after an earlier one used the keyring): a fresh start
    // with a key file, not a failure on every start.
    void keychainRecordInKeyFileModeStartsFresh()
    {
        const QString recordPath = m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kBackendRecordName);
        // Planted before the first write, so that the protection object meets this record when it
        // first needs a key.
        writeBytes(recordPath, "keychain");
        QVERIFY(run(m_env->kv->write(QStringLiteral("a"), QStringLiteral("v"))).ok());
        QVERIFY(m_env->protection->replacedLostKey());
        QCOMPARE(m_env->protection->recordedBackend(), DataProtection::Backend::KeyFile);
        QCOMPARE(QFileInfo(m_env->supportDir + QLatin1Char('/') + QLatin1String(DataProtection::kKeyFileName)).size(),
                 qint64(SecretKey::kSize));
        // Read by a store that has to load its key from disk, which shows that the new key was
        // saved and is the one that sealed the value.
        QCOMPARE(run(restartedStore()->read(QStringLiteral("a"))).value->value_or(QString()), QStringLiteral("v"));
    }

private:
    // A store as the next start of the application opens it: the same files, a key not yet loaded.
    std::shared_ptr<KeyValueStore> restartedStore() const
    {
        // A new protection object is the point of this helper: the one in m_env may already hold
        // its key in memory and would hide a change to the key file. The forced backend keeps the
        // tests away from the user's real credential store.
        DataProtection::Options options;
        options.directory = m_env->supportDir;
        options.forcedBackend = DataProtection::Backend::KeyFile;
        return std::make_shared<KeyValueStore>(std::make_shared<DataProtection>(options), m_env->kv->databasePath());
    }

    // A failing check in here returns only from this helper: the test is marked as failed but the
    // caller goes on. The file is flushed and closed when it leaves scope, so the bytes are in
    // place on return.
    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    std::unique_ptr<TempStore> m_env;
};

// Runs with a QCoreApplication and needs no display. The .moc include after it is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
