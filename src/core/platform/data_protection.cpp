#include "core/platform/data_protection.h"

#include "core/platform/app_dirs.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <QCoroSignal>

#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <memory>

namespace tiravond {

namespace {
const QString kKeychainEntry = QStringLiteral("store-key-v1");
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

QCoro::Task<KeychainRead> readKeychain(QString service)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(kKeychainEntry);
    co_await runJob(job.get());
    KeychainRead result{job->error(), job->error() == QKeychain::NoError ? job->binaryData() : QByteArray()};
    co_return result;
}

QCoro::Task<QKeychain::Error> writeKeychain(QString service, QByteArray data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(kKeychainEntry);
    job->setBinaryData(data);
    co_await runJob(job.get());
    sodium_memzero(data.data(), static_cast<size_t>(data.size()));
    co_return job->error();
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

    auto readKeyFile = [&]() -> std::optional<SecretKey> {
        QFile file(keyPath);
        if (!file.exists())
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            throw StoreException(QStringLiteral("The key file cannot be read"));
        QByteArray bytes = file.readAll();
        if (bytes.size() != SecretKey::kSize)
            throw StoreException(QStringLiteral("The key file is damaged"));
        return SecretKey(std::move(bytes));
    };
    auto writeRecord = [&](Backend backend) {
        QSaveFile file(recordPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(backendName(backend)) < 0 || !file.commit())
            throw StoreException(QStringLiteral("The key backend record cannot be written"));
    };
    auto createKeyFile = [&]() -> SecretKey {
        QByteArray bytes = freshKey();
        const QString tmpPath = keyPath + QStringLiteral(".tmp");
        QFile::remove(tmpPath);
        QFile file(tmpPath);
        // Created user-only from the start: the key is never readable by others, not even briefly.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            QFile::remove(tmpPath);
            throw StoreException(QStringLiteral("The key file cannot be written"));
        }
        file.close();
        if (!QFile::rename(tmpPath, keyPath)) {
            QFile::remove(tmpPath);
            throw StoreException(QStringLiteral("The key file cannot be written"));
        }
        return SecretKey(std::move(bytes));
    };

    if (record == Backend::Keychain) {
        if (m_options.forcedBackend == Backend::KeyFile)
            throw StoreException(QStringLiteral("The key is held by the credential store"));
        KeychainRead read = co_await readKeychain(m_options.keychainService);
        if (read.error != QKeychain::NoError || read.data.size() != SecretKey::kSize)
            throw StoreException(QStringLiteral("The key in the credential store is unreachable"));
        co_return SecretKey(std::move(read.data));
    }
    if (record == Backend::KeyFile) {
        auto key = readKeyFile();
        if (!key)
            throw StoreException(QStringLiteral("The recorded key file is missing"));
        co_return *key;
    }

    // Nothing recorded yet. A key file without a record (the record was lost) is still the key.
    if (auto key = readKeyFile()) {
        writeRecord(Backend::KeyFile);
        co_return *key;
    }
    if (m_options.forcedBackend != Backend::KeyFile) {
        KeychainRead read = co_await readKeychain(m_options.keychainService);
        if (read.error == QKeychain::NoError && read.data.size() == SecretKey::kSize) {
            writeRecord(Backend::Keychain);
            co_return SecretKey(std::move(read.data));
        }
        if (read.error == QKeychain::NoError)
            throw StoreException(QStringLiteral("The key in the credential store is damaged"));
        if (read.error == QKeychain::EntryNotFound) {
            QByteArray bytes = freshKey();
            const QKeychain::Error written = co_await writeKeychain(m_options.keychainService, bytes);
            if (written == QKeychain::NoError) {
                writeRecord(Backend::Keychain);
                co_return SecretKey(std::move(bytes));
            }
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
        }
        // No usable credential service: the user-only key file.
    }
    SecretKey key = createKeyFile();
    writeRecord(Backend::KeyFile);
    co_return key;
}

} // namespace tiravond
