/*
 * Compresses page pictures on worker threads, with one mutex guarding the queue, the stop flag and
 * the done marks of queued jobs. encode() queues a job and wakes a worker; take() compresses
 * queued jobs itself until its own is done.
 */
#include "output/PictureEncoders.h"

#include "output/FlateEncode.h"

PictureEncoders::PictureEncoders(int threads)
{
    // A negative count would become a huge size_t.
    workers.reserve(size_t(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([this] { work(); });
}

PictureEncoders::~PictureEncoders()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so a worker about to wait cannot miss it.
        stopping = true;
        queue.clear();
    }
    queued.notify_all();
    for (std::thread &t : workers)
        t.join();
}

void PictureEncoders::run(EncodeJob &job)
{
    EncodedPicture &e = job.result;
    e.ok = flateEncode(job.picture, e.samples, job.gray);
    // The size must be read before the picture is released below.
    e.width = job.picture.width();
    e.height = job.picture.height();
    e.mono = job.picture.depth() == 1;
    job.picture = QImage();
}

std::shared_ptr<EncodeJob> PictureEncoders::encode(QImage picture, bool gray)
{
    auto job = std::make_shared<EncodeJob>();
    job->picture = std::move(picture);
    job->gray = gray;
    // Without workers the job is finished here, before anyone else can see it, so no lock is
    // needed.
    if (workers.empty()) {
        run(*job);
        job->done = true;
        return job;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(job);
    }
    queued.notify_one();
    return job;
}

EncodedPicture PictureEncoders::take(const std::shared_ptr<EncodeJob> &job)
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!job->done) {
        // An empty queue means another thread is already compressing the awaited job.
        if (queue.empty()) {
            finished.wait(lock);
            continue;
        }
        runFirst(lock);
    }
    // The result is moved out, so a job can be taken only once.
    return std::move(job->result);
}

void PictureEncoders::runFirst(std::unique_lock<std::mutex> &lock)
{
    std::shared_ptr<EncodeJob> next = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    run(*next);
    lock.lock();
    next->done = true;
    finished.notify_all();
}

void PictureEncoders::clear()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::shared_ptr<EncodeJob> &job : queue) {
            job->picture = QImage();
            // Waiters wake to a result whose ok is still false.
            job->done = true;
        }
        queue.clear();
    }
    finished.notify_all();
}

void PictureEncoders::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // The condition is checked again on waking, since take() may have emptied the queue
        // meanwhile.
        queued.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping)
            return;
        runFirst(lock);
    }
}
