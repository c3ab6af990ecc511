// The guide in memory and in its protected file.

#include "core/guide/guide_store.h"

#include "core/catalog_file.h"
#include "core/errors.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>

namespace tiravond::guide_store {

namespace {

// Has to be a power of two and match GuideData::kEntryShift: finish() splits an entry number into
// block and slot with a shift and a mask.
constexpr unsigned kEntriesPerBlock = 1u << 15;
constexpr std::size_t kFileBlockBytes = 256 * 1024;

// Little-endian fixed-size fields of the file records.
template<typename T>
void putLE(char *out, T value)
{
    // Shifting by value rather than copying memory gives the same file on any byte order; 0x0102
    // as a 16-bit field is written as 02 01. The unsigned cast keeps the bits of a negative start
    // time intact.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<char>((static_cast<std::make_unsigned_t<T>>(value) >> (8 * i)) & 0xFF);
}

template<typename T>
T getLE(const char *in)
{
    // Each byte passes through unsigned char, since a plain char above 0x7F could be sign-extended
    // and overwrite the higher bytes.
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<T>(value);
}

// A programme record: 'P', channel u32, start i64, length u32, archive u8, title u16,
// description u16, then the two texts. A channel record: 'C', key length u16, the key.
constexpr std::size_t kProgrammeHead = 1 + 4 + 8 + 4 + 1 + 2 + 2;

// Gives the event loop a turn once the work since the last pause has taken kBusyMs. The caller
// starts the timer and hands the same one to each call, so that short steps add up.
QCoro::Task<void> breathe(QElapsedTimer &busy)
{
    if (busy.elapsed() < kBusyMs)
        co_return;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    busy.restart();
}

} // namespace

// --- GuideData

GuideData::Range GuideData::find(const QString &channelKey) const
{
    // m_keys gives the channel's number, which is its index in m_ranges. The ranges are filled by
    // GuideBuilder::finish, one for each channel number.
    const auto found = m_keys.constFind(channelKey);
    if (found == m_keys.constEnd())
        return {};
    return m_ranges[*found];
}

Programme GuideData::at(qsizetype index) const
{
    const Entry &e = entry(index);
    // The upper bits of text name the block and the lower 20 the byte within it: 3145828 is block
    // 3, byte 100. The description starts right where the title ends, with no terminator between
    // them.
    const char *text = m_texts[e.text >> 20].get() + (e.text & ((1u << 20) - 1));
    Programme programme;
    programme.channel = m_channelKeys.at(static_cast<qsizetype>(e.channel));
    programme.start = e.start;
    programme.stop = e.start + e.length;
    programme.title = QString::fromUtf8(text, e.titleBytes);
    programme.description = QString::fromUtf8(text + e.titleBytes, e.descriptionBytes);
    programme.archive = e.archive;
    return programme;
}

qint64 GuideData::memoryBytes() const
{
    // Blocks count at their full size even when partly filled. While a guide is being built the
    // order and ranges are still empty, so the figure rises when finish() fills them.
    qint64 bytes = static_cast<qint64>(m_entries.size()) * kEntriesPerBlock * sizeof(Entry)
        + static_cast<qint64>(m_texts.size()) * static_cast<qint64>(kTextBlockBytes)
        + static_cast<qint64>(m_order.capacity() * sizeof(quint32))
        + static_cast<qint64>(m_ranges.capacity() * sizeof(Range));
    for (const QString &key : m_channelKeys)
        bytes += 64 + key.size() * 2; // the key twice over (list and hash) and the hash node
    return bytes;
}

// --- GuideBuilder

GuideBuilder::GuideBuilder() : m_data(std::make_unique<GuideData>()), m_textUsed(kTextBlockBytes)
{
}

GuideBuilder::~GuideBuilder() = default;

qint64 GuideBuilder::memoryBytes() const
{
    return m_data->memoryBytes();
}

void GuideBuilder::appendFile(const void *data, std::size_t size)
{
    // Push makes room for size more bytes and returns where they begin. m_file must be set: add()
    // tests it, and endFile() relies on writeTo() having been called.
    std::memcpy(m_file->buffer().Push(size), data, size);
}

// Call this before the first add(): a channel's record is written only when its key is first seen,
// so later programme records would otherwise name channels the file never introduced. The writer
// is borrowed and has to live until endFile().
void GuideBuilder::writeTo(catalog_file::SealingWriter *file)
{
    m_file = file;
    appendFile(kContentMagic, sizeof kContentMagic);
}

void GuideBuilder::endFile()
{
    // The end mark is how readFile() tells a complete guide from one cut short, so it comes after
    // the last record.
    appendFile("E", 1);
    m_file->flush(true);
    m_file = nullptr;
}

void GuideBuilder::add(std::string_view channel, qint64 start, qint64 stop, std::string_view title,
                       std::string_view description, bool archive)
{
    // Rejected programmes leave no trace in memory or file. The count is limited because m_order
    // stores entry numbers in 32 bits.
    if (stop <= start || channel.empty() || m_count >= qsizetype(UINT32_MAX))
        return;
    GuideData &data = *m_data;
    // The text lengths are stored in 16 bits, both in the entry and in the file record.
    title = title.substr(0, std::min<std::size_t>(title.size(), 0xFFFF));
    description = description.substr(0, std::min<std::size_t>(description.size(), 0xFFFF));

    // The channel: looked up by its text, the same key the views ask with.
    quint32 number;
    // A null key means the same channel as in the previous call. Guides tend to list a channel's
    // programmes together, and this spares the decoding and the hash lookup for such a run.
    const QString key = channel == m_lastChannel && !data.m_channelKeys.isEmpty()
        ? QString()
        : QString::fromUtf8(channel.data(), static_cast<qsizetype>(channel.size()));
    const auto found = key.isNull() ? data.m_keys.constEnd() : data.m_keys.constFind(key);
    if (key.isNull()) {
        number = m_lastNumber;
    } else if (found != data.m_keys.constEnd()) {
        number = *found;
    } else {
        // Numbers follow first appearance: 0, 1, 2 and so on. The channel record goes out at the
        // same moment, ahead of its first programme, so readFile() gets the same numbers by
        // counting channel records.
        number = static_cast<quint32>(data.m_channelKeys.size());
        data.m_keys.insert(key, number);
        data.m_channelKeys.append(key);
        if (m_file) {
            const std::size_t keyBytes = std::min<std::size_t>(channel.size(), 0xFFFF);
            char head[3];
            head[0] = 'C';
            putLE<quint16>(head + 1, static_cast<quint16>(keyBytes));
            appendFile(head, sizeof head);
            appendFile(channel.data(), keyBytes);
        }
    }
    if (!key.isNull()) {
        m_lastChannel.assign(channel);
        m_lastNumber = number;
    }

    const std::size_t textBytes = title.size() + description.size();
    // Both texts of a programme go into one block, so that at() can read them through a single
    // pointer. A block therefore has to hold at least two texts of 65535 bytes; the unused rest of
    // the old one is given up.
    if (m_textUsed + textBytes > kTextBlockBytes) {
        data.m_texts.push_back(std::make_unique<char[]>(kTextBlockBytes));
        m_textUsed = 0;
    }
    char *text = data.m_texts.back().get() + m_textUsed;
    std::memcpy(text, title.data(), title.size());
    std::memcpy(text + title.size(), description.data(), description.size());

    // Entry 32768 opens the second block at slot 0. Entries already stored never move, as growing
    // the list moves only the pointers to the blocks.
    if (static_cast<std::size_t>(m_count) % kEntriesPerBlock == 0)
        data.m_entries.push_back(std::make_unique<Entry[]>(kEntriesPerBlock));
    Entry &e = data.m_entries.back()[static_cast<std::size_t>(m_count) % kEntriesPerBlock];
    e.start = start;
    e.length = static_cast<quint32>(std::min<qint64>(stop - start, UINT32_MAX));
    e.channel = number;
    e.text = (static_cast<quint64>(data.m_texts.size() - 1) << 20) | m_textUsed;
    e.titleBytes = static_cast<quint16>(title.size());
    e.descriptionBytes = static_cast<quint16>(description.size());
    e.archive = archive;
    m_textUsed += textBytes;
    ++m_count;

    if (m_file) {
        // The offsets have to match those in readFile(). With a title of 5 bytes and a description
        // of 10 the whole record takes 22 + 15 = 37 bytes.
        char head[kProgrammeHead];
        head[0] = 'P';
        putLE<quint32>(head + 1, number);
        putLE<qint64>(head + 5, start);
        putLE<quint32>(head + 13, e.length);
        head[17] = archive ? 1 : 0;
        putLE<quint16>(head + 18, e.titleBytes);
        putLE<quint16>(head + 20, e.descriptionBytes);
        appendFile(head, sizeof head);
        appendFile(text, textBytes);
    }
}

void GuideBuilder::flushFileIfDue(bool force)
{
    // add() only fills the buffer, so whoever feeds the builder has to call this regularly, or the
    // pending bytes grow until endFile().
    if (m_file && (force || m_file->buffer().GetSize() >= kFileBlockBytes))
        m_file->flush(false);
}

QCoro::Task<std::shared_ptr<const GuideData>> GuideBuilder::finish()
{
    // The data is taken out and the builder reset before the first pause, so programmes added
    // while this task is suspended go into a fresh guide and cannot disturb the sorting.
    std::unique_ptr<GuideData> data = std::move(m_data);
    m_data = std::make_unique<GuideData>();
    const qsizetype count = m_count;
    m_count = 0;
    m_textUsed = kTextBlockBytes;
    m_lastChannel.clear();
    QElapsedTimer busy;
    busy.start();

    // Counting sort by channel keeps the arrival order within each channel, which is the start
    // order for nearly every provider; a channel that is not in order is sorted on its own.
    const std::size_t channels = static_cast<std::size_t>(data->m_channelKeys.size());
    data->m_ranges.assign(channels, GuideData::Range{});
    const auto entryAt = [&data](quint32 at) -> const Entry & {
        return data->m_entries[at >> GuideData::kEntryShift][at & (kEntriesPerBlock - 1)];
    };
    for (quint32 i = 0; i < static_cast<quint32>(count); ++i) {
        ++data->m_ranges[entryAt(i).channel].count;
        // The clock is looked at once per 65536 entries, as a coroutine call for each entry would
        // cost more than the counting.
        if ((i & 0xFFFF) == 0)
            co_await breathe(busy);
    }
    qsizetype first = 0;
    // Turns the counts into start positions: counts of 2 and 1 give the ranges starting at 0 and
    // 2.
    for (GuideData::Range &range : data->m_ranges) {
        range.first = first;
        first += range.count;
    }
    data->m_order.resize(static_cast<std::size_t>(count));
    std::vector<qsizetype> filled(channels, 0);
    for (quint32 i = 0; i < static_cast<quint32>(count); ++i) {
        const quint32 channel = entryAt(i).channel;
        // filled counts the places already taken in each channel. Entries of channels 0, 1, 0 end
        // up in the order 0, 2, 1: both of channel 0 first, then the one of channel 1.
        data->m_order[static_cast<std::size_t>(data->m_ranges[channel].first + filled[channel]++)] = i;
        if ((i & 0xFFFF) == 0)
            co_await breathe(busy);
    }
    // Swapping with an empty vector releases the memory now; clear() would keep it through the
    // sorting.
    std::vector<qsizetype>().swap(filled);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        const GuideData::Range range = data->m_ranges[channel];
        auto begin = data->m_order.begin() + range.first;
        auto end = begin + range.count;
        const auto earlier = [&entryAt](quint32 a, quint32 b) { return entryAt(a).start < entryAt(b).start; };
        // The stable sort leaves programmes with the same start in the order they arrived.
        if (!std::is_sorted(begin, end, earlier))
            std::stable_sort(begin, end, earlier);
        co_await breathe(busy);
    }
    co_return std::shared_ptr<const GuideData>(std::move(data));
}

