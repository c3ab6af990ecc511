#pragma once

#include "core/models.h"

#include <QString>

#include <optional>

namespace tiravond {

// The customer's settings for live TV like a television: how much of a live channel is kept
// to pause and rewind, how early and late a scheduled recording runs, and how long before a
// programme a reminder rises. Stored as one value in the protected store; a missing, damaged
// or out-of-range field reads as its default.
struct TvSettings {
    static constexpr int kDefaultTimeShiftMinutes = 30;
    static constexpr int kMaxTimeShiftMinutes = 120;
    static constexpr int kDefaultRecordEarlyMinutes = 1;
    static constexpr int kDefaultRecordLateMinutes = 2;
    static constexpr int kDefaultRemindLeadMinutes = 1;
    static constexpr int kMaxMarginMinutes = 60;

    // 0: no time-shift buffer.
    int timeShiftMinutes = kDefaultTimeShiftMinutes;
    int recordEarlyMinutes = kDefaultRecordEarlyMinutes;
    int recordLateMinutes = kDefaultRecordLateMinutes;
    int remindLeadMinutes = kDefaultRemindLeadMinutes;

    Millis timeShiftSpan() const { return Millis(qint64(timeShiftMinutes) * 60000); }

    QString toJson() const;
    // Never fails: what does not read is the default.
    static TvSettings fromJson(const QString &text);

    friend bool operator==(const TvSettings &, const TvSettings &) = default;
};

} // namespace tiravond
