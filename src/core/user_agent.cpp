/*
 * Chooses the User-Agent text for playback and for downloads from one setting, and converts that
 * setting to and from its stored text. Custom text passes through customUserAgent both when it is
 * read from the store and again when it is used, so a setting filled in by other means is checked
 * as well.
 */
#include "core/user_agent.h"

namespace tiravond {

namespace {

const QString kCustomPrefix = QStringLiteral("custom:");

} // namespace

std::optional<QString> customUserAgent(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The length is taken after trimming, so blanks around the text do not count towards the
    // limit.
    if (trimmed.isEmpty() || trimmed.size() > kCustomUserAgentLimit)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return std::nullopt;
    }
    return trimmed;
}

QString playbackUserAgent(const UserAgentSetting &setting)
{
    switch (setting.choice) {
    case UserAgentSetting::Choice::browser:
        return QString::fromLatin1(kBrowserUserAgent);
    case UserAgentSetting::Choice::custom:
        // A refused text leaves the switch and ends at the standard playback value.
        if (const auto text = customUserAgent(setting.customText))
            return *text;
        break;
    case UserAgentSetting::Choice::standard:
        break;
    }
    return QString::fromLatin1(kStandardPlaybackUserAgent);
}

QByteArray downloadUserAgent(const UserAgentSetting &setting)
{
    if (setting.choice == UserAgentSetting::Choice::standard)
        return QByteArray(kStandardDownloadUserAgent);
    // A custom text that went bad in the store falls back to the download's own standard.
    if (setting.choice == UserAgentSetting::Choice::custom && !customUserAgent(setting.customText))
        return QByteArray(kStandardDownloadUserAgent);
    // Reached with the browser text or an accepted custom one; both are ASCII, so the Latin-1
    // conversion loses nothing.
    return playbackUserAgent(setting).toLatin1();
}

QString userAgentSettingText(const UserAgentSetting &setting)
{
    switch (setting.choice) {
    case UserAgentSetting::Choice::browser:
        return QStringLiteral("browser");
    case UserAgentSetting::Choice::custom:
        // Written unchecked: a text that customUserAgent refuses reads back as the standard
        // choice.
        return kCustomPrefix + setting.customText;
    case UserAgentSetting::Choice::standard:
        break;
    }
    return QStringLiteral("standard");
}

UserAgentSetting userAgentSettingFromText(const QString &text)
{
    if (text == QLatin1String("browser"))
        return {UserAgentSetting::Choice::browser, {}};
    if (text.startsWith(kCustomPrefix)) {
        // A bare "custom:" leaves an empty text, which is refused and falls through to the default
        // setting.
        if (const auto custom = customUserAgent(text.mid(kCustomPrefix.size())))
            return {UserAgentSetting::Choice::custom, *custom};
    }
    return {};
}

} // namespace tiravond
