#include "core/platform/key_value_store.h"

#include "core/platform/app_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>
#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace tiravond {

namespace {

// While it lives, files this process creates are readable and writable by their owner only.
// The mask is the process's, so the span is kept to one open: another thread creating a file
// meanwhile gets it no wider than asked. On Windows the user's profile folder's ACL already
// keeps other users out, and there is no mask.
class OwnerOnlyCreation {
public:
#ifdef Q_OS_UNIX
    OwnerOnlyCreation() : m_previous(::umask(S_IRWXG | S_IRWXO)) {}
    ~OwnerOnlyCreation() { ::umask(m_previous); }
#else
    OwnerOnlyCreation() {}
#endif
    OwnerOnlyCreation(const OwnerOnlyCreation &) = delete;
    OwnerOnlyCreation &operator=(const OwnerOnlyCreation &) = delete;

#ifdef Q_OS_UNIX
private:
    mode_t m_previous;
#endif
};
// A prepared statement that is always finalized.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        // If this throws, the destructor does not run, but SQLite has then left m_stmt null and
        // there is nothing to finalize.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreException(QStringLiteral("The store database cannot be used"));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameter indexes count from 1, as in ?1. SQLITE_TRANSIENT makes SQLite copy the bytes, so a
    // temporary such as key.toUtf8() may end before step() runs.
    void bindText(int index, const QByteArray &utf8)
    {
        if (sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            throw StoreException(QStringLiteral("The store database cannot be used"));
    }
    void bindBlob(int index, const QByteArray &bytes)
    {
        if (sqlite3_bind_blob(m_stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            throw StoreException(QStringLiteral("The store database cannot be used"));
    }
    // SQLITE_ROW or SQLITE_DONE; anything else is a failure.
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw StoreException(QStringLiteral("The store database cannot be used"));
        return rc;
    }
    // Columns count from 0. The bytes are copied out because SQLite's pointer is valid only until
    // the next step or the finalize.
    QByteArray blob(int column) const
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Lays the value out as nonce, then authentication tag and ciphertext, so unseal() needs only the
// key. With a 24-byte nonce and a 16-byte tag, 3 bytes of text become 43.
QByteArray seal(const QByteArray &plain, const SecretKey &key)
{
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), out, key.data());
    return sealed;
}

QString unseal(const QByteArray &sealed, const SecretKey &key)
{
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Checked before the subtraction below, which would otherwise give a negative size. Exactly
    // the overhead is valid: it is a sealed empty text.
    if (sealed.size() < overhead)
        throw StoreException(QStringLiteral("A stored value is damaged"));
    QByteArray plain(sealed.size() - overhead, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The tag is verified here, so a wrong key or an altered byte ends in the exception and never
    // in garbled text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(sealed.size() - crypto_secretbox_NONCEBYTES), in,
                                   key.data())
        != 0)
        throw StoreException(QStringLiteral("A stored value does not decrypt"));
    QString text = QString::fromUtf8(plain);
    // Wipes the intermediate UTF-8 copy; the text lives on only in the returned QString.
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    return text;
}
} // namespace

KeyValueStore::KeyValueStore(std::shared_ptr<DataProtection> protection, QString databasePath)
    : m_protection(std::move(protection)), m_path(std::move(databasePath))
{
    // The lambda holds a bare this while its context object is the protection, which is shared and
    // may outlive the store. The destructor therefore has to disconnect it.
    m_keyLost = QObject::connect(m_protection.get(), &DataProtection::keyLost, m_protection.get(),
                                 [this] { discardDatabase(); });
}

KeyValueStore::~KeyValueStore()
{
    QObject::disconnect(m_keyLost);
    if (m_db)
        sqlite3_close(m_db);
}

void KeyValueStore::discardDatabase()
{
    // Every value is sealed with the lost key: none can be opened again.
    if (m_db) {
        // Closed before the files are removed, since Windows refuses to delete an open file. The
        // null handle makes the next database() call open a fresh one.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    const QString path = databasePath();
    // The companion files go too: SQLite could apply a leftover journal to a new database of the
    // same name.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
}

QString KeyValueStore::databasePath() const
{
    return m_path.isEmpty() ? AppDirs::supportDir() + QLatin1Char('/') + QLatin1String(kDatabaseName) : m_path;
}

void KeyValueStore::failOperations(Operation operation, int count)
{
    m_failures[static_cast<int>(operation)] = count;
}

void KeyValueStore::checkInjectedFailure(Operation operation)
{
    // A positive count runs down and a negative one stays. With 2, two calls throw and the third
    // passes; with -1 every call throws until failOperations() sets another count.
    int &pending = m_failures[static_cast<int>(operation)];
    if (pending == 0)
        return;
    if (pending > 0)
        --pending;
    throw StoreException(QStringLiteral("Injected store failure"));
}

sqlite3 *KeyValueStore::database()
{
    if (m_db)
        return m_db;
    if (sodium_init() < 0)
        throw StoreException(QStringLiteral("libsodium could not be initialised"));
    const QString path = databasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3 *db = nullptr;
    int rc = SQLITE_OK;
    {
        // A new file is the owner's alone from the moment it exists (SQLite's journals take
        // its mode), not narrowed after a window in which others could open it.
        const OwnerOnlyCreation ownerOnly;
        // SQLite takes UTF-8 paths on every platform (the local 8-bit encoding loses characters).
        rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw StoreException(QStringLiteral("The store database cannot be opened"));
    }
    sqlite3_busy_timeout(db, 2000);
    // A deleted or replaced value is overwritten in the file, not left in a free page: what a
    // sign-out deletes (the account, the old form of a list) must not be read back from it.
    sqlite3_exec(db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
                     nullptr, nullptr, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        throw StoreException(QStringLiteral("The store database cannot be used"));
    }
    m_db = db;
    return m_db;
}

QCoro::Task<std::optional<QString>> KeyValueStore::read(QString key)
{
    checkInjectedFailure(Operation::Read);
    const SecretKey secret = co_await m_protection->storeKey();
    Statement select(database(), "SELECT value FROM entries WHERE key = ?1");
    select.bindText(1, key.toUtf8());
    if (select.step() != SQLITE_ROW)
        co_return std::nullopt;
    co_return unseal(select.blob(0), secret);
}

QCoro::Task<void> KeyValueStore::write(QString key, QString value)
{
    checkInjectedFailure(Operation::Write);
    const SecretKey secret = co_await m_protection->storeKey();
    QByteArray plain = value.toUtf8();
    const QByteArray sealed = seal(plain, secret);
    sodium_memzero(plain.data(), static_cast<size_t>(plain.size()));
    // One statement inserts or replaces, so a failed write leaves the earlier value of the key in
    // place.
    Statement upsert(database(), "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    upsert.bindText(1, key.toUtf8());
    upsert.bindBlob(2, sealed);
    upsert.step();
}

QCoro::Task<void> KeyValueStore::remove(QString key)
{
    checkInjectedFailure(Operation::Delete);
    // The key is required even to delete: while it is unreachable the store is unusable as a
    // whole, so the guarded read never drops values it merely could not open.
    co_await m_protection->storeKey();
    Statement del(database(), "DELETE FROM entries WHERE key = ?1");
    del.bindText(1, key.toUtf8());
    // Deleting a key that has no row also ends in SQLITE_DONE and counts as success.
    del.step();
}

} // namespace tiravond
