#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tiravond {

// Told what escaped a task that nobody awaits.
using TaskErrorHandler = std::function<void(const std::exception &)>;

// A handler that only warns, naming the operation: for tasks with no screen to tell.
TaskErrorHandler warnOnError(const char *operation);
// For a task whose own failures (Failure, errors.h) change nothing by design, such as a command
// the media engine refuses: those pass in silence, anything else is warned about as above.
TaskErrorHandler ignoreFailure(const char *operation);

namespace detail {
// Hands `error` to `onError` while `context` lives. Once it is gone the handler is not called
// (it may refer to the context): a warning says what escaped instead, so no fault is lost; a
// Failure (errors.h), an outcome meant for the owner, then passes in silence.
void reportEscaped(const QPointer<QObject> &context, const TaskErrorHandler &onError, const std::exception &error);
// The same for a thrown value that is not a std::exception.
void reportUnknownEscaped(const QPointer<QObject> &context, const TaskErrorHandler &onError);

struct NoContinuation {
    template<typename... Args>
    void operator()(Args &&...) const
    {
    }
};

template<typename T, typename Done>
QCoro::Task<void> runGuarded(QCoro::Task<T> task, QPointer<QObject> context, TaskErrorHandler onError, Done onDone)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (context)
                onDone();
        } else {
            T value = co_await std::move(task);
            if (context) {
                if constexpr (std::is_invocable_v<Done, T>)
                    onDone(std::move(value));
                else
                    onDone();
            }
        }
    } catch (const std::exception &error) {
        reportEscaped(context, onError, error);
    } catch (...) {
        reportUnknownEscaped(context, onError);
    }
}
} // namespace detail

// Starts `task` without awaiting it, for invokables and slots. A dropped QCoro task keeps what
// it throws to itself, so here whatever escapes goes to `onError`; after a success `onDone`
// runs (with the task's value, if it takes one). `context` is required; neither runs once it is
// destroyed (a warning then tells of a fault that escaped), like QCoro::connect(task, context,
// callback), whose continuation would still drop the exception.
template<typename T, typename Done = detail::NoContinuation>
void startGuarded(QCoro::Task<T> task, QObject *context, TaskErrorHandler onError, Done onDone = {})
{
    // Dropping the wrapper's task is safe: it catches everything, and its frame lives on until
    // the awaited task completes.
    [[maybe_unused]] auto started =
        detail::runGuarded(std::move(task), QPointer<QObject>(context), std::move(onError), std::move(onDone));
}

} // namespace tiravond
