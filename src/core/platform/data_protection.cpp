#include "core/platform/data_protection.h"

#include "core/platform/app_dirs.h"
#include "core/platform/file_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <memory>

namespace tiravond {

namespace {
const QString kKeychainEntry = QStringLiteral("store-key-v1");
// A new key waits here until the keyring has shown that the entry above is really gone.
const QString kPendingEntry = QStringLiteral("store-key-v1-pending");
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES] = {'t', 'i', 'r', 'a', 'v', 'o', 'n', 'd'};
constexpr uint64_t kStoreSubkey = 1;
constexpr uint64_t kFileSubkey = 2;

void ensureSodium()
{
    if (sodium_init() < 0)
        throw StoreException(QStringLiteral("libsodium could not be initialised"));
}

QByteArray backendName(DataProtection::Backend backend)
{
    return backend == DataProtection::Backend::Keychain ? QByteArrayLiteral("keychain") : QByteArrayLiteral("keyfile");
}

// Runs a QtKeychain job to its end. Some backends finish inside start(), so completion is
// recorded before awaiting the signal.
QCoro::Task<void> runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

struct KeychainRead {
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
};

QCoro::Task<KeychainRead> readKeychain(QString service, QString entry)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(entry);
    co_await runJob(job.get());
    KeychainRead result{job->error(), job->error() == QKeychain::NoError ? job->binaryData() : QByteArray()};
    co_return result;
}

QCoro::Task<QKeychain::Error> writeKeychain(QString service, QString entry, QByteArray data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(entry);
    job->setBinaryData(data);
    co_await runJob(job.get());
    sodium_memzero(data.data(), static_cast<size_t>(data.size()));
    co_return job->error();
}

// Best effort: a leftover pending entry is overwritten by the next one.
QCoro::Task<void> deleteKeychain(QString service, QString entry)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(entry);
    co_await runJob(job.get());
}

QByteArray freshKey()
{
    QByteArray bytes(SecretKey::kSize, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return bytes;
}

SecretKey derive(const SecretKey &master, uint64_t id)
{
    QByteArray sub(SecretKey::kSize, Qt::Uninitialized);
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(sub.data()), static_cast<size_t>(sub.size()), id,
                               kKdfContext, master.data());
    return SecretKey(std::move(sub));
}
} // namespace

SecretKey::SecretKey(QByteArray bytes) : m_bytes(std::move(bytes)) {}

SecretKey::~SecretKey()
{
    // Wipe only when this is the last holder of the bytes.
    if (!m_bytes.isEmpty() && !m_bytes.isDetached())
        return;
    if (!m_bytes.isEmpty())
        sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size()));
}

DataProtection::DataProtection() : DataProtection(Options{}) {}

DataProtection::DataProtection(Options options) : m_options(std::move(options)) {}

DataProtection::~DataProtection() = default;

QString DataProtection::directory() const
{
    return m_options.directory.isEmpty() ? AppDirs::supportDir() : m_options.directory;
}

