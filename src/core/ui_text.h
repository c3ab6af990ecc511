#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace tiravond {

// The client's own texts that are named constants are marked where they are defined with
// QT_TRANSLATE_NOOP("tiravond", ...) (so the translation tools find them, and tests can name
// the English text) and translated where they are shown, in the language applied then.
inline QString uiText(const char *source)
{
    return QCoreApplication::translate("tiravond", source);
}
inline QString uiText(const QString &source)
{
    return uiText(source.toUtf8().constData());
}

// The locale the client's values are written in: the default one (the language applied), with
// the C locale (nothing applied, as in tests) read as English.
inline QLocale uiLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

// A day as the client writes it: "yyyy-MM-dd" in English, the day and the month's name in the
// other languages; in the language's digits.
inline QString dayText(const QDate &date)
{
    const QLocale locale = uiLocale();
    if (locale.language() == QLocale::English)
        return locale.toString(date, QStringLiteral("yyyy-MM-dd"));
    return locale.toString(date, QStringLiteral("d MMMM yyyy"));
}

// A time of day in the language's short form (a 12-hour clock in each shipped one: "9:05 PM").
inline QString clockText(const QTime &time)
{
    return uiLocale().toString(time, QLocale::ShortFormat);
}

// A value set into a right-to-left text (a number, a time, a Latin name) in a left-to-right
// embedding, so it keeps its own order ("+1 555 0100" is not read backwards); unchanged in
// left-to-right text. (Qt 6.4 draws embeddings; it does not yet resolve the newer isolates.)
inline QString isolated(const QString &value)
{
    if (QLocale().textDirection() != Qt::RightToLeft)
        return value;
    return QChar(0x202A) + value + QChar(0x202C);
}

} // namespace tiravond
