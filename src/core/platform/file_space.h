#pragma once

#include <QString>
#include <QtGlobal>

namespace tiravond {

// Disk space of files that grow at one end and are read at the other (the time-shift buffer):
// what they really take, and giving back a part of one that nothing reads any more.
class FileSpace {
public:
    // The bytes the files directly inside `folder` take on the disk (allocated blocks, so a
    // released range counts no more); 0 when there is no such folder.
    static qint64 allocatedBytes(const QString &folder);
    // Frees the disk space of `length` bytes of `path` from `offset` on (whole blocks inside
    // the range): they read as zeros afterwards and the file keeps its length. False where the
    // file system or platform cannot (then nothing changes).
    static bool releaseRange(const QString &path, qint64 offset, qint64 length);
};

} // namespace tiravond
