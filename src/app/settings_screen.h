#pragma once

#include "core/account_settings.h"
#include "shell/screen.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tiravond {

// The preferences of the signed-in account, one row each: Left and Right (or the row's arrows)
// step through a row's choices, Select steps on or opens an action row. Every change is stored
// at once.
class SettingsScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the settings sheet")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)
public:
    // `showHidden` opens the list of hidden categories and channels.
    SettingsScreen(AccountSettings *settings, std::function<void()> showHidden, QObject *parent = nullptr);

    // {key, title, value, action} per row.
    QVariantList rows() const;
    int rowCount() const;
    Q_INVOKABLE void step(int row, int delta);
    Q_INVOKABLE void activate(int row);

    // The choices a row steps through, and the text of each (for the tests and the view).
    static QStringList languageCodes(bool subtitles);
    static QString languageName(const QString &code, bool subtitles);
    static QString offsetText(const std::optional<int> &minutes);

signals:
    void rowsChanged();

private:
    QCoro::Task<void> _store(CustomerPreferences preferences);

    QPointer<AccountSettings> m_settings;
    std::function<void()> m_showHidden;
};

} // namespace tiravond
