/*
 * Sorts the entries of a grid by newest, name, year or rating, or leaves them in the provider's
 * order. A plain item list is sorted in one go by sortedItems. For a catalog, CatalogOrder sorts
 * the whole section once, in steps spread over repeated build calls that go through keys, sorted
 * blocks, merges and ranks. After that, sorted arranges any subset of the section from the
 * finished order without comparing texts. Both ways share numberKey and appendNameSortKey, so they
 * rank entries by the same rules.
 */
#include "browse/grid_order.h"
#include "browse/name_search.h"

#include "core/category_ordering_p.h"

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace tiravond {

namespace {

// Indexed by the value of GridOrder, so the names must stay in the order of its enumerators. Both
// conversion functions below rely on this.
constexpr const char *kOrderNames[kGridOrderCount] = {"provider", "newest", "name", "year", "rating"};
// Items without the value sort after every item with one.
constexpr std::int64_t kMissing = std::numeric_limits<std::int64_t>::max();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Packs the first eight bytes into one number, padding short text with zeros. The text ab gives
// 0x6162000000000000, which is below abc with 0x6162630000000000, so a shorter text sorts before
// its extensions.
std::uint64_t prefixOf(std::string_view text)
{
    std::uint64_t value = 0; // big-endian: compares as the bytes do
    for (std::size_t i = 0; i < 8; ++i)
        value = (value << 8) | (i < text.size() ? std::uint8_t(text[i]) : 0);
    return value;
}

// Smaller sorts first.
std::int64_t numberKey(GridOrder order, std::string_view id, std::string_view name, std::optional<std::string_view> rating)
{
    // Values are negated to put the largest first: 2021 becomes -2021 and precedes -2019. By name
    // every key is 0, which leaves the decision to the folded text.
    switch (order) {
    case GridOrder::provider:
    case GridOrder::name:
        return 0;
    case GridOrder::newest:
        return -_contentFreshnessKey(id);
    case GridOrder::year: {
        const int year = yearInName(name);
        return year ? -year : kMissing;
    }
    case GridOrder::rating: {
        const std::optional<double> value = rating ? ratingValue(*rating) : std::nullopt;
        // Keeps three decimals: 7.5 becomes -7500. A rating of 0 gives 0 and still sorts ahead of
        // kMissing.
        return value ? -std::int64_t(*value * 1000) : kMissing;
    }
    }
    return 0;
}

} // namespace

QString gridOrderName(GridOrder order)
{
    return QString::fromLatin1(kOrderNames[int(order)]);
}

// The match is exact, letter case included; an unknown name gives nothing, so the caller chooses
// the fallback.
std::optional<GridOrder> gridOrderFromName(const QString &name)
{
    for (int i = 0; i < kGridOrderCount; ++i) {
        if (name == QLatin1String(kOrderNames[i]))
            return GridOrder(i);
    }
    return std::nullopt;
}

// Returns the last run of exactly four digits between 1900 and 2099, or 0 without one. In 2001
// Extras (1968) 1080p the run 2001 is found first, 1968 replaces it, and 1080 is out of range, so
// the answer is 1968.
int yearInName(std::string_view utf8)
{
    int found = 0;
    for (std::size_t i = 0; i + 4 <= utf8.size(); ++i) {
        if (!isDigit(utf8[i]) || (i > 0 && isDigit(utf8[i - 1])))
            continue;
        std::size_t end = i;
        while (end < utf8.size() && isDigit(utf8[end]))
            ++end;
        if (end - i == 4) {
            const int year = (utf8[i] - '0') * 1000 + (utf8[i + 1] - '0') * 100 + (utf8[i + 2] - '0') * 10
                + (utf8[i + 3] - '0');
            if (year >= 1900 && year <= 2099)
                found = year;
        }
        // Continues behind the whole run, so a longer number such as 12019 is never taken for a
        // year by its last four digits.
        i = end - 1;
    }
    return found;
}

// Reads the number at the start and ignores what follows: 7.5/10 gives 7.5. from_chars skips no
// blanks itself, hence the loop, and it uses a point whatever the locale.
std::optional<double> ratingValue(std::string_view utf8)
{
    while (!utf8.empty() && utf8.front() == ' ')
        utf8.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);
    // Written as a negated comparison so that NaN, which from_chars accepts, is refused together
    // with negative numbers. The upper limit also keeps the multiplication in numberKey within
    // range.
    if (error != std::errc() || end == utf8.data() || !(value >= 0) || value > 1e6)
        return std::nullopt;
    return value;
}

