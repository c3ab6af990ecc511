#include "core/platform/file_space.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tiravond {

qint64 FileSpace::allocatedBytes(const QString &folder)
{
    qint64 total = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
#ifdef Q_OS_LINUX
        struct stat status {};
        if (::stat(QFile::encodeName(file.filePath()).constData(), &status) == 0) {
            total += qint64(status.st_blocks) * 512;
            continue;
        }
#endif
        total += file.size();
    }
    return total;
}

bool FileSpace::releaseRange(const QString &path, qint64 offset, qint64 length)
{
    if (offset < 0 || length <= 0)
        return false;
#ifdef Q_OS_LINUX
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool released = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0;
    ::close(fd);
    return released;
#else
    // Windows: a sparse file would release it (FSCTL_SET_ZERO_DATA); the engine's cache file
    // is not made sparse, so the space stays until the player closes.
    Q_UNUSED(path)
    return false;
#endif
}

} // namespace tiravond
