#pragma once

#include "app/app_services.h"
#include "core/provider_failure.h"
#include "shell/navigator.h"

namespace tiravond {

// Sign-in: resolves the candidate portals, authenticates against at most five of them in
// order, stores the account, empties the catalog cache and opens the home screen.
class LoginScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool passwordHidden READ isPasswordHidden NOTIFY passwordHiddenChanged)
public:
    static constexpr const char *kEnterCredentials = QT_TRANSLATE_NOOP("tiravond", "Enter username and password.");
    static constexpr const char *kInvalidCredentials = QT_TRANSLATE_NOOP("tiravond", "Invalid username or password");
    static constexpr const char *kUnableToConnect =
        QT_TRANSLATE_NOOP("tiravond", "Unable to connect to the server. Please try again.");
    // A certificate was refused: someone may pose as the service, and the account was never sent.
    static constexpr const char *kSecureConnectionFailed = failure_text::kSecureConnectionFailed;
    // Shown once at start when the saved sign-in's key was lost for good (see SplashScreen).
    static constexpr const char *kSavedSignInLost = QT_TRANSLATE_NOOP(
        "tiravond", "Your saved sign-in could not be unlocked on this computer. Please sign in again.");

    explicit LoginScreen(Services services, QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    bool isBusy() const { return m_busy; }
    bool isPasswordHidden() const { return m_passwordHidden; }

    Q_INVOKABLE void togglePasswordHidden();
    // The "LOGIN" button; ignored while an attempt runs.
    Q_INVOKABLE void login();

signals:
    void usernameChanged();
    void passwordChanged();
    void busyChanged();
    void passwordHiddenChanged();

private:
    QCoro::Task<void> _login();
    void setBusy(bool busy);

    Services m_services;
    QString m_username;
    QString m_password;
    bool m_busy = false;
    bool m_passwordHidden = true;
};

} // namespace tiravond
