#pragma once

#include <QByteArray>
#include <QImage>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The compressed samples of a page picture (flateEncode) and the picture's
// size and depth.
struct EncodedPicture
{
    bool ok = false;
    QByteArray samples;
    int width = 0;
    int height = 0;
    bool mono = false;
};

// One picture handed to the encoders; its fields belong to them until
// take() returns.
struct EncodeJob
{
    QImage picture;
    bool gray = false;
    bool done = false;
    EncodedPicture result;
};

// Worker threads that compress page pictures with flateEncode, first come
// first served. A thread waiting for a picture compresses the queued ones
// itself meanwhile, so that with few cores no core idles while the writer
// waits for the page it is to write.
class PictureEncoders
{
public:
    explicit PictureEncoders(int threads);
    ~PictureEncoders();
    PictureEncoders(const PictureEncoders &) = delete;
    PictureEncoders &operator=(const PictureEncoders &) = delete;

    int threadCount() const { return int(workers.size()); }

    // Queues a picture; the job's picture is released once compressed.
    std::shared_ptr<EncodeJob> encode(QImage picture, bool gray);
    // The job's result, once it is compressed.
    EncodedPicture take(const std::shared_ptr<EncodeJob> &job);
    // Drops the pictures no thread has started on: their results are failures.
    void clear();

private:
    void work();
    static void run(EncodeJob &job);
    // Takes the first queued job and encodes it with the lock released, then
    // marks it done for its waiters; the queue must not be empty.
    void runFirst(std::unique_lock<std::mutex> &lock);

    std::mutex mutex;
    std::condition_variable queued;
    std::condition_variable finished;
    std::deque<std::shared_ptr<EncodeJob>> queue;
    std::vector<std::thread> workers;
    bool stopping = false;
};
