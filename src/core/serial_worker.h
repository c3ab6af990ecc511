#pragma once

#include <QFuture>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>

namespace tiravond {

// Runs jobs one after another, in the order given, on a thread of its own. The first job that
// throws stops the rest: later jobs are skipped and rethrowFailure() passes the failure on.
// Destruction skips the jobs not yet started and waits for the one running, so a job may use
// whatever outlives the worker.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    QFuture<void> run(std::function<void()> job);
    // Throws what a finished job threw, if any.
    void rethrowFailure();

private:
    QThreadPool m_pool;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::exception_ptr m_failure;
};

} // namespace tiravond