// Appends to out rather than replacing it, which lets CatalogOrder keep all keys in one buffer.
// Pure ASCII goes straight to the folding without making a QString.
void appendNameSortKey(std::string_view utf8, std::string &out)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return std::uint8_t(c) < 0x80; });
    if (ascii) {
        NameIndex::foldUtf8(utf8, out);
        return;
    }
    // Decomposition splits an accented letter into its base and a combining mark, and the marks
    // are then dropped, so é sorts as e.
    QString bare = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).normalized(QString::NormalizationForm_D);
    bare.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    const QByteArray folded = QByteArray::fromStdString(NameIndex::fold(bare));
    out.append(folded.constData(), std::size_t(folded.size()));
}

std::string nameSortKey(QStringView name)
{
    std::string key;
    const QByteArray utf8 = name.toUtf8();
    appendNameSortKey(std::string_view(utf8.constData(), std::size_t(utf8.size())), key);
    return key;
}

QList<IptvItem> sortedItems(const QList<IptvItem> &items, GridOrder order)
{
    if (order == GridOrder::provider)
        return items;
    struct Keyed {
        std::int64_t number;
        std::string folded;
        qsizetype index;
    };
    // Each key is worked out once per item here, not again in every comparison of the sort.
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const IptvItem &item = items.at(i);
        const QByteArray id = item.id.toUtf8();
        const QByteArray name = item.name.toUtf8();
        const QByteArray rating = item.rating.value_or(QString()).toUtf8();
        const std::optional<std::string_view> ratingText =
            item.rating ? std::optional<std::string_view>(std::string_view(rating.constData(), rating.size()))
                        : std::nullopt;
        Keyed entry{numberKey(order, std::string_view(id.constData(), id.size()),
                              std::string_view(name.constData(), name.size()), ratingText),
                    {}, i};
        if (order == GridOrder::name)
            appendNameSortKey(std::string_view(name.constData(), name.size()), entry.folded);
        keyed.push_back(std::move(entry));
    }
    // Only one of the two fields ever differs: the number is 0 for all when sorting by name, and
    // the folded text is empty otherwise. The stable sort keeps equal items in their given order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return a.number != b.number ? a.number < b.number : a.folded < b.folded;
    });
    QList<IptvItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed &entry : keyed)
        sorted.append(items.at(entry.index));
    return sorted;
}

CatalogOrder::CatalogOrder(CatalogPtr catalog, GridOrder order) : m_catalog(std::move(catalog)), m_order(order)
{
    const Row size = m_catalog ? m_catalog->size() : 0;
    // With nothing to sort, each row is its own rank and the order is complete at once. This also
    // covers a null catalog: build returns before it would use the pointer.
    if (m_order == GridOrder::provider || size == 0) {
        m_sorted.resize(size);
        m_rank.resize(size);
        for (Row row = 0; row < size; ++row)
            m_sorted[row] = m_rank[row] = row;
        m_phase = Phase::done;
        return;
    }
    m_entries.reserve(size);
    if (m_order == GridOrder::name)
        m_foldedBegin.reserve(std::size_t(size) + 1);
}

