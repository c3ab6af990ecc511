#pragma once

#include <QCoroTask>

#include <QTemporaryDir>
#include <QtTest>

#include <exception>
#include <optional>
#include <type_traits>

namespace tiravond::test {

// The outcome of a coroutine run to completion: its value or the exception it threw.
// (QCoro::waitFor never returns when the task throws, so the task is wrapped first.)
template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return value.has_value(); }

    // The thrown exception as E, or nullopt when the task succeeded or threw something else.
    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template<typename T>
QCoro::Task<Outcome<T>> captured(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

template<typename T>
Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(captured(std::move(task)));
}

inline QCoro::Task<Outcome<bool>> capturedVoid(QCoro::Task<void> task)
{
    Outcome<bool> outcome;
    try {
        co_await std::move(task);
        outcome.value = true;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline Outcome<bool> run(QCoro::Task<void> task)
{
    return QCoro::waitFor(capturedVoid(std::move(task)));
}

// The message of a failure, for assertions: IptvNetworkException's text, or what().
inline QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("<no error>");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("<unknown exception>");
    }
}

} // namespace tiravond::test

namespace tiravond::test {

// JSON written with single quotes, for readable test tables: q("{'a':1}") is {"a":1}.
// (moc misreads raw string literals that contain "//", so tests avoid them.)
inline QByteArray q(const char *text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    return json;
}

} // namespace tiravond::test
