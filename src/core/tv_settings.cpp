#include "core/tv_settings.h"

#include "core/json_util.h"
#include "core/json_write.h"

#include <algorithm>

namespace tiravond {

namespace {

int field(json::Object object, std::string_view key, int fallback, int most)
{
    const std::optional<QString> text = json::textMember(object, key);
    if (!text)
        return fallback;
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok && value >= 0 && value <= most ? value : fallback;
}

} // namespace

QString TvSettings::toJson() const
{
    rapidjson::StringBuffer buffer;
    json::Writer writer(buffer);
    writer.StartObject();
    writer.Key("time_shift_minutes");
    writer.Int(timeShiftMinutes);
    writer.Key("record_early_minutes");
    writer.Int(recordEarlyMinutes);
    writer.Key("record_late_minutes");
    writer.Int(recordLateMinutes);
    writer.Key("remind_lead_minutes");
    writer.Int(remindLeadMinutes);
    writer.EndObject();
    return QString::fromUtf8(buffer.GetString(), qsizetype(buffer.GetSize()));
}

TvSettings TvSettings::fromJson(const QString &text)
{
    TvSettings settings;
    try {
        simdjson::dom::parser parser;
        const QByteArray utf8 = text.toUtf8();
        const json::Element root = json::parse(parser, utf8);
        if (!json::isObject(root))
            return settings;
        const json::Object object = json::asObject(root);
        settings.timeShiftMinutes = field(object, "time_shift_minutes", kDefaultTimeShiftMinutes, kMaxTimeShiftMinutes);
        settings.recordEarlyMinutes = field(object, "record_early_minutes", kDefaultRecordEarlyMinutes, kMaxMarginMinutes);
        settings.recordLateMinutes = field(object, "record_late_minutes", kDefaultRecordLateMinutes, kMaxMarginMinutes);
        settings.remindLeadMinutes = field(object, "remind_lead_minutes", kDefaultRemindLeadMinutes, kMaxMarginMinutes);
    } catch (const FormatError &) {
        return TvSettings{};
    }
    return settings;
}

} // namespace tiravond
