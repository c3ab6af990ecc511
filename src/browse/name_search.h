#pragma once

#include "core/compact_catalog.h"

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace tiravond {

// The item search over a section's catalog. A name matches when it contains the query in any
// letter case, as QString::contains with Qt::CaseInsensitive decides it: both sides are
// compared with every character case-folded. The folded names are kept back to back in one
// UTF-8 text, built a slice at a time, so a keystroke scans bytes instead of converting
// 250k names; rows not folded yet are folded when they are tested.
class NameIndex {
public:
    using Row = CompactCatalog::Row;

    explicit NameIndex(CatalogPtr catalog);

    const CatalogPtr &catalog() const { return m_catalog; }
    // Folds the names of up to `count` more rows; true once every name is folded.
    bool build(qsizetype count);
    bool complete() const { return m_built == m_catalog->size(); }

    // Whether the name of `row` contains `needle` (a folded query, see fold()).
    bool contains(Row row, std::string_view needle) const;

    // UTF-8 of the text with each character case-folded.
    static std::string fold(QStringView text);
    // Appends the folded form of valid UTF-8.
    static void foldUtf8(std::string_view utf8, std::string &out);

private:
    CatalogPtr m_catalog;
    std::string m_text;
    // Where each folded name begins in m_text; one more entry than rows folded.
    std::vector<std::uint32_t> m_begin;
    Row m_built = 0;
};

} // namespace tiravond
