/*
 * Turns the typed username and password into a stored profile and a home screen, or into a single
 * message. The setters fill the fields the view binds to, and login() starts the coroutine
 * _login() unless one is running. That coroutine works on local copies across its suspensions and
 * collects its outcome in a SignInFailure, a cause text and an optional profile. Only at the end,
 * once it knows the screen is still shown, does it touch the screen again.
 */
#include "app/login_screen.h"

#include "app/home_screen.h"
#include "core/guide/guide.h"
#include "core/provider_failure.h"
#include "core/secure_profile_store.h"
#include "core/ui_text.h"

namespace tiravond {

namespace {
enum class SignInFailure { None, Refused, Unreachable, Insecure };

// None shares the text of Unreachable, so each value yields a message.
const char *messageFor(SignInFailure failure)
{
    switch (failure) {
    case SignInFailure::Refused:
        return LoginScreen::kInvalidCredentials;
    case SignInFailure::Insecure:
        return LoginScreen::kSecureConnectionFailed;
    case SignInFailure::None:
    case SignInFailure::Unreachable:
        break;
    }
    return LoginScreen::kUnableToConnect;
}
}

LoginScreen::LoginScreen(Services services, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/App/LoginScreen.qml")), parent)
    , m_services(std::move(services))
{
}

void LoginScreen::setUsername(const QString &text)
{
    // Unchanged text emits no signal, which keeps a two-way binding from looping.
    if (text == m_username)
        return;
    m_username = text;
    emit usernameChanged();
}

void LoginScreen::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    emit passwordChanged();
}

void LoginScreen::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

void LoginScreen::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void LoginScreen::login()
{
    // A QCoro task runs at once up to its first suspension, so the busy flag is set before a
    // second call can get here.
    if (!m_busy)
        startGuarded(_login(), this, reportOnScreen(this, "Signing in"));
}

QCoro::Task<void> LoginScreen::_login()
{
    // The screen can be destroyed while a request is awaited, so its members are copied into
    // locals first.
    QPointer<LoginScreen> self(this);
    const Services services = m_services;
    // A name of blanks only counts as empty; " anna " signs in as "anna", which is also the name
    // kept for display.
    const QString username = m_username.trimmed();
    const QString password = m_password; // as typed: blanks are a valid password
    if (username.isEmpty() || password.isEmpty()) {
        if (isShown())
            navigator()->showMessage(uiText(kEnterCredentials));
        co_return;
    }
    setBusy(true);

    const auto repository = services->makeRepository();
    SignInFailure failure = SignInFailure::None;
    // The cause the last failed candidate gave, when it is one the fixed texts fold together
    // (an expired account, a firewall, a busy provider, no network).
    QString causeText;
    std::optional<IptvProfile> kept;

    QList<ServerConfig> candidates;
    try {
        candidates = co_await services->makeResolver().resolveAll(username, password);
        // No candidate at all is reported as wrong credentials, not as an unreachable server.
        if (candidates.isEmpty())
            failure = SignInFailure::Refused;
    } catch (const SecureConnectionException &) {
        failure = SignInFailure::Insecure;
    }
    if (!candidates.isEmpty()) {
        std::optional<IptvProfile> accepted;
        NetworkIptvRepository::AccountStatus account;
        for (const ServerConfig &candidate : candidates.mid(0, kMaxPortalCandidates)) {
            const IptvProfile attempt = candidate.profile(username, password);
            try {
                account = co_await repository->authenticate(attempt);
                accepted = attempt;
                break;
            } catch (const AccountInactiveException &inactive) {
                failure = SignInFailure::Refused;
                causeText = failureMessage(inactive.failure());
                break;
            } catch (const InvalidCredentialsException &) {
                failure = SignInFailure::Refused;
                // Without this, an earlier candidate's cause, such as a missing network, would be
                // shown instead of the refusal.
                causeText.clear();
                break;
            } catch (const SecureConnectionException &) {
                // The next candidate may be sound; if none is, the user learns that a
                // connection was not safe rather than that the server was out of reach.
                failure = SignInFailure::Insecure;
            } catch (const Failure &) {
                // Any other failure: try the next candidate.
                causeText = failureMessage(causeOf(std::current_exception()));
            }
        }
        // An Insecure from any candidate stays: if the first is insecure and the second merely
        // fails, the message is still the one about the secure connection.
        if (!accepted && failure == SignInFailure::None)
            failure = SignInFailure::Unreachable;
        if (accepted) {
            // An earlier candidate may have left Insecure here before a later one accepted.
            failure = SignInFailure::None;
            IptvProfile profile;
            profile.serverUrl = accepted->serverUrl;
            profile.username = accepted->username;
            profile.password = accepted->password;
            profile.displayUsername = username;
            profile.expiresAt = account.expiry;
            profile.serverTimeZone = account.serverTimeZone;
            profile.allowedOutputFormats = account.allowedOutputFormats;
            try {
                // The account is saved first, then the catalog, refresh markers and guide stored
                // before are dropped, so the home screen starts without old content.
                co_await services->store->save(profile);
                co_await services->store->saveCatalog();
                co_await services->store->clearSectionRefreshMarkers();
                co_await GuideService::dropStoredGuide(*services->store);
                // The account's User-Agent outlives its sign-outs.
                profile.userAgent = co_await services->store->readUserAgent(profile);
                // Set only after every store step succeeded; a throw in any of them leaves it
                // empty and no home screen opens.
                kept = profile;
            } catch (const Failure &) {
                failure = SignInFailure::Unreachable;
                causeText.clear(); // the account was fine; this device could not keep it
            }
        }
    }

    if (!stillShown(self))
        co_return;
    if (kept)
        navigator()->replace(this, new HomeScreen(services, {}, *kept));
    else
        navigator()->showMessage(failure == SignInFailure::Insecure || causeText.isEmpty() ? uiText(messageFor(failure))
                                                                                           : causeText);
    // After a failed attempt the form accepts another try.
    if (isShown())
        setBusy(false);
}

} // namespace tiravond
