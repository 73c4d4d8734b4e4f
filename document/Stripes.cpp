/*
 * Runs the numbered parts of one job on a shared pool of threads together with the calling thread.
 * Run publishes the job under the mutex and raises the generation to wake the workers; then caller
 * and workers draw part numbers from one counter until none is left. The caller returns when the
 * last part has finished, and rethrows the first exception caught.
 */
#include "document/Stripes.h"

#include "platform/Processors.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

namespace {

constexpr size_t MaxStripes = 8;

std::atomic<size_t> threadsWanted{0};

class TStripePool {
public:
    static TStripePool& Get()
    {
        static TStripePool pool;
        return pool;
    }

    ~TStripePool()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex, so a worker between testing its condition and falling asleep
            // cannot miss the wake-up.
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void Run(size_t parts, const std::function<void(size_t, size_t)>& work)
    {
        // While another caller's job runs, the parts are done here one after another instead of
        // waiting for the pool. An exception then leaves at once, and the parts after it are not
        // run.
        std::unique_lock<std::mutex> running(running_, std::try_to_lock);
        if (!running.owns_lock() || parts < 2) {
            for (size_t part = 0; part < parts; ++part)
                work(part, parts);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Threads that could not be started leave their stripes to the caller.
        while (threads_.size() < parts - 1) {
            try {
                // The generation is captured before it is raised below, so a thread that starts
                // late still sees this job as new.
                threads_.emplace_back([this, seen = generation_] { serve(seen); });
            } catch (const std::system_error&) {
                break;
            }
        }
        work_ = &work;
        parts_ = parts;
        // Part 0 is the caller's own: with 4 parts, the counter starts at 1 and 3 parts remain to
        // be waited for.
        next_ = 1;
        remaining_ = parts - 1;
        failure_ = nullptr;
        ++generation_;
        lock.unlock();
        wake_.notify_all();
        runPart(work, 0, parts);
        lock.lock();
        while (next_ < parts_) {
            const size_t part = next_++;
            lock.unlock();
            runPart(work, part, parts);
            lock.lock();
            --remaining_;
        }
        // Parts drawn by workers may still be running, and they use the caller's work by pointer,
        // so Run must not return before they end.
        done_.wait(lock, [this] { return remaining_ == 0; });
        work_ = nullptr;
        parts_ = 0;
        const std::exception_ptr failure = failure_;
        failure_ = nullptr;
        lock.unlock();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void runPart(const std::function<void(size_t, size_t)>& work, size_t part, size_t parts)
    {
        // An exception leaving a worker's thread function would end the program, so it is kept for
        // the caller. The other parts still run.
        try {
            work(part, parts);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureMutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
    }

    void serve(uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
            // A worker that wakes after the parts were all drawn falls through and waits for the
            // next generation.
            while (work_ && next_ < parts_) {
                const size_t part = next_++;
                const auto* work = work_;
                const size_t parts = parts_;
                lock.unlock();
                runPart(*work, part, parts);
                lock.lock();
                if (--remaining_ == 0)
                    done_.notify_all();
            }
        }
    }

    std::mutex running_;
    std::mutex mutex_;
    std::mutex failureMutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t, size_t)>* work_ = nullptr;
    size_t parts_ = 0, next_ = 0, remaining_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};

} // namespace

size_t StripesFor(size_t count, size_t minItems)
{
    if (count < minItems)
        return 1;
    const size_t wanted = threadsWanted.load(std::memory_order_relaxed);
    if (wanted > 0)
        return std::min(wanted, MaxStripes);
    // A processor count of 0 gives 1 part and one of 12 gives 8.
    return std::clamp<size_t>(UsableProcessors(), 1, MaxStripes);
}

void RunStripes(size_t parts, const std::function<void(size_t part, size_t parts)>& work)
{
    TStripePool::Get().Run(parts, work);
}

void SetStripeThreads(size_t count)
{
    // Setting 0 goes back to the processor count.
    threadsWanted.store(count, std::memory_order_relaxed);
}

} // namespace orvane
