/*
 * Turns JSON documents into simdjson elements and reads text out of them at three levels of
 * tolerance. The loosest renders any value as text, the scalar one treats null, objects and arrays
 * as absent, and the strict one throws on anything but a string or null. The member variants look
 * the key up first and pass the value to the matching element function. Elements point into the
 * parser's memory, while the returned strings are copies that outlive it.
 */
#include "json_util.h"

#include "core/errors.h"

#include <QLocale>

namespace tiravond::json {

Element parse(simdjson::dom::parser &parser, const char *data, size_t size)
{
    Element element;
    // With true, simdjson copies the input into a padded buffer when needed, so callers need not
    // supply the padding it reads past the end. The next parse with the same parser invalidates
    // this element.
    const auto error = parser.parse(data, size, true).get(element);
    if (error)
        throw invalidJson(error);
    return element;
}

FormatError invalidJson(simdjson::error_code error)
{
    return FormatError(QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(error))));
}

Array asArray(Element e)
{
    Array array;
    if (e.get_array().get(array))
        throw FormatError(QStringLiteral("Expected a JSON array"));
    return array;
}

Object asObject(Element e)
{
    Object object;
    if (e.get_object().get(object))
        throw FormatError(QStringLiteral("Expected a JSON object"));
    return object;
}

std::optional<Element> member(Object object, std::string_view key)
{
    Element value;
    if (object.at_key(key).get(value))
        return std::nullopt;
    return value;
}

std::optional<Element> presentMember(Object object, std::string_view key)
{
    auto value = member(object, key);
    if (value && isNull(*value))
        return std::nullopt;
    return value;
}

QString textOf(Element e)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::STRING:
        return fromView(e.get_string().value_unsafe());
    case element_type::INT64:
        return QString::number(e.get_int64().value_unsafe());
    case element_type::UINT64:
        return QString::number(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double d = e.get_double().value_unsafe();
        // The shortest digits that read back as the same double: 7.5 gives "7.5" and 8.0 gives
        // "8".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case element_type::BOOL:
        return e.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::NULL_VALUE:
        return QStringLiteral("null");
    case element_type::ARRAY:
    case element_type::OBJECT:
        return QString::fromStdString(simdjson::minify(e));
    }
    return {};
}

std::optional<QString> textMember(Object object, std::string_view key)
{
    auto value = presentMember(object, key);
    if (!value)
        return std::nullopt;
    return textOf(*value);
}

std::optional<QString> scalarText(Element e)
{
    if (!isScalar(e))
        return std::nullopt;
    return textOf(e);
}

std::optional<QString> scalarTextMember(Object object, std::string_view key)
{
    // Plain member() is enough here, since scalarText() already turns null into nullopt.
    const auto value = member(object, key);
    return value ? scalarText(*value) : std::nullopt;
}

std::optional<QString> strictText(Element e)
{
    // Null is tested before the type, so it reads as absent, while a number such as 7 throws.
    if (isNull(e))
        return std::nullopt;
    if (!isString(e))
        throw FormatError(QStringLiteral("A stored record has a text field of another type"));
    return fromView(e.get_string().value_unsafe());
}

std::optional<QString> strictTextMember(Object object, std::string_view key)
{
    const auto value = member(object, key);
    return value ? strictText(*value) : std::nullopt;
}

} // namespace tiravond::json
