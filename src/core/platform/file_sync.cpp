/*
 * Flushes files and, outside Windows, directories to the disk through raw descriptors; a failed
 * step comes back as false.
 */
#include "core/platform/file_sync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tiravond {

bool FileSync::syncFile(QFileDevice &file)
{
    // handle() is -1 when the file is not open.
    const int fd = file.handle();
    if (fd < 0)
        return false;
#ifdef Q_OS_WIN
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool FileSync::syncDirectory(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path)
    return true;
#else
    // fsync needs a descriptor, so the directory is opened read-only; O_DIRECTORY makes any other
    // kind of path fail.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

} // namespace tiravond
