#pragma once

#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace tiravond {

// A success flag that any number of coroutines can wait for, completed once. Held by
// shared_ptr: each waiter keeps it alive, so it may outlive the screen that made it.
// Waiters resume on the next turn of the event loop, never inside complete().
class PendingResult : public std::enable_shared_from_this<PendingResult> {
public:
    static std::shared_ptr<PendingResult> make() { return std::make_shared<PendingResult>(); }
    static std::shared_ptr<PendingResult> completed(bool value)
    {
        auto result = make();
        result->m_value = value;
        return result;
    }

    bool isDone() const { return m_value.has_value(); }

    void complete(bool value)
    {
        if (m_value)
            return;
        m_value = value;
        auto waiters = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

    struct Awaiter {
        std::shared_ptr<PendingResult> result;
        bool await_ready() const noexcept { return result->isDone(); }
        void await_suspend(std::coroutine_handle<> waiter) { result->m_waiters.push_back(waiter); }
        bool await_resume() const { return *result->m_value; }
    };
    // co_await *pending (the awaiter keeps the result alive while waiting).
    Awaiter operator co_await() { return Awaiter{shared_from_this()}; }

private:
    std::optional<bool> m_value;
    std::vector<std::coroutine_handle<>> m_waiters;
};

} // namespace tiravond
