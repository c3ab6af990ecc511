#pragma once

#include <QtGlobal>

#include <memory>

namespace tiravond {

// Keeps the display awake while held. Taking or releasing may fail (no screen saver service,
// no session bus); such failures are ignored by design: playback goes on either way.
class WakeLock {
public:
    WakeLock() = default;
    WakeLock(const WakeLock &) = delete;
    WakeLock &operator=(const WakeLock &) = delete;
    virtual ~WakeLock() = default;

    virtual void acquire() = 0;
    virtual void release() = 0;
};

// The platform's lock: org.freedesktop.ScreenSaver over D-Bus on Linux, the thread execution
// state on Windows. Releases on destruction.
class ScreenWakeLock : public WakeLock {
public:
    ScreenWakeLock() = default;
    ~ScreenWakeLock() override;
    void acquire() override;
    void release() override;

private:
    struct Inhibition;
    std::shared_ptr<Inhibition> m_inhibition;
    bool m_held = false;
};

} // namespace tiravond
