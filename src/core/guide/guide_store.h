#pragma once

// The guide kept in memory and in its protected file. Programmes are compact records (times,
// lengths, a flag) over one text store of UTF-8 blocks; a Programme value is built only when a
// view asks for it. Built once from a stream of programmes in any order, then read-only.

#include "core/guide/guide.h"
#include "core/platform/data_protection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QIODevice>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tiravond::catalog_file {
class SealingWriter;
}

namespace tiravond::guide_store {

// The most time building, writing or reading the guide works before the event loop gets a turn:
// well under a frame, since the guide refreshes while the user browses.
inline constexpr qint64 kBusyMs = 5;
// Text store block size: texts never span blocks, so growing never copies what is stored.
inline constexpr std::size_t kTextBlockBytes = 1 << 20;

struct Entry {
    qint64 start = 0;
    quint64 text = 0;   // block << 20 | offset of the title; the description follows it
    quint32 length = 0; // seconds
    quint32 channel = 0;
    quint16 titleBytes = 0;
    quint16 descriptionBytes = 0;
    bool archive = false;
};

class GuideData {
public:
    // Programmes of the channel (by guide key) in start order: the range [first, first + count)
    // of at().
    struct Range {
        qsizetype first = 0;
        qsizetype count = 0;
    };
    Range find(const QString &channelKey) const;
    Programme at(qsizetype index) const;
    qint64 startAt(qsizetype index) const { return entry(index).start; }
    qint64 stopAt(qsizetype index) const { return entry(index).start + entry(index).length; }
    qsizetype size() const { return static_cast<qsizetype>(m_order.size()); }
    qsizetype channelCount() const { return m_keys.size(); }
    // Bytes held: records, order, texts and channel keys, by capacity.
    qint64 memoryBytes() const;

private:
    friend class GuideBuilder;
    const Entry &entry(qsizetype index) const
    {
        const quint32 at = m_order[static_cast<std::size_t>(index)];
        return m_entries[at >> kEntryShift][at & ((1u << kEntryShift) - 1)];
    }
    static constexpr unsigned kEntryShift = 15; // 32768 records per block

    std::vector<std::unique_ptr<Entry[]>> m_entries;
    std::vector<std::unique_ptr<char[]>> m_texts;
    std::vector<quint32> m_order;   // record numbers by channel, then start
    std::vector<Range> m_ranges;    // by channel number
    QHash<QString, quint32> m_keys; // guide key -> channel number
    QStringList m_channelKeys;
};

// Builds a GuideData from programmes in any order, writing each also to the sealed file when
// one is given (in arrival order: the reader builds the same guide again).
class GuideBuilder {
public:
    GuideBuilder();
    ~GuideBuilder();

    // The file the guide is written to as it is built; its content begins at once.
    void writeTo(catalog_file::SealingWriter *file);
    // Ends the file's content and seals the last block (the caller closes the file).
    void endFile();

    void add(std::string_view channel, qint64 start, qint64 stop, std::string_view title, std::string_view description,
             bool archive);
    qsizetype size() const { return m_count; }
    qint64 memoryBytes() const;

    // Seals what is buffered for the file as one block when enough has gathered.
    void flushFileIfDue(bool force = false);
    // Orders the records by channel and start, a slice at a time (the event loop gets turns),
    // and hands the guide over; the builder is empty afterwards.
    QCoro::Task<std::shared_ptr<const GuideData>> finish();

    // Reads a guide file written through writeTo(); throws StoreException when it does not
    // authenticate or is cut short, FormatError when its content is damaged.
    static QCoro::Task<std::shared_ptr<const GuideData>> readFile(QIODevice &file, SecretKey key);

private:
    void appendFile(const void *data, std::size_t size);

    std::unique_ptr<GuideData> m_data;
    qsizetype m_count = 0;
    std::size_t m_textUsed = 0;
    catalog_file::SealingWriter *m_file = nullptr;
    // Programmes come grouped by channel: the last channel's bytes and number spare a lookup.
    std::string m_lastChannel;
    quint32 m_lastNumber = 0;
};

// "TVGUIDE1": the guide file's content begins with it (inside the sealing).
inline constexpr char kContentMagic[8] = {'T', 'V', 'G', 'U', 'I', 'D', 'E', '1'};

} // namespace tiravond::guide_store
