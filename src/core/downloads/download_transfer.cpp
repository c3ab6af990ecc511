#include "core/downloads/download_transfer_p.h"

#include "core/personal_lists_p.h"
#include "core/platform/app_dirs.h"
#include "core/platform/http_client.h"
#include "core/secure_profile_store.h"

#include <QCoroTimer>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QUrl>

#include <optional>

namespace tiravond {

namespace {

// Video containers that providers serve; any other extension is replaced.
const QSet<QString> kMediaContainerExtensions{
    QStringLiteral("mp4"),  QStringLiteral("m4v"), QStringLiteral("mkv"),  QStringLiteral("webm"),
    QStringLiteral("avi"),  QStringLiteral("divx"), QStringLiteral("mov"), QStringLiteral("ts"),
    QStringLiteral("m2ts"), QStringLiteral("mts"), QStringLiteral("mpg"),  QStringLiteral("mpeg"),
    QStringLiteral("vob"),  QStringLiteral("flv"), QStringLiteral("f4v"),  QStringLiteral("wmv"),
    QStringLiteral("asf"),  QStringLiteral("3gp"), QStringLiteral("3g2"),  QStringLiteral("ogv"),
    QStringLiteral("rm"),   QStringLiteral("rmvb"),
};

} // namespace

namespace {

// The text's first code points that fit in maxBytes of UTF-8; a surrogate pair stays whole.
QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char32_t code = text.at(end).isHighSurrogate() && end + 1 < text.size()
            ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1))
            : char32_t(text.at(end).unicode());
        const qsizetype units = code > 0xFFFF ? 2 : 1;
        const qsizetype size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += units;
    }
    return text.left(end);
}

} // namespace

QString _safeFilePart(const QString &text, qsizetype maxBytes)
{
    // Control characters as before, and DEL and the C1 controls with them.
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x{0}-\\x{1F}\\x{7F}-\\x{9F}]"));
    // Marks that reorder or hide what a file manager shows (a name can pass "evil\u202Efdp.mp4"
    // off as "evil4pm.pdf"): dropped, they show nothing anyway.
    static const QRegularExpression invisible(QStringLiteral("[\\x{61C}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString part = text;
    part.replace(forbidden, QStringLiteral("_"));
    part.remove(invisible);
    part.replace(whitespace, QStringLiteral(" "));
    return cutToUtf8Bytes(part.trimmed(), maxBytes).trimmed();
}

QString _downloadExtension(const QString &url)
{
    static const QRegularExpression extension(QStringLiteral("\\.([a-zA-Z0-9]{2,5})$"));
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path(QUrl::FullyEncoded) : QString();
    const auto match = extension.match(path);
    if (!match.hasMatch())
        return QStringLiteral("mp4");
    // The extension decides what the desktop does with the file (".exe", ".lnk", ".url" and
    // ".scf" run, or are read when the folder opens): only video containers keep theirs.
    const QString found = match.captured(1).toLower();
    return kMediaContainerExtensions.contains(found) ? found : QString::fromLatin1(kNeutralDownloadExtension);
}

qint64 _existingLength(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : 0;
}

QCoro::Task<DownloadFiles> _downloadFilesFor(IptvItem item)
{
    // A missing or relative documents path would put the offline directory in the file
    // system's root or the working directory.
    const QString documents = AppDirs::documentsDir();
    if (documents.isEmpty() || !QDir::isAbsolutePath(documents))
        throw DownloadFileError("no documents directory");
    const QString directory = AppDirs::offlineDir();
    // Homes without a documents folder are common on Linux: it is created with the offline one.
    // The offline folder itself is the owner's alone (the names tell what was watched), made
    // so from the start rather than narrowed afterwards.
    if (!QFileInfo(directory).isDir()
        && !(QDir().mkpath(documents)
             && QDir().mkdir(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)))
        throw DownloadFileError("cannot create the offline directory");

    const QString kind = mediaKindName(item.kind);
    QString safeId = _safeFilePart(item.id, kMaxIdPartBytes * 4);
    if (safeId.toUtf8().size() > kMaxIdPartBytes) {
        // Two long ids that share their start must not share a file.
        const QByteArray digest = QCryptographicHash::hash(item.id.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
        safeId = _safeFilePart(safeId, kMaxIdPartBytes - digest.size() - 1) + QLatin1Char('-') + QString::fromLatin1(digest);
    }
    if (safeId.isEmpty())
        safeId = QStringLiteral("item");
    QString safeName = _safeFilePart(item.name);
    if (safeName.isEmpty())
        safeName = kind;
    const QString extension = _downloadExtension(item.streamUrl.value_or(QString()));

    DownloadFiles files;
    files.file = directory + QLatin1Char('/') + kind + QLatin1Char('_') + safeId + QLatin1Char('_') + safeName
        + QLatin1Char('.') + extension;
    files.partial = files.file + QStringLiteral(".part");
    co_return files;
}

namespace {

// Removes a file of the offline directory; anything outside it is never touched.
bool removeOfflineFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!AppDirs::isInsideOfflineDir(path))
        return false;
    return QFile::remove(path);
}

} // namespace

