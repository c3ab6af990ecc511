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

// The extension of files whose address names no video container: one that no desktop
// opens, runs or reads on its own (the engine plays the file by its content).
inline constexpr const char *kNeutralDownloadExtension = "media";

} // namespace tiravond