// Rebuilds a guide by passing each programme record through add(), so a loaded guide is numbered
// and sorted like a new one. The task pauses between blocks, so file has to stay alive until it is
// done. A damaged or incomplete file throws FormatError and gives no partial guide.
QCoro::Task<std::shared_ptr<const GuideData>> GuideBuilder::readFile(QIODevice &file, SecretKey key)
{
    catalog_file::SealedBlocks blocks(file, key);
    GuideBuilder builder;
    QElapsedTimer busy;
    busy.start();
    std::vector<char> carry; // a record that runs into the next block
    std::vector<char> block;
    bool sawMagic = false;
    bool ended = false;
    std::vector<QByteArray> channels;
    for (;;) {
        block.resize(static_cast<std::size_t>(blocks.nextSize()));
        const qsizetype size = blocks.next(block.data());
        if (size < 0)
            break;
        // The tail left from the last block now sits directly before the new bytes, so a split
        // record becomes whole again.
        carry.insert(carry.end(), block.data(), block.data() + size);
        std::size_t at = 0;
        if (!sawMagic) {
            if (carry.size() < sizeof kContentMagic)
                continue;
            if (std::memcmp(carry.data(), kContentMagic, sizeof kContentMagic) != 0)
                throw FormatError(QStringLiteral("The guide file holds no guide"));
            sawMagic = true;
            at = sizeof kContentMagic;
        }
        // Taken anew for each block, because the insert above may have moved the buffer.
        const char *p = carry.data();
        while (at < carry.size()) {
            const char kind = p[at];
            if (kind == 'E') {
                ended = true;
                at = carry.size();
                break;
            }
            if (kind == 'C') {
                // Breaking out with `at` unchanged leaves the unfinished record in carry until the
                // next block arrives.
                if (carry.size() - at < 3)
                    break;
                const std::size_t keyBytes = getLE<quint16>(p + at + 1);
                if (carry.size() - at < 3 + keyBytes)
                    break;
                // The key is copied, since the bytes in carry are erased after this block while
                // later programmes still refer to the channel.
                channels.emplace_back(p + at + 3, static_cast<qsizetype>(keyBytes));
                at += 3 + keyBytes;
            } else if (kind == 'P') {
                if (carry.size() - at < kProgrammeHead)
                    break;
                const quint32 channel = getLE<quint32>(p + at + 1);
                const qint64 start = getLE<qint64>(p + at + 5);
                const quint32 length = getLE<quint32>(p + at + 13);
                const bool archive = p[at + 17] != 0;
                const std::size_t titleBytes = getLE<quint16>(p + at + 18);
                const std::size_t descriptionBytes = getLE<quint16>(p + at + 20);
                if (carry.size() - at < kProgrammeHead + titleBytes + descriptionBytes)
                    break;
                // A programme may only name a channel whose record came before it; the check also
                // keeps the index below within bounds.
                if (channel >= channels.size())
                    throw FormatError(QStringLiteral("The guide file is damaged"));
                const QByteArray &key = channels[channel];
                const char *text = p + at + kProgrammeHead;
                builder.add(std::string_view(key.constData(), static_cast<std::size_t>(key.size())), start,
                            start + length, std::string_view(text, titleBytes),
                            std::string_view(text + titleBytes, descriptionBytes), archive);
                at += kProgrammeHead + titleBytes + descriptionBytes;
            } else {
                throw FormatError(QStringLiteral("The guide file is damaged"));
            }
        }
        // Drops just the records that were read completely. add() has copied their texts, so
        // nothing points into the erased bytes.
        carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(at));
        co_await breathe(busy);
    }
    // Bytes left over mean the last record was never completed, and a missing end mark means
    // writing stopped early, even if it stopped neatly between two records.
    if (!ended || !carry.empty())
        throw FormatError(QStringLiteral("The guide file is cut short"));
    co_return co_await builder.finish();
}

} // namespace tiravond::guide_store
