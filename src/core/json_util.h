#pragma once

#include "core/errors.h"

#include <QByteArray>
#include <QString>

#include <simdjson.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tiravond::json {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

// The failure for a document the parser refused, with the parser's reason.
FormatError invalidJson(simdjson::error_code error);

// Parses one JSON document with the strict DOM parser (member order is kept).
// Throws FormatError on malformed input. The parser owns the returned element's memory.
Element parse(simdjson::dom::parser &parser, const char *data, size_t size);
inline Element parse(simdjson::dom::parser &parser, const QByteArray &bytes)
{
    return parse(parser, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The member, or nullopt when the key is missing. A JSON null is returned as present.
std::optional<Element> member(Object object, std::string_view key);

// The member when present and not null.
std::optional<Element> presentMember(Object object, std::string_view key);

inline bool isNull(Element e) { return e.type() == simdjson::dom::element_type::NULL_VALUE; }
inline bool isObject(Element e) { return e.type() == simdjson::dom::element_type::OBJECT; }
inline bool isArray(Element e) { return e.type() == simdjson::dom::element_type::ARRAY; }
inline bool isString(Element e) { return e.type() == simdjson::dom::element_type::STRING; }

// Typed views by value (never bind a range-for to a member of a temporary simdjson_result).
// Throw FormatError when the element has another type.
Array asArray(Element e);
Object asObject(Element e);

// The value's text form: a string as is, a number in decimal, true/false, null as "null",
// arrays and objects as compact JSON.
QString textOf(Element e);

// Text form of a member; nullopt when absent or null.
std::optional<QString> textMember(Object object, std::string_view key);

// Text, number or boolean: the values a provider may send where text is expected.
inline bool isScalar(Element e) { return !isNull(e) && !isObject(e) && !isArray(e); }

// The value read where text is expected: a string as is, a number in decimal, true/false;
// nullopt for null, an object or an array (no provider means those as a name or an address).
std::optional<QString> scalarText(Element e);
// The same for a member; nullopt also when absent.
std::optional<QString> scalarTextMember(Object object, std::string_view key);

// Text where this program wrote text (stored records): a string as is, nullopt for null; any
// other type means a damaged record and throws FormatError.
std::optional<QString> strictText(Element e);
// The same for a member; nullopt also when absent.
std::optional<QString> strictTextMember(Object object, std::string_view key);

inline QString fromView(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// One shared QString per distinct short text. Values such as category names, ratings and file
// extensions repeat across a whole catalog: sharing them saves an allocation and the memory of
// a copy per record. Texts above maxLength bytes, and new texts once the pool is full, are
// built as usual; either way the result equals fromView(utf8).
class TextPool {
public:
    explicit TextPool(std::size_t maxLength = 64, std::size_t maxEntries = 4096)
        : m_maxLength(maxLength), m_maxEntries(maxEntries) {}

    QString text(std::string_view utf8)
    {
        if (utf8.size() > m_maxLength)
            return fromView(utf8);
        const auto found = m_texts.find(utf8);
        if (found != m_texts.end())
            return found->second;
        QString text = fromView(utf8);
        if (m_texts.size() < m_maxEntries)
            m_texts.emplace(std::string(utf8), text);
        return text;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    std::size_t m_maxLength;
    std::size_t m_maxEntries;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
};

// strictText() through a pool, for values that many records share (no pool: as strictText()).
inline std::optional<QString> strictText(Element e, TextPool *pool)
{
    if (!pool || !isString(e))
        return strictText(e);
    return pool->text(e.get_string().value_unsafe());
}

} // namespace tiravond::json
