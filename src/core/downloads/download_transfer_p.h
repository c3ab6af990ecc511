#pragma once

// Internal: the steps of one download transfer, for the download manager and the tests that
// pin them. Not part of the downloads interface.

#include "core/downloads/download_transfer.h"

namespace tiravond {

// The most UTF-8 bytes of a name in a file name: with the kind, the id, the extension and
// ".part" the whole stays well inside the 255 bytes file systems allow.
inline constexpr qsizetype kMaxNamePartBytes = 150;
// The most of an id; a longer one is cut and told apart by a digest of the whole.
inline constexpr qsizetype kMaxIdPartBytes = 64;

// Text usable as part of a file name: forbidden and control characters (C0, DEL and C1)
// become "_", bidirectional and other invisible format controls are dropped, whitespace runs
// one blank, trimmed, and the result cut to at most maxBytes of UTF-8 at a character's end.
QString _safeFilePart(const QString &text, qsizetype maxBytes = kMaxNamePartBytes);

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