// Must be called for the rows in rising order, because m_foldedBegin is indexed by row and grows
// by one entry per call.
CatalogOrder::Entry CatalogOrder::entryOf(Row row)
{
    const CompactCatalog &catalog = *m_catalog;
    if (m_order == GridOrder::name) {
        const std::size_t begin = m_folded.size();
        m_foldedBegin.push_back(std::uint32_t(begin));
        appendNameSortKey(catalog.nameUtf8(row), m_folded);
        // Taken after the append, which may move the buffer, and used up before the next one.
        const std::string_view folded = std::string_view(m_folded).substr(begin);
        // Past the end of the key a part is 0. A folded name of 5 bytes fills only the first part,
        // and one of 10 bytes the first two.
        const auto part = [&folded](std::size_t at) {
            return prefixOf(folded.size() > at ? folded.substr(at) : std::string_view());
        };
        return {part(0), part(8), part(16), row};
    }
    std::string buffer;
    // After the bias below, kMissing becomes the largest unsigned value and still sorts last.
    const std::int64_t number = numberKey(m_order, catalog.idUtf8(row), catalog.nameUtf8(row),
                                          catalog.textUtf8(row, CompactCatalog::Text::rating, buffer));
    // Biased so that the unsigned order is the signed one.
    return {std::uint64_t(number) ^ (std::uint64_t(1) << 63), 0, 0, row};
}

// Decides on the packed numbers first and reads the name text only when all three are equal. Rows
// are unique, so no two entries ever tie, and std::sort gives one definite result although it is
// not stable.
bool CatalogOrder::less(const Entry &a, const Entry &b) const
{
    if (a.high != b.high)
        return a.high < b.high;
    if (a.mid != b.mid)
        return a.mid < b.mid;
    if (a.low != b.low)
        return a.low < b.low;
    if (m_order == GridOrder::name) {
        const auto text = [this](Row row) {
            const std::uint32_t begin = m_foldedBegin[row];
            // The last row needs the closing offset that the keys phase adds, so names can be
            // compared only after that phase.
            const std::uint32_t end = m_foldedBegin[row + 1];
            return std::string_view(m_folded).substr(begin, end - begin);
        };
        const std::string_view left = text(a.row);
        const std::string_view right = text(b.row);
        // The first 24 bytes are equal (or both shorter and padded alike).
        if (left.size() > 24 || right.size() > 24) {
            // Compares bytes as unsigned values, which agrees with the order of the packed
            // prefixes.
            const int compared = left.compare(right);
            if (compared != 0)
                return compared < 0;
        }
    }
    return a.row < b.row; // the provider's order among equals
}

