/*
 * Reads a file into an object that holds either a memory mapping or a private copy, and shows both
 * through one view. On POSIX a non-empty regular file is mapped; what cannot be mapped goes
 * through the piecewise copy, as everything does on Windows. A non-null m_mapped marks the mapped
 * form and its owner, so a view from bytes() must not outlive the object.
 */
#include "core/platform/file_content.h"

#include "core/errors.h"

#include <QFile>

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tiravond {

// Emptying the source leaves one owner, so the mapping is not unmapped twice.
FileContent::FileContent(FileContent &&other) noexcept
    : m_copy(std::move(other.m_copy))
    , m_mapped(std::exchange(other.m_mapped, nullptr))
    , m_mappedSize(std::exchange(other.m_mappedSize, 0))
{
}

FileContent &FileContent::operator=(FileContent &&other) noexcept
{
    // Without this test, self-assignment would unmap the very content being kept.
    if (this != &other) {
        release();
        m_copy = std::move(other.m_copy);
        m_mapped = std::exchange(other.m_mapped, nullptr);
        m_mappedSize = std::exchange(other.m_mappedSize, 0);
    }
    return *this;
}

FileContent::~FileContent()
{
    release();
}

void FileContent::release()
{
#ifndef Q_OS_WIN
    if (m_mapped)
        ::munmap(const_cast<char *>(m_mapped), m_mappedSize);
#endif
    m_mapped = nullptr;
    m_mappedSize = 0;
}

QByteArrayView FileContent::bytes() const
{
    if (m_mapped)
        return QByteArrayView(m_mapped, static_cast<qsizetype>(m_mappedSize));
    return QByteArrayView(m_copy);
}

QCoro::Task<std::optional<FileContent>> FileContent::read(QString path, qint64 pieceBytes)
{
    QFile file(path);
    if (!file.exists())
        co_return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreException(QStringLiteral("The file cannot be read"));
    FileContent content;
#ifndef Q_OS_WIN
    struct stat status {};
    // mmap refuses a length of zero, so an empty file takes the copy path and ends as an empty
    // view.
    if (::fstat(file.handle(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        void *mapped =
            ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, file.handle(), 0);
        if (mapped != MAP_FAILED) {
            content.m_mapped = static_cast<const char *>(mapped);
            content.m_mappedSize = static_cast<std::size_t>(status.st_size);
            co_return content; // the mapping outlives the descriptor
        }
    }
#endif
    content.m_copy = QByteArray(file.size(), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < content.m_copy.size()) {
        // With pieceBytes 4, a 10-byte file is read as 4, 4 and 2, pausing after the first two.
        const qint64 piece = std::min<qint64>(pieceBytes, content.m_copy.size() - filled);
        const qint64 count = file.read(content.m_copy.data() + filled, piece);
        if (count <= 0)
            break;
        filled += count;
        if (filled < content.m_copy.size())
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    file.close();
    // Drops the uninitialised tail when the file gave fewer bytes than its size promised.
    content.m_copy.truncate(filled);
    co_return content;
}

} // namespace tiravond
