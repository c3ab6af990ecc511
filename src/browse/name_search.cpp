/*
 * Finds names that contain a query regardless of letter case. build() folds names in row order
 * into one buffer and notes where each ends; contains() searches that slice, or folds the name on
 * the spot for a row not reached yet. Queries and names go through the same foldedChar() and
 * appendUtf8(), so a match is a plain byte search.
 */
#include "browse/name_search.h"

#include <QChar>

namespace tiravond {

namespace {

char32_t foldedChar(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    // Simple folding maps one character to one, so "ß" stays as it is and does not match "ss".
    return QChar::toCaseFolded(c);
}

void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

NameIndex::NameIndex(CatalogPtr catalog) : m_catalog(std::move(catalog))
{
    // With the leading 0, row r spans m_begin[r] to m_begin[r + 1]: names of 3 and 5 bytes give 0,
    // 3, 8.
    m_begin.push_back(0);
}

bool NameIndex::build(qsizetype count)
{
    // A negative count folds nothing, and the end stops at the catalog's size: 900 built of 1000
    // with a count of 200 ends at 1000.
    const Row end = Row(std::min<qint64>(qint64(m_built) + std::max<qsizetype>(count, 0), m_catalog->size()));
    if (m_built == 0 && end > 0)
        m_begin.reserve(std::size_t(m_catalog->size()) + 1);
    for (; m_built < end; ++m_built) {
        foldUtf8(m_catalog->nameUtf8(m_built), m_text);
        m_begin.push_back(std::uint32_t(m_text.size()));
    }
    if (complete())
        m_text.shrink_to_fit();
    return complete();
}

bool NameIndex::contains(Row row, std::string_view needle) const
{
    if (row < m_built) {
        const std::string_view name(m_text.data() + m_begin[row], m_begin[row + 1] - m_begin[row]);
        return name.find(needle) != std::string_view::npos;
    }
    // One buffer per thread keeps its capacity between calls, so testing many unfolded rows seldom
    // allocates.
    thread_local std::string folded;
    folded.clear();
    foldUtf8(m_catalog->nameUtf8(row), folded);
    return std::string_view(folded).find(needle) != std::string_view::npos;
}

std::string NameIndex::fold(QStringView text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        // A lone surrogate stays as it is and matches no name (names are valid text).
        appendUtf8(foldedChar(c), out);
    }
    return out;
}

void NameIndex::foldUtf8(std::string_view utf8, std::string &out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            out.push_back(char(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead));
            ++p;
            continue;
        }
        // Example: C3 89 ("É") gives 3 from the lead byte, then (3 << 6) | 9 = C9, which folds to
        // E9 and is written as C3 A9.
        char32_t c;
        int extra;
        if (lead >= 0xF0) {
            c = lead & 0x07;
            extra = 3;
        } else if (lead >= 0xE0) {
            c = lead & 0x0F;
            extra = 2;
        } else {
            c = lead & 0x1F;
            extra = 1;
        }
        ++p;
        for (; extra > 0 && p < end; --extra, ++p)
            c = (c << 6) | (*p & 0x3F);
        appendUtf8(foldedChar(c), out);
    }
}

} // namespace tiravond