std::optional<DataProtection::Backend> DataProtection::recordedBackend() const
{
    QFile file(directory() + QLatin1Char('/') + QLatin1String(kBackendRecordName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll().trimmed();
    if (text == backendName(Backend::Keychain))
        return Backend::Keychain;
    if (text == backendName(Backend::KeyFile))
        return Backend::KeyFile;
    return std::nullopt;
}

QCoro::Task<SecretKey> DataProtection::storeKey()
{
    const SecretKey master = co_await masterKey();
    co_return derive(master, kStoreSubkey);
}

QCoro::Task<SecretKey> DataProtection::fileKey()
{
    const SecretKey master = co_await masterKey();
    co_return derive(master, kFileSubkey);
}

QCoro::Task<SecretKey> DataProtection::masterKey()
{
    // One load at a time: two first callers must not both create a key.
    while (m_loading)
        co_await qCoro(this, &DataProtection::keySettled);
    if (m_master.isValid())
        co_return m_master;
    m_loading = true;
    try {
        m_master = co_await loadMasterKey();
    } catch (...) {
        m_loading = false;
        emit keySettled();
        throw;
    }
    m_loading = false;
    emit keySettled();
    co_return m_master;
}

QCoro::Task<SecretKey> DataProtection::loadMasterKey()
{
    ensureSodium();
    const QString dir = directory();
    if (!QDir().mkpath(dir))
        throw StoreException(QStringLiteral("The support directory cannot be created"));
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString keyPath = dir + QLatin1Char('/') + QLatin1String(kKeyFileName);
    const QString recordPath = dir + QLatin1Char('/') + QLatin1String(kBackendRecordName);

    const bool hasRecordFile = QFile::exists(recordPath);
    const auto record = recordedBackend();
    if (hasRecordFile && !record)
        throw StoreException(QStringLiteral("The key backend record is unreadable"));

    if (record == Backend::Keychain) {
        // A build that keeps its key in a file never asks the credential store (the demo, so
        // that no keyring prompt appears): a key recorded there is out of its reach for good,
        // as after the demo of an earlier version.
        if (m_options.forcedBackend == Backend::KeyFile)
            co_return co_await replaceLostKey(Backend::KeyFile, freshKey());
        KeychainRead read = co_await readKeychain(m_options.keychainService, kKeychainEntry);
        if (read.error == QKeychain::NoError && read.data.size() == SecretKey::kSize)
            co_return SecretKey(std::move(read.data));
        if (read.error == QKeychain::NoError) {
            // The entry is there but is no key: what it sealed can never be opened.
            co_return co_await replaceLostKey(Backend::Keychain, freshKey());
        }
        if (read.error != QKeychain::EntryNotFound)
            throw StoreException(QStringLiteral("The key in the credential store is unreachable"));
        co_return co_await keychainKeyAfterNotFound(true);
    }

    const KeyFileRead file = readKeyFile(keyPath);
    if (file.state == KeyFileState::Unreadable)
        throw StoreException(QStringLiteral("The key file cannot be read"));
    if (file.state == KeyFileState::Present) {
        if (record != Backend::KeyFile)
            writeRecordFile(Backend::KeyFile); // the record was lost; the key file is still the key
        co_return file.key;
    }
    // Missing or damaged while the record says key file, or damaged without a record (a key
    // file is only ever made as the key's holder): the key is gone.
    if (record == Backend::KeyFile || file.state == KeyFileState::Damaged) {
        co_return co_await replaceLostKey(Backend::KeyFile, freshKey());
    }

    // First start: nothing recorded, no key file.
    if (m_options.forcedBackend != Backend::KeyFile) {
        KeychainRead read = co_await readKeychain(m_options.keychainService, kKeychainEntry);
        if (read.error == QKeychain::NoError && read.data.size() == SecretKey::kSize) {
            writeRecordFile(Backend::Keychain);
            co_return SecretKey(std::move(read.data));
        }
        if (read.error == QKeychain::NoError)
            throw StoreException(QStringLiteral("The key in the credential store is damaged"));
        if (read.error == QKeychain::EntryNotFound) {
            try {
                co_return co_await keychainKeyAfterNotFound(false);
            } catch (const StoreException &) {
                // No usable credential store: the user-only key file below.
            }
        }
    }
    SecretKey key = createKeyFile(keyPath, freshKey());
    writeRecordFile(Backend::KeyFile);
    co_return key;
}

DataProtection::KeyFileRead DataProtection::readKeyFile(const QString &keyPath)
{
    QFile file(keyPath);
    if (!file.exists() && !QFileInfo(keyPath).isSymLink())
        return {KeyFileState::Missing, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {KeyFileState::Unreadable, {}};
    // One byte more than a key tells a long file from a key.
    QByteArray bytes = file.read(SecretKey::kSize + 1);
    if (file.error() != QFileDevice::NoError)
        return {KeyFileState::Unreadable, {}};
    if (bytes.size() != SecretKey::kSize) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        return {KeyFileState::Damaged, {}};
    }
    return {KeyFileState::Present, SecretKey(std::move(bytes))};
}

SecretKey DataProtection::createKeyFile(const QString &keyPath, QByteArray bytes)
{
    const QString tmpPath = keyPath + QStringLiteral(".tmp");
    auto fail = [&] {
        QFile::remove(tmpPath);
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        throw StoreException(QStringLiteral("The key file cannot be written"));
    };
    QFile::remove(tmpPath);
    {
        QFile file(tmpPath);
        // Created user-only from the start: the key is never readable by others, not even
        // briefly. Synced before the rename, so a power cut never leaves a short key file in
        // place of the key.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !file.flush() || !FileSync::syncFile(file)) {
            file.close();
            fail();
        }
        file.close();
    }
    // A damaged key file is replaced; QFile::rename does not overwrite.
    if (QFile::exists(keyPath) && !QFile::remove(keyPath))
        fail();
    if (!QFile::rename(tmpPath, keyPath))
        fail();
    FileSync::syncDirectory(QFileInfo(keyPath).absolutePath());
    return SecretKey(std::move(bytes));
}

QCoro::Task<SecretKey> DataProtection::keychainKeyAfterNotFound(bool recorded)
{
    // "Not found" is also what a lookup answers when the keyring stayed locked (an unlock
    // prompt dismissed). A fresh key is first written beside the entry, which makes the
    // keyring unlock or fails; only a second "not found" from an unlocked keyring means the
    // key is gone. The entry itself is never overwritten while it may still hold the key.
    QByteArray bytes = freshKey();
    const QString service = m_options.keychainService;
    const QKeychain::Error staged = co_await writeKeychain(service, kPendingEntry, bytes);
    if (staged != QKeychain::NoError) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        throw StoreException(QStringLiteral("The credential store is locked or unreachable"));
    }
    KeychainRead again = co_await readKeychain(service, kKeychainEntry);
    if (again.error == QKeychain::NoError && again.data.size() == SecretKey::kSize) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        co_await deleteKeychain(service, kPendingEntry);
        if (!recorded)
            writeRecordFile(Backend::Keychain);
        co_return SecretKey(std::move(again.data));
    }
    if (again.error != QKeychain::NoError && again.error != QKeychain::EntryNotFound) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        co_await deleteKeychain(service, kPendingEntry);
        throw StoreException(QStringLiteral("The key in the credential store is unreachable"));
    }
    if (recorded)
        co_return co_await replaceLostKey(Backend::Keychain, std::move(bytes));
    // First start: the new key becomes the entry.
    co_return co_await storeKeychainKey(std::move(bytes));
}

