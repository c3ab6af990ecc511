#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tiravond {

// Which User-Agent the account's streams and downloads are requested with. Providers differ:
// some refuse the player's own User-Agent, others let nothing else in. API calls keep theirs.
struct UserAgentSetting {
    enum class Choice { standard, browser, custom };
    Choice choice = Choice::standard;
    // The customer's own text; only used with Choice::custom.
    QString customText;

    friend bool operator==(const UserAgentSetting &, const UserAgentSetting &) = default;
};

inline constexpr const char *kStandardPlaybackUserAgent = "VLC/3.0.20";
inline constexpr const char *kStandardDownloadUserAgent = "VLC/3.0 TIRAVOND";
inline constexpr const char *kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36";
inline constexpr qsizetype kCustomUserAgentLimit = 256;

QString playbackUserAgent(const UserAgentSetting &setting);
QByteArray downloadUserAgent(const UserAgentSetting &setting);

// The customer's text as it can go into a request header: trimmed, printable ASCII only (a line
// break would start a header of its own), 1 to kCustomUserAgentLimit characters; nullopt when
// it cannot.
std::optional<QString> customUserAgent(const QString &text);

// The setting as stored ("standard", "browser", "custom:TEXT"); an unreadable text reads as standard.
QString userAgentSettingText(const UserAgentSetting &setting);
UserAgentSetting userAgentSettingFromText(const QString &text);

} // namespace tiravond
