#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tiravond {

// The language of the client's own texts and of its dates, times and numbers: English (the
// source texts), Urdu, Hindi or Arabic. At start it is the one chosen in the settings, else the
// first of the system's languages that the client speaks, else English. Applying one installs
// its compiled translation, makes its locale the default (so QLocale() and Qt.locale() format
// for it) and sets the application's layout direction, which the window mirrors.
class Language : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY changed)
    // Bumped on every change: bindings that format through the locale depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
public:
    struct Entry {
        const char *code;
        // The language's name in its own script, as the settings list it.
        const char *nativeName;
        QLocale::Language language;
        QLocale::Territory territory;
        bool rightToLeft;
    };
    // English first: the texts in the sources are English.
    static const QList<Entry> &languages();

    static Language *instance();
    static Language *create(QQmlEngine *, QJSEngine *);

    // The language the client starts in (stored choice, else the system's).
    static QString startLanguage();
    // The first of the system's UI languages that the client has; "en" when none.
    static QString systemLanguage(const QStringList &uiLanguages);
    // Applies the language (unknown codes apply English) and retranslates the engine's bindings.
    void apply(const QString &code);
    // Applies and stores it for the next starts. False when the choice could not be stored.
    bool choose(const QString &code);
    // The stored choice, empty when there is none.
    static QString storedChoice();

    // The engine whose bindings retranslate on a change (the window's).
    void setEngine(QQmlEngine *engine) { m_engine = engine; }

    QString code() const { return m_code; }
    bool rightToLeft() const;
    int revision() const { return m_revision; }
    QLocale locale() const;
    Q_INVOKABLE QString nativeName(const QString &code) const;

signals:
    void changed();

private:
    explicit Language(QObject *parent = nullptr) : QObject(parent) {}
    static const Entry &entryFor(const QString &code);
    static QString storePath();

    QString m_code = QStringLiteral("en");
    int m_revision = 0;
    std::unique_ptr<QTranslator> m_translator;
    QQmlEngine *m_engine = nullptr;
};

} // namespace tiravond
