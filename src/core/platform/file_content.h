#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <QCoroTask>

#include <cstddef>
#include <optional>

namespace tiravond {

// The whole content of a file, for reading it through. Where replacing a file by rename leaves
// a mapping of it intact (POSIX: the mapping keeps the old file), the file is mapped: no copy is
// made, and the file is closed at once. Elsewhere (Windows: a mapped or open file cannot be
// replaced, and a save may come while the content is worked through) it is copied into memory in
// pieces, with a turn for the event loop after each, and closed before it is handed over.
class FileContent {
public:
    FileContent() = default;
    FileContent(FileContent &&other) noexcept;
    FileContent &operator=(FileContent &&other) noexcept;
    FileContent(const FileContent &) = delete;
    FileContent &operator=(const FileContent &) = delete;
    ~FileContent();

    QByteArrayView bytes() const;

    // nullopt when the file does not exist; throws StoreException when it cannot be read.
    static QCoro::Task<std::optional<FileContent>> read(QString path, qint64 pieceBytes);

private:
    void release();

    QByteArray m_copy;
    const char *m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
};

} // namespace tiravond
