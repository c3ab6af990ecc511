#pragma once

#include <QFileDevice>
#include <QString>

namespace tiravond {

// Making a written file survive a power cut: its bytes, and the directory entry a rename made.
// QFile::flush only hands the bytes to the operating system.
class FileSync {
public:
    // Forces the open file's written bytes to the disk (fsync; FlushFileBuffers on Windows).
    // The file must be open for writing and flushed.
    static bool syncFile(QFileDevice &file);
    // Forces the directory's entries (a rename into it) to the disk. Windows keeps directory
    // entries with the file's own metadata, so there this is done by syncFile alone.
    static bool syncDirectory(const QString &path);
};

} // namespace tiravond