// Call it again until it returns true. All progress is kept in members, so a call resumes where
// the last one stopped; the clock is read only between steps, so a call can overrun its budget by
// part of a step.
bool CatalogOrder::build(std::chrono::nanoseconds budget)
{
    if (m_phase == Phase::done)
        return true;
    QElapsedTimer clock;
    clock.start();
    const auto spent = [&] { return std::chrono::nanoseconds(clock.nsecsElapsed()) >= budget; };
    const std::size_t size = m_catalog->size();
    constexpr std::size_t kBlock = 1024;
    constexpr std::size_t kCheckEvery = 2048;

    // At least one step per call, however small the budget.
    do {
        switch (m_phase) {
        case Phase::keys: {
            // A step makes at most 128 keys.
            const Row end = Row(std::min<std::size_t>(m_next + kCheckEvery / 16, size));
            for (; m_next < end; ++m_next)
                m_entries.push_back(entryOf(m_next));
            if (m_next == size) {
                if (m_order == GridOrder::name)
                    m_foldedBegin.push_back(std::uint32_t(m_folded.size()));
                // m_next serves the phases as their cursor in turn and has to start from 0 in
                // each.
                m_next = 0;
                m_phase = Phase::blocks;
            }
            break;
        }
        case Phase::blocks: {
            const std::size_t begin = m_next;
            const std::size_t end = std::min(begin + kBlock, size);
            std::sort(m_entries.begin() + std::ptrdiff_t(begin), m_entries.begin() + std::ptrdiff_t(end),
                      [this](const Entry &a, const Entry &b) { return less(a, b); });
            m_next = Row(end);
            if (end == size) {
                m_buffer.resize(size);
                m_width = kBlock;
                m_start = 0;
                m_merging = false;
                // Up to 1024 entries fit in a single block, which is then already the full order,
                // so merging is skipped.
                m_phase = m_width >= size ? Phase::ranks : Phase::merge;
                m_next = 0;
            }
            break;
        }
        // Merges neighbouring runs and doubles their width per pass. With 3000 entries the first
        // pass joins 0 to 1023 with 1024 to 2047 and copies the rest; the second joins 0 to 2047
        // with 2048 to 2999; then the width of 4096 ends the phase.
        case Phase::merge: {
            if (!m_merging) {
                if (m_start >= size) {
                    // A pass writes to m_buffer, so the swap makes its result the source of the
                    // next pass, or of the ranks.
                    std::swap(m_entries, m_buffer);
                    m_width *= 2;
                    m_start = 0;
                    if (m_width >= size) {
                        m_phase = Phase::ranks;
                        break;
                    }
                }
                m_left = m_out = m_start;
                // The limits are cut to the size, so a last run without a partner gets an empty
                // right side and is simply copied.
                m_leftEnd = m_right = std::min(m_start + m_width, size);
                m_rightEnd = std::min(m_start + 2 * m_width, size);
                m_merging = true;
            }
            std::size_t steps = 0;
            // Stops after 2048 entries even in the middle of a pair; m_merging stays set, and the
            // next step carries on from the same cursors.
            while (steps++ < kCheckEvery && (m_left < m_leftEnd || m_right < m_rightEnd)) {
                if (m_right >= m_rightEnd || (m_left < m_leftEnd && !less(m_entries[m_right], m_entries[m_left])))
                    m_buffer[m_out++] = m_entries[m_left++];
                else
                    m_buffer[m_out++] = m_entries[m_right++];
            }
            if (m_left >= m_leftEnd && m_right >= m_rightEnd) {
                m_merging = false;
                m_start = m_rightEnd;
            }
            break;
        }
        case Phase::ranks: {
            m_sorted.resize(size);
            m_rank.resize(size);
            const std::size_t end = std::min<std::size_t>(m_next + 8 * kCheckEvery, size);
            for (std::size_t i = m_next; i < end; ++i) {
                // The two tables are inverses of each other. If m_sorted is 2, 0, 1, then row 2
                // has rank 0, row 0 has rank 1 and row 1 has rank 2.
                m_sorted[i] = m_entries[i].row;
                m_rank[m_entries[i].row] = std::uint32_t(i);
            }
            m_next = Row(end);
            if (end == size) {
                // From here on only m_sorted and m_rank are needed; less can no longer look up
                // names.
                m_buffer = {};
                m_entries = {};
                m_folded = {};
                m_foldedBegin = {};
                m_phase = Phase::done;
                return true;
            }
            break;
        }
        case Phase::done:
            return true;
        }
    } while (!spent());
    return m_phase == Phase::done;
}

CatalogRows CatalogOrder::sorted(const CatalogRows &rows) const
{
    // Until the order is complete, or for rows of another catalog, the rows come back as they are,
    // so a page can show them meanwhile.
    if (!complete() || !rows.catalog || rows.catalog != m_catalog)
        return rows;
    const std::size_t count = std::size_t(rows.size());
    auto result = std::make_shared<std::vector<Row>>();
    result->reserve(count);
    // Relies on the rows being distinct: as many rows as the section has must then be the whole
    // section.
    if (count == m_sorted.size()) {
        // Every row of the section ("ALL").
        *result = m_sorted;
        return CatalogRows{rows.catalog, std::move(result)};
    }
    // Few rows are sorted by their ranks; many are picked out of the whole order, which costs
    // one pass over the section instead of comparisons.
    if (count < m_sorted.size() / 16) {
        *result = *rows.rows;
        // In a section of 160000 rows this path takes fewer than 10000 of them. Ranks are unique,
        // so the result matches the other path.
        std::sort(result->begin(), result->end(), [this](Row a, Row b) { return m_rank[a] < m_rank[b]; });
        return CatalogRows{rows.catalog, std::move(result)};
    }
    std::vector<bool> wanted(m_sorted.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        wanted[rows.at(i)] = true;
    // Walking the finished order puts the wanted rows in sequence: with the order 2, 0, 1 and rows
    // 0 and 2 wanted, the result is 2, 0.
    for (const Row row : m_sorted) {
        if (wanted[row])
            result->push_back(row);
    }
    return CatalogRows{rows.catalog, std::move(result)};
}

} // namespace tiravond
