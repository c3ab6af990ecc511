/*
 * Queues jobs on a one-thread pool and keeps the first exception for the owner to rethrow.
 */
#include "core/serial_worker.h"

#include <QtConcurrent/QtConcurrentRun>

namespace tiravond {

SerialWorker::SerialWorker()
{
    // One thread: the queue runs in order.
    m_pool.setMaxThreadCount(1);
}

SerialWorker::~SerialWorker()
{
    // Set before clear(), so a queued job that starts in between returns without running.
    m_stopped = true;
    m_pool.clear();
    m_pool.waitForDone();
}

QFuture<void> SerialWorker::run(std::function<void()> job)
{
    return QtConcurrent::run(&m_pool, [this, job = std::move(job)] {
        if (m_stopped)
            return;
        try {
            job();
        } catch (...) {
            // The lock pairs with rethrowFailure(), which may read the pointer from another
            // thread.
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_stopped = true;
        }
    });
}

void SerialWorker::rethrowFailure()
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(m_mutex);
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tiravond
