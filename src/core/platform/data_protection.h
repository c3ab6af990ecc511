#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>

namespace tiravond {

// A 32-byte secret held in memory that is wiped when the last copy goes.
class SecretKey {
public:
    static constexpr int kSize = 32;
    SecretKey() = default;
    explicit SecretKey(QByteArray bytes);
    ~SecretKey();
    SecretKey(const SecretKey &) = default;
    SecretKey &operator=(const SecretKey &) = default;

    bool isValid() const { return m_bytes.size() == kSize; }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(m_bytes.constData()); }

private:
    QByteArray m_bytes;
};

// The per-user key that protects the store's values and the catalog files.
//
// The key lives in the platform credential store through QtKeychain; where no credential
// service answers, in a key file readable by the user alone (0600) in the support directory.
// A small record file beside it says which of the two holds the key, so an unreachable,
// locked or refusing keychain on a later start makes key() fail instead of creating a second
// key (which would make every stored value unreadable and lead to its deletion).
//
// A key that is gone for good (the credential store has no entry even once unlocked, the
// entry holds no key, the recorded key file is missing or damaged) can never open what it
// sealed. Then keyLost() is emitted, so the owners of sealed data discard it, and a fresh key
// takes its place in the same backend: the user signs in again instead of being locked out.
class DataProtection : public QObject {
    Q_OBJECT
public:
    enum class Backend { Keychain, KeyFile };

    struct Options {
        // Where the key file and the backend record live; empty means AppDirs::supportDir() at use.
        QString directory;
        // KeyFile skips the credential service entirely (tests, headless machines).
        std::optional<Backend> forcedBackend;
        // The credential store's service name; tests use their own.
        QString keychainService = QStringLiteral("tiravond");
    };

    DataProtection();
    explicit DataProtection(Options options);
    ~DataProtection() override;

    // The key for the store's values. Throws StoreException when it cannot be had.
    QCoro::Task<SecretKey> storeKey();
    // The key for catalog files (derived from the same per-user key).
    QCoro::Task<SecretKey> fileKey();

    // Which backend holds the key, once known (after a successful key call or from the record).
    std::optional<Backend> recordedBackend() const;
    // True once this object's key replaced a lost one (see keyLost()).
    bool replacedLostKey() const { return m_replacedLostKey; }

    static constexpr const char *kKeyFileName = "tiravond_key_v1.bin";
    static constexpr const char *kBackendRecordName = "tiravond_key_backend_v1";

signals:
    void keySettled();
    // The key is gone for good; emitted (directly) before a fresh key replaces it. Receivers
    // discard what the old key sealed, synchronously and without throwing.
    void keyLost();

private:
    enum class KeyFileState { Missing, Present, Damaged, Unreadable };
    struct KeyFileRead {
        KeyFileState state;
        SecretKey key;
    };

    QCoro::Task<SecretKey> masterKey();
    QCoro::Task<SecretKey> loadMasterKey();
    QCoro::Task<SecretKey> keychainKeyAfterNotFound(bool recorded);
    QCoro::Task<SecretKey> replaceLostKey(Backend backend, QByteArray bytes);
    // The key staged in the pending entry becomes the entry, and the record names the keychain.
    QCoro::Task<SecretKey> storeKeychainKey(QByteArray bytes);
    static KeyFileRead readKeyFile(const QString &keyPath);
    static SecretKey createKeyFile(const QString &keyPath, QByteArray bytes);
    void writeRecordFile(Backend backend);
    QString directory() const;

    Options m_options;
    SecretKey m_master;
    bool m_loading = false;
    bool m_replacedLostKey = false;
};

} // namespace tiravond
