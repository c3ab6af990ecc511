#pragma once

#include <QString>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <optional>

namespace tiravond::json {

// Compact writer for records in their fixed key order (non-ASCII written as is).
using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

inline void writeText(Writer &writer, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
}

// Absent values are written as null.
inline void writeOptionalText(Writer &writer, const std::optional<QString> &text)
{
    if (text)
        writeText(writer, *text);
    else
        writer.Null();
}

} // namespace tiravond::json
