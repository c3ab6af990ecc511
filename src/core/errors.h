#pragma once

#include "core/ui_text.h"

#include <QString>

#include <exception>
#include <string>

namespace tiravond {

// The base of this program's own failures: what can go wrong talking to the provider, the store,
// the disk or the media engine, each an outcome a caller turns into a message, a retry or a
// fallback. Callers catch this type, never everything: anything else thrown is a programming error
// (or memory exhaustion) and must not pass for "the network failed".
// message() is for diagnosis and tests; screens show their own fixed texts.
class Failure : public std::exception {
public:
    explicit Failure(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Failure to reach the provider or to understand its answer.
class IptvNetworkException : public Failure {
public:
    using Failure::Failure;
};

// The server's certificate was refused, so nothing was sent to it: a network path that poses
// as the service, or a service whose certificate is broken. Told apart from other network
// failures so the user learns that the connection was not safe, not that the account is wrong.
class SecureConnectionException : public IptvNetworkException {
public:
    SecureConnectionException() : IptvNetworkException(QStringLiteral("HandshakeException")) {}
};

// The provider refused the account.
class InvalidCredentialsException : public Failure {
public:
    InvalidCredentialsException() : Failure(QStringLiteral("InvalidCredentialsException")) {}
};

// A failure below HTTP: no complete answer arrived. The message is the failure's kind (kindName()),
// the text that callers surface as a diagnostic message; detail() says what the transport reported.
class HttpFailure : public Failure {
public:
    // TooLarge: a reply read whole that grew past the client's limit (HttpClient::kMaxWholeBody).
    enum class Kind { Timeout, Transport, InvalidUrl, SecureConnection, TooLarge };
    HttpFailure(Kind kind, QString detail) : Failure(nameOf(kind)), m_kind(kind), m_detail(std::move(detail)) {}
    Kind kind() const noexcept { return m_kind; }
    const QString &kindName() const noexcept { return message(); }
    const QString &detail() const noexcept { return m_detail; }
    // The QNetworkReply::NetworkError behind a transport failure (0 when none was reported).
    int networkError() const noexcept { return m_networkError; }
    HttpFailure &withNetworkError(int error) noexcept
    {
        m_networkError = error;
        return *this;
    }

private:
    static QString nameOf(Kind kind)
    {
        switch (kind) {
        case Kind::Timeout:
            return QStringLiteral("TimeoutException");
        case Kind::InvalidUrl:
            return QStringLiteral("InvalidUrlException");
        case Kind::SecureConnection:
            return QStringLiteral("HandshakeException");
        case Kind::TooLarge:
            return QStringLiteral("ResponseTooLargeException");
        case Kind::Transport:
            break;
        }
        return QStringLiteral("ClientException");
    }

    Kind m_kind;
    QString m_detail;
    int m_networkError = 0;
};

// Text or JSON that could not be decoded (bad character set, malformed JSON, a value of the wrong
// type where a stored record needs text).
class FormatError : public Failure {
public:
    using Failure::Failure;
};

// A failure of the local store: the per-user key is unavailable, the database cannot be used,
// or a value does not decrypt. Messages never hold keys or values.
class StoreException : public Failure {
public:
    using Failure::Failure;
};

// The words every message about a full disk contains, so the user reads one wording wherever
// a write ran out of room (downloads, catalog files).
inline constexpr const char kNotEnoughDiskSpace[] = QT_TRANSLATE_NOOP("tiravond", "not enough disk space");

// A write that found no room on the disk, or a job that would not fit in the free space. The
// message is "<what stopped>: not enough disk space"; nothing is retried on it.
class DiskFullError : public Failure {
public:
    explicit DiskFullError(const QString &stopped)
        : Failure(stopped + QStringLiteral(": ") + uiText(kNotEnoughDiskSpace))
    {
    }
};

// The continue check asked a download's transfer to stop; the partial file is kept for a later resume.
class DownloadPausedException : public Failure {
public:
    DownloadPausedException() : Failure(QStringLiteral("DownloadPausedException")) {}
};

// The download was deleted while its transfer ran.
class DownloadDeletedException : public Failure {
public:
    DownloadDeletedException() : Failure(QStringLiteral("DownloadDeletedException")) {}
};

// A local file step of a download failed (directory, open, write, move).
class DownloadFileError : public Failure {
public:
    explicit DownloadFileError(const char *message) : Failure(QString::fromUtf8(message)) {}
};

// A command or property change that the media engine refused, or an engine that is gone.
class EngineError : public Failure {
public:
    EngineError(int code, QString message) : Failure(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

} // namespace tiravond
