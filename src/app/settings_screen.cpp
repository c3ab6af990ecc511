/*
 * Shows the account's preferences as rows of text and changes them one step at a time. rows()
 * turns the current preferences into title and value pairs; step() changes one field in a copy and
 * hands it to _store(), which saves it. The settings' own change signal then makes the view read
 * the rows again, so nothing is cached here. A row is known by its position, so the Row values,
 * the list in rows() and the cases in step() have to agree.
 */
#include "app/settings_screen.h"

#include "app/home_screen.h"
#include "core/guarded_task.h"
#include "shell/navigator.h"

#include <QLocale>
#include <QVariantMap>

namespace tiravond {

namespace {

// Rows that step come before Hidden, because step() refuses Hidden and everything after it.
// RowCount stays last, as its value is the number of rows.
enum Row { Audio, Subtitles, SubtitleSize, SubtitleBackground, RememberTracks, StartSection, Clock, GuideOffset, Hidden, RowCount };

const int kSizes[] = {50, 75, 100, 125, 150, 200, 300};
const QStringList kStartSections{kStartAtHome, mediaKindName(MediaKind::live), mediaKindName(MediaKind::movie),
                                 mediaKindName(MediaKind::series)};

// Steps `index` by `delta` within `count`, round.
int stepped(int index, int delta, int count)
{
    // The remainder keeps the sign of a negative sum, so the count is added and the remainder
    // taken again: index 0, delta -1 and count 4 give -1, then 3.
    return count == 0 ? 0 : ((index + delta) % count + count) % count;
}

} // namespace

SettingsScreen::SettingsScreen(AccountSettings *settings, std::function<void()> showHidden, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/App/SettingsScreen.qml")), parent)
    , m_settings(settings)
    , m_showHidden(std::move(showHidden))
{
    // Without settings nothing is connected, rows() shows default preferences and step() does
    // nothing.
    if (m_settings)
        connect(m_settings, &AccountSettings::changed, this, &SettingsScreen::rowsChanged);
}

QStringList SettingsScreen::languageCodes(bool subtitles)
{
    // The empty code comes first because step() treats a stored code that is not in the list as
    // position 0.
    QStringList codes{QString()};
    if (subtitles)
        codes << kSubtitlesOff;
    codes << QStringList{"en", "ur", "hi", "ar", "pa", "bn", "ta", "fa", "tr", "fr", "de", "es", "it", "pt", "ru"};
    return codes;
}

QString SettingsScreen::languageName(const QString &code, bool subtitles)
{
    if (code.isEmpty())
        return subtitles ? tr("As the stream chooses") : tr("As the stream chooses");
    if (code == kSubtitlesOff)
        return tr("Off");
    // The empty code and the off value are not languages and are answered above. Qt gives the name
    // in English, whatever language the interface uses.
    const QLocale locale(QLocale::codeToLanguage(code));
    return QLocale::languageToString(locale.language());
}

QString SettingsScreen::offsetText(const std::optional<int> &minutes)
{
    if (!minutes)
        return tr("Automatic (the provider's time zone)");
    const int value = *minutes;
    // The sign is written separately because -30 / 60 is 0 and would lose it: -30 becomes -0:30,
    // and 330 becomes +5:30.
    const int whole = std::abs(value);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(whole / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(whole % 60, 2, 10, QLatin1Char('0'));
}

int SettingsScreen::rowCount() const
{
    return RowCount;
}

QVariantList SettingsScreen::rows() const
{
    const CustomerPreferences p = m_settings ? m_settings->preferences() : CustomerPreferences{};
    auto row = [](const char *key, const QString &title, const QString &value, bool action = false) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("action"), action}};
    };
    auto onOff = [](bool on) { return on ? tr("On") : tr("Off"); };
    QString start = tr("Home");
    if (p.startSection != kStartAtHome)
        start = HomeScreen::sectionTitle(mediaKindFromName(p.startSection));
    QVariantList list;
    list << row("audio", tr("Preferred audio language"), languageName(p.audioLanguage, false))
         << row("subtitles", tr("Preferred subtitle language"), languageName(p.subtitleLanguage, true))
         << row("subtitleSize", tr("Subtitle size"), QString::number(p.subtitleSize) + QLatin1Char('%'))
         << row("subtitleBackground", tr("Subtitle background"), onOff(p.subtitleBackground))
         << row("rememberTracks", tr("Remember the tracks chosen for each title"), onOff(p.rememberTracks))
         << row("startSection", tr("Start in"), start)
         << row("clock", tr("Clock"), p.clock12Hour ? tr("12-hour") : tr("24-hour"))
         << row("guideOffset", tr("Guide time offset"), offsetText(p.guideOffsetMinutes))
         << row("hidden", tr("Hidden"), tr("Hidden categories and channels"), true);
    return list;
}

