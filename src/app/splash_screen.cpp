#include "app/splash_screen.h"

#include "app/home_screen.h"
#include "app/login_screen.h"
#include "core/build_settings.h"
#include "core/secure_profile_store.h"
#include "core/section_summary.h"
#include "core/ui_text.h"

namespace tiravond {

SplashScreen::SplashScreen(Services services, QObject *parent)
    : Screen(QUrl(QStringLiteral("qrc:/Tiravond/App/SplashScreen.qml")), parent)
    , m_services(std::move(services))
{
    m_start.setSingleShot(true);
    m_start.setInterval(m_services->timings.splashDelay);
    connect(&m_start, &QTimer::timeout, this, [this] {
        startGuarded(_openSavedSession(), this, reportOnScreen(this, "Opening the saved session"));
    });
    m_start.start();
    m_cached = new CachedSections(m_services->store, this);
    m_cached->expect(
        {{MediaKind::live, std::nullopt}, {MediaKind::movie, std::nullopt}, {MediaKind::series, std::nullopt}});
    m_cached->start();
}

void SplashScreen::afterFirstFrame()
{
    reportStartupMoment("splash_frame");
}

QCoro::Task<void> SplashScreen::_openSavedSession()
{
    QPointer<SplashScreen> self(this);
    const Services services = m_services;

    std::optional<IptvProfile> stored;
    try {
        stored = co_await services->store->read();
    } catch (const Failure &) {
        stored.reset();
    }
    if (!self)
        co_return;
    if (services->store->lostSavedSignIn()) {
        // The key of the saved sign-in is gone for good and what it sealed was discarded:
        // said once, here, since signing in again is all the user can do.
        _showLogin(uiText(LoginScreen::kSavedSignInLost));
        co_return;
    }
    if (!stored || !stored->isComplete()) {
        _showLogin();
        co_return;
    }

    // The home screen opens on the sections' stored counts and whatever was read meanwhile;
    // the rest of the items arrive after its first frame, so a large cached catalog never
    // holds up the start.
    CachedSections::Counts counts;
    for (MediaKind kind : kSectionKinds)
        counts[kind] = co_await section_summary::readCount(*services->store, kind);
    if (!stillShown(self))
        co_return;
    // The reads go with the home screen (it takes them over from this screen).
    CachedSections *cached = m_cached.data();
    cached->expect(std::move(counts));
    navigator()->replace(this, new HomeScreen(services, *stored, cached));
}

void SplashScreen::_showLogin(const QString &message)
{
    if (m_cached)
        m_cached->stop(); // no account: the reads end after the section under way
    if (!isShown())
        return;
    Navigator *frame = navigator();
    frame->replace(this, new LoginScreen(m_services));
    if (!message.isEmpty())
        frame->showMessage(message);
}

} // namespace tiravond