QCoro::Task<SecretKey> DataProtection::storeKeychainKey(QByteArray bytes)
{
    const QString service = m_options.keychainService;
    const QKeychain::Error written = co_await writeKeychain(service, kKeychainEntry, bytes);
    co_await deleteKeychain(service, kPendingEntry);
    if (written != QKeychain::NoError) {
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        throw StoreException(QStringLiteral("The key cannot be stored in the credential store"));
    }
    writeRecordFile(Backend::Keychain);
    co_return SecretKey(std::move(bytes));
}

QCoro::Task<SecretKey> DataProtection::replaceLostKey(Backend backend, QByteArray bytes)
{
    // What the lost key sealed goes first: a crash from here on repeats the loss on the next
    // start with nothing more to lose, and never leaves a new key beside old sealed values.
    emit keyLost();
    if (backend == Backend::Keychain) {
        SecretKey key = co_await storeKeychainKey(std::move(bytes));
        m_replacedLostKey = true;
        co_return key;
    }
    const QString keyPath = directory() + QLatin1Char('/') + QLatin1String(kKeyFileName);
    SecretKey key = createKeyFile(keyPath, std::move(bytes));
    writeRecordFile(Backend::KeyFile);
    m_replacedLostKey = true;
    co_return key;
}

void DataProtection::writeRecordFile(Backend backend)
{
    const QString dir = directory();
    QSaveFile file(dir + QLatin1Char('/') + QLatin1String(kBackendRecordName));
    // QSaveFile syncs the file before its rename; the directory entry is synced here.
    if (!file.open(QIODevice::WriteOnly) || file.write(backendName(backend)) < 0 || !file.commit())
        throw StoreException(QStringLiteral("The key backend record cannot be written"));
    FileSync::syncDirectory(dir);
}

} // namespace tiravond