QCoro::Task<void> _deleteDownloadFilesFor(IptvItem item)
{
    const DownloadFiles files = co_await _downloadFilesFor(std::move(item));
    removeOfflineFile(files.partial);
    removeOfflineFile(files.file);
}

IptvItem _offlineItemFor(const IptvItem &item, const QString &file)
{
    IptvItem offline;
    offline.id = QStringLiteral("offline-") + mediaKindName(item.kind) + QLatin1Char('-') + item.id;
    offline.name = item.name;
    offline.kind = item.kind;
    offline.streamUrl = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    offline.logoUrl = item.logoUrl;
    offline.group = item.group;
    offline.description = item.description;
    offline.rating = item.rating;
    offline.subtitles = item.subtitles;
    return offline;
}

namespace {

// The first byte position of a 206 reply's Content-Range ("bytes START-END/TOTAL"), or
// nullopt when the header is missing or malformed.
std::optional<qint64> rangeStartOf(const QNetworkReply *reply)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-\\d+/(\\d+|\\*)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 start = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(start) : std::nullopt;
}

// The whole length that a 416 reply states ("bytes */LENGTH"), or nullopt.
std::optional<qint64> unsatisfiedRangeLengthOf(const QNetworkReply *reply)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+\\*/(\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(QString::fromLatin1(reply->rawHeader("Content-Range")));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 length = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(length) : std::nullopt;
}

