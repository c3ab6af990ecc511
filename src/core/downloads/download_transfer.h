#pragma once

#include "core/errors.h"
#include "core/models.h"

#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>

namespace tiravond {

class SecureProfileStore;

// The two files of one item: the finished copy and the copy being written.
struct DownloadFiles {
    QString file;
    QString partial;
};

inline constexpr int kDownloadAttempts = 6;
inline constexpr Millis kDownloadHeadLimit{25'000};
inline constexpr Millis kDownloadChunkGapLimit{90'000};
// The wait after failed attempt n (0-based) is (n + 1) times this step: 1 to 5 s.
inline constexpr Millis kDownloadRetryWaitStep{1'000};

// Time limits of one transfer; tests shorten them.
struct DownloadTiming {
    Millis headLimit = kDownloadHeadLimit;
    Millis chunkGapLimit = kDownloadChunkGapLimit;
    Millis retryWaitStep = kDownloadRetryWaitStep;
};

// Takes the fraction received, 0 to 1.
using DownloadProgress = std::function<void(double)>;
// True to go on, false to pause; throws DownloadDeletedException when the download was deleted.
using DownloadContinue = std::function<bool()>;

// Text usable as part of a file name: forbidden and control characters become "_",
// whitespace runs one blank, trimmed.
QString _safeFilePart(const QString &text);
// The extension of files whose address names no video container: one that no desktop
// opens, runs or reads on its own (the engine plays the file by its content).
inline constexpr const char *kNeutralDownloadExtension = "media";

// Lower-case extension (2 to 5 letters or digits) of the URL's path when it is a known video
// container; kNeutralDownloadExtension for any other; "mp4" when there is none.
QString _downloadExtension(const QString &url);
// Length of the file in bytes, 0 when it does not exist.
qint64 _existingLength(const QString &path);

// The item's two paths in the offline directory, which is created with any missing parents
// (a home without a documents folder). The same item always yields the same paths.
QCoro::Task<DownloadFiles> _downloadFilesFor(IptvItem item);
// Deletes the item's partial file, then its finished file; failures are ignored.
QCoro::Task<void> _deleteDownloadFilesFor(IptvItem item);

// The record of a finished download: the item pointing at the local file.
IptvItem _offlineItemFor(const IptvItem &item, const QString &file);

// Copies the item's stream into its offline file, resuming a partial copy with a range
// request, and records the result in the downloads list. Yields the offline item.
// Only http and https addresses are fetched.
QCoro::Task<IptvItem> _downloadForOffline(IptvItem item, DownloadProgress onProgress, DownloadContinue shouldContinue,
                                          SecureProfileStore &store, DownloadTiming timing = {});

} // namespace tiravond
