/*
 * Keeps the one language in force and switches the translation, default locale and layout
 * direction together. The table in languages() is the base: codes from the store, the system or a
 * caller are looked up there. choose() applies a language and then saves it, while startLanguage()
 * only works out a code, which has to be passed to apply() to take effect. Each apply() raises the
 * revision and emits changed(), even for the same language.
 */
#include "shell/language.h"

#include "core/platform/app_dirs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSaveFile>

namespace tiravond {

const QList<Language::Entry> &Language::languages()
{
    // Arabic's locale is Saudi Arabia's, which writes its own digits; Urdu's (Pakistan) and
    // Hindi's (India) write Latin digits, as their televisions do.
    static const QList<Entry> list{
        {"en", "English", QLocale::English, QLocale::UnitedStates, false},
        {"ur", "\u0627\u0631\u062f\u0648", QLocale::Urdu, QLocale::Pakistan, true},
        {"hi", "\u0939\u093f\u0928\u094d\u0926\u0940", QLocale::Hindi, QLocale::India, false},
        {"ar", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629", QLocale::Arabic, QLocale::SaudiArabia, true},
    };
    return list;
}

Language *Language::instance()
{
    static Language *language = new Language(QCoreApplication::instance());
    return language;
}

Language *Language::create(QQmlEngine *, QJSEngine *)
{
    Language *language = instance();
    // Left to the QML engine, the object would be deleted along with it, while instance() still
    // hands out the pointer.
    QQmlEngine::setObjectOwnership(language, QQmlEngine::CppOwnership);
    return language;
}

const Language::Entry &Language::entryFor(const QString &code)
{
    for (const Entry &entry : languages()) {
        if (code == QLatin1String(entry.code))
            return entry;
    }
    // An unknown or empty code gets the first entry, so the order of the table matters.
    return languages().constFirst();
}

QString Language::systemLanguage(const QStringList &uiLanguages)
{
    for (const QString &name : uiLanguages) {
        // Keeps the part before the first "-" or "_": "ur-PK" and "ur_PK" both give "ur".
        const QString code = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        for (const Entry &entry : languages()) {
            if (code == QLatin1String(entry.code))
                return code;
        }
    }
    return QStringLiteral("en");
}

QString Language::startLanguage()
{
    const QString stored = storedChoice();
    return stored.isEmpty() ? systemLanguage(QLocale::system().uiLanguages()) : stored;
}

QString Language::storePath()
{
    return AppDirs::supportDir() + QStringLiteral("/language");
}

QString Language::storedChoice()
{
    QFile file(storePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 16 bytes and trims them, so a trailing newline does no harm; only a code from
    // the table is accepted.
    const QString code = QString::fromUtf8(file.read(16)).trimmed();
    for (const Entry &entry : languages()) {
        if (code == QLatin1String(entry.code))
            return code;
    }
    return {}; // a damaged file falls back to the system's language
}

void Language::apply(const QString &requested)
{
    const Entry &entry = entryFor(requested);
    // The old translator goes first. If the new one fails to load, none is installed and the
    // English source texts show.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // English's translation holds only its plural forms ("1 item", "2 items").
    {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral(":/i18n/tiravond_%1.qm").arg(QLatin1String(entry.code)))) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
        } else {
            qWarning("TIRAVOND: no translation for %s", entry.code);
        }
    }
    QLocale::setDefault(QLocale(entry.language, entry.territory));
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(entry.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // Takes the code of the entry found, so a request for an unknown "xx" records "en". It is set
    // before the bindings are re-evaluated, which then read the new value.
    m_code = QLatin1String(entry.code);
    ++m_revision;
    if (m_engine)
        m_engine->retranslate();
    emit changed();
}

bool Language::choose(const QString &code)
{
    // Applied before saving, so the language changes even when false is returned.
    apply(code);
    QDir().mkpath(AppDirs::supportDir());
    // QSaveFile replaces the old file only in commit(), so a failed write leaves the earlier
    // choice in place.
    QSaveFile file(storePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_code.toUtf8());
    return file.commit();
}

bool Language::rightToLeft() const
{
    return entryFor(m_code).rightToLeft;
}

QLocale Language::locale() const
{
    const Entry &entry = entryFor(m_code);
    return QLocale(entry.language, entry.territory);
}

QString Language::nativeName(const QString &code) const
{
    return QString::fromUtf8(entryFor(code).nativeName);
}

} // namespace tiravond