std::optional<qint64> contentLengthOf(const QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

QUrl streamUrlOf(const IptvItem &item)
{
    const QString text = item.streamUrl.value_or(QString());
    if (text.trimmed().isEmpty())
        throw IptvNetworkException(QStringLiteral("no stream url"));
    const QUrl url(text);
    if (!url.isValid())
        throw IptvNetworkException(QStringLiteral("invalid stream url"));
    // The address comes from the provider's catalog: anything but the web schemes could
    // make the copy read local files or other resources.
    const QString scheme = url.scheme();
    if (!scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw IptvNetworkException(QStringLiteral("unsupported stream url scheme"));
    if (scheme.isEmpty() || url.host().isEmpty())
        throw IptvNetworkException(QStringLiteral("invalid stream url"));
    return url;
}

DiskFullError downloadStoppedNoSpace()
{
    return DiskFullError(QStringLiteral("Download stopped"));
}

// Room left where the offline files live; -1 when the file system does not say.
qint64 freeBytesFor(const QString &path)
{
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

// A failed write of the partial file: a full disk says so (it is not retried), anything else
// is a file error. A short write with room left counts as full too: only running out of room
// makes a regular file take fewer bytes than it was given.
[[noreturn]] void throwWriteFailure(const QFile &out, qint64 wanted)
{
    const qint64 free = freeBytesFor(out.fileName());
    if (out.error() == QFileDevice::ResourceError || (free >= 0 && free < wanted))
        throw downloadStoppedNoSpace();
    throw DownloadFileError("cannot write the partial file");
}

bool isChunked(const QNetworkReply *reply)
{
    return reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
}

// How an attempt ended.
enum class BodyEnd {
    Complete,
    // The body had neither a length nor chunked framing, so its end was only the connection
    // closing, which a connection cut part-way looks like too: a range request from its end
    // tells which it was.
    Unconfirmed,
};

// One attempt: fetches from the partial file's length on and appends, or starts over. When
// confirming, the request asks past the end of a body that came without framing: nothing there
// (416), or a server that cannot answer ranges (200), leaves the copy as it is.
QCoro::Task<BodyEnd> transferOnce(const QUrl &url, const DownloadFiles &files, std::optional<qint64> &total,
                                  const DownloadProgress &onProgress, const DownloadContinue &shouldContinue,
                                  const DownloadTiming &timing, bool confirming, const QByteArray &userAgent)
{
    HttpClient client;
    qint64 have = _existingLength(files.partial);
    RawHeaders headers{
        {"User-Agent", userAgent},
        {"Accept", "*/*"},
        {"Connection", "keep-alive"},
        // Byte positions must refer to the stored bytes: a compressed reply would make the
        // partial file's length meaningless for the next range request.
        {"Accept-Encoding", "identity"},
    };
    if (have > 0)
        headers.append({"Range", "bytes=" + QByteArray::number(have) + '-'});

    const ReplyHandle reply = co_await client.openStream(url, timing.headLimit, headers, mediaRedirectRule(url));
    const int status = HttpClient::statusOf(reply.get());
    if (confirming && have > 0) {
        const std::optional<qint64> length = status == 416 ? unsatisfiedRangeLengthOf(reply.get()) : std::nullopt;
        const std::optional<qint64> start = status == 206 ? rangeStartOf(reply.get()) : std::nullopt;
        const bool moreFollows = (status == 206 && start == have) || (length && *length > have);
        if (!moreFollows && (status == 416 || status == 200 || status == 206)) {
            if (!total)
                total = have;
            co_return BodyEnd::Complete;
        }
    }
    if (status == 416 && have > 0) {
        if (const std::optional<qint64> length = unsatisfiedRangeLengthOf(reply.get())) {
            // Nothing lies past the bytes already held: an earlier run stopped after the
            // last one (cut off, or the program quit, before the move). The copy is complete.
            if (*length == have) {
                if (!total)
                    total = have;
                co_return BodyEnd::Complete;
            }
            // The content is not the one the partial file was copied from (shorter, or a
            // server that refuses a range inside it): copy it again from the start.
            if (!removeOfflineFile(files.partial))
                throw DownloadFileError("cannot restart the partial file");
            throw IptvNetworkException(QStringLiteral("partial file does not match the content"));
        }
    }
    if (status < 200 || status > 299)
        throw IptvNetworkException(QStringLiteral("download failed"));

    bool resumes = false;
    if (status == 206) {
        // A range that starts elsewhere than asked cannot be appended; one starting at 0 is
        // the whole content again.
        const std::optional<qint64> start = rangeStartOf(reply.get());
        if (start && *start == have) {
            resumes = have > 0;
        } else if (!start || *start != 0) {
            removeOfflineFile(files.partial);
            throw IptvNetworkException(QStringLiteral("unexpected content range"));
        }
    }
    if (have > 0 && !resumes) {
        if (!removeOfflineFile(files.partial))
            throw DownloadFileError("cannot restart the partial file");
        have = 0;
    }

    const std::optional<qint64> announced = contentLengthOf(reply.get());
    if (!total && announced)
        total = have + *announced;
    // A copy that cannot fit is refused before a byte of it is written.
    if (announced) {
        const qint64 free = freeBytesFor(files.partial);
        if (free >= 0 && free < *announced)
            throw downloadStoppedNoSpace();
    }

    QFile out(files.partial);
    if (!out.open(resumes ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate)))
        throw DownloadFileError("cannot open the partial file");

    qint64 received = 0;
    while (const std::optional<QByteArray> chunk = co_await HttpClient::readChunk(reply.get(), timing.chunkGapLimit)) {
        if (!shouldContinue())
            throw DownloadPausedException();
        if (out.write(*chunk) != chunk->size() || out.error() != QFileDevice::NoError)
            throwWriteFailure(out, chunk->size());
        have += chunk->size();
        received += chunk->size();
        if (total && *total > 0)
            onProgress(double(have) / double(*total));
    }
    // A body cut short must never pass as complete; the next attempt resumes from here.
    if (announced && received < *announced)
        throw IptvNetworkException(QStringLiteral("download ended early"));
    if (!out.flush())
        throwWriteFailure(out, 1);
    out.close();
    co_return !announced && !isChunked(reply.get()) && received > 0 ? BodyEnd::Unconfirmed : BodyEnd::Complete;
}

} // namespace

namespace {

// The signed-in account's choice; the standard one when there is no account or it does not read.
QCoro::Task<QByteArray> userAgentFor(SecureProfileStore &store)
{
    std::optional<IptvProfile> account;
    try {
        account = co_await store.read();
    } catch (const Failure &) {
    }
    co_return downloadUserAgent(account ? account->userAgent : UserAgentSetting{});
}

} // namespace

QCoro::Task<IptvItem> _downloadForOffline(IptvItem item, DownloadProgress onProgress, DownloadContinue shouldContinue,
                                          SecureProfileStore &store, DownloadTiming timing)
{
    const QUrl url = streamUrlOf(item);
    const DownloadFiles files = co_await _downloadFilesFor(item);
    const QByteArray userAgent = co_await userAgentFor(store);

    std::optional<qint64> total;
    bool confirming = false;
    for (int attempt = 0;;) {
        // A download paused during a wait between attempts makes no further request.
        if (attempt > 0 && !shouldContinue())
            throw DownloadPausedException();
        bool failed = false;
        try {
            const BodyEnd end = co_await transferOnce(url, files, total, onProgress, shouldContinue, timing, confirming,
                                                      userAgent);
            // Asking whether more follows is no failed attempt: each ask either ends the copy
            // or brings more of it.
            confirming = end == BodyEnd::Unconfirmed;
            if (confirming)
                continue;
        } catch (const DownloadPausedException &) {
            throw;
        } catch (const DownloadDeletedException &) {
            throw;
        } catch (const DiskFullError &) {
            throw; // no room now means no room in a few seconds
        } catch (const Failure &) {
            if (attempt == kDownloadAttempts - 1)
                throw;
            failed = true;
        }
        if (!failed)
            break;
        co_await QCoro::sleepFor(timing.retryWaitStep * (attempt + 1));
        ++attempt;
    }

    // A pause asked for after the last chunk still stops the run before its copy is recorded
    // (sign-out pauses every run: its record must not be stored once the account is gone). The
    // partial file is complete; the resume finds nothing past it and moves it into place.
    if (!shouldContinue())
        throw DownloadPausedException();
    if (QFileInfo::exists(files.file) && !removeOfflineFile(files.file))
        throw DownloadFileError("cannot replace the finished file");
    if (!QFile::rename(files.partial, files.file))
        throw DownloadFileError("cannot move the finished file into place");

    const IptvItem offline = _offlineItemFor(item, files.file);
    co_await store.saveDownload(offline);
    _notifyPersonalLibraryChanged();
    onProgress(1.0);
    co_return offline;
}

} // namespace tiravond
