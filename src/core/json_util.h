#pragma once

#include <QByteArray>
#include <QString>

#include <simdjson.h>

#include <optional>

namespace tiravond::json {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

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

inline QString fromView(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace tiravond::json
