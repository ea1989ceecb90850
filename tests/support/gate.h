#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A condition that threads wait on until someone opens it.
class Gate {
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    // False when the time ran out first.
    bool waitFor(std::chrono::milliseconds time)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, time, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Calls `rescue` from a thread of its own unless it goes first: a test whose wait never ends
// is let go to fail, instead of hanging. Only a failing test waits this long.
class Deadline {
public:
    explicit Deadline(std::function<void()> rescue,
                      std::chrono::milliseconds after = std::chrono::seconds(60))
        : m_thread([this, rescue = std::move(rescue), after] {
            if (!m_gone.waitFor(after)) {
                m_expired = true;
                rescue();
            }
        })
    {
    }
    ~Deadline()
    {
        m_gone.open();
        m_thread.join();
    }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    bool expired() const { return m_expired; }

private:
    Gate m_gone;
    std::atomic<bool> m_expired{false};
    std::thread m_thread;
};