// Works on a copy of the preferences, so nothing shown changes until the settings take it over. On
// the on/off rows and the clock any delta other than 0 flips the value, whatever its direction or
// size.
void SettingsScreen::step(int row, int delta)
{
    if (!m_settings || delta == 0 || row < 0 || row >= Hidden)
        return;
    CustomerPreferences p = m_settings->preferences();
    switch (row) {
    case Audio:
    case Subtitles: {
        const QStringList codes = languageCodes(row == Subtitles);
        QString &value = row == Audio ? p.audioLanguage : p.subtitleLanguage;
        // indexOf() gives -1 for an unknown code, which the maximum turns into 0, so stepping
        // right from it leads to the second choice.
        value = codes.at(stepped(int(std::max<qsizetype>(0, codes.indexOf(value))), delta, int(codes.size())));
        break;
    }
    case SubtitleSize: {
        const int count = int(std::size(kSizes));
        // A stored size that is not in the table counts as position 2, which is 100: from 110, a
        // step right gives 125 and a step left 75.
        int at = 2;
        for (int i = 0; i < count; ++i)
            at = kSizes[i] == p.subtitleSize ? i : at;
        // Sizes stop at the ends instead of going round.
        p.subtitleSize = kSizes[std::clamp(at + delta, 0, count - 1)];
        break;
    }
    case SubtitleBackground:
        p.subtitleBackground = !p.subtitleBackground;
        break;
    case RememberTracks:
        p.rememberTracks = !p.rememberTracks;
        break;
    case StartSection:
        p.startSection = kStartSections.at(stepped(int(std::max<qsizetype>(0, kStartSections.indexOf(p.startSection))),
                                                   delta, int(kStartSections.size())));
        break;
    case Clock:
        p.clock12Hour = !p.clock12Hour;
        break;
    case GuideOffset: {
        // Automatic, then -12:00 to +14:00 in half hours.
        constexpr int kLeast = -12 * 60;
        constexpr int kMost = 14 * 60;
        // Leaving automatic goes to +0:30 or -0:30, however large the delta is. From 30 a step of
        // -1 gives 0, which resets to automatic, so 0 itself is never stored. From -720 a further
        // step left gives -750 and is held at -720.
        if (!p.guideOffsetMinutes)
            p.guideOffsetMinutes = delta > 0 ? 30 : -30;
        else if (const int next = *p.guideOffsetMinutes + 30 * delta; next == 0)
            p.guideOffsetMinutes.reset(); // through zero back to automatic
        else
            p.guideOffsetMinutes = std::clamp(next, kLeast, kMost);
        break;
    }
    default:
        return;
    }
    startGuarded(_store(std::move(p)), this, reportOnScreen(this, "Changing a setting"));
}

// Hidden has no choices to step through and only opens its list. Other rows move one choice
// forward, and step() rejects numbers out of range.
void SettingsScreen::activate(int row)
{
    if (row == Hidden) {
        if (m_showHidden)
            m_showHidden();
        return;
    }
    step(row, 1);
}

QCoro::Task<void> SettingsScreen::_store(CustomerPreferences preferences)
{
    QPointer<SettingsScreen> self(this);
    // Screen and settings can each go away during the save, so both are held as guarded pointers
    // and only the screen is asked for after it. The preferences come by value because the
    // coroutine outlives the call that started it.
    QPointer<AccountSettings> settings = m_settings;
    try {
        if (settings)
            co_await settings->setPreferences(std::move(preferences));
    } catch (const Failure &) {
        if (stillShown(self))
            navigator()->showMessage(tr("The change could not be saved"));
    }
}

} // namespace tiravond
