/*
 * Turns exceptions that escape unawaited tasks into a handler call or a logged warning, sorting
 * them by whether they derive from Failure. Thrown values of other types are wrapped first, so
 * both kinds take one path.
 */
#include "core/guarded_task.h"

#include "core/errors.h"

#include <QDebug>

namespace tiravond {

TaskErrorHandler warnOnError(const char *operation)
{
    // The lambda keeps the bare pointer, so the text must outlive the handler, as a string literal
    // does.
    return [operation](const std::exception &error) { qWarning("%s failed: %s", operation, error.what()); };
}

TaskErrorHandler ignoreFailure(const char *operation)
{
    return [warn = warnOnError(operation)](const std::exception &error) {
        if (!dynamic_cast<const Failure *>(&error))
            warn(error);
    };
}

namespace detail {

void reportEscaped(const QPointer<QObject> &context, const TaskErrorHandler &onError, const std::exception &error)
{
    if (!context) {
        // The program's own failures are outcomes for the owner, which no longer needs them.
        if (!dynamic_cast<const Failure *>(&error))
            qWarning("A task failed after its owner was gone: %s", error.what());
    } else if (onError)
        onError(error);
    else
        qWarning("A task failed: %s", error.what());
}

void reportUnknownEscaped(const QPointer<QObject> &context, const TaskErrorHandler &onError)
{
    struct Unknown : std::exception {
        const char *what() const noexcept override { return "an exception of unknown type"; }
    };
    // The wrapper is no Failure, so it is warned about even when the context is gone.
    reportEscaped(context, onError, Unknown{});
}

} // namespace detail
} // namespace tiravond
