#pragma once

// A terminal at the far end of a link, for the front end's timing tests and
// the bench: on its own thread it reads what the program writes to a
// pseudo-terminal's master side, as fast as the link lets it, and answers the
// queries a real terminal answers, after the delay the link adds. It also
// types keys at given times.
//
// Answers: the kitty graphics query gets OK (if the terminal has kitty
// graphics), and every DA1 gets "ESC [ ? 62 ; c"; the first DA1 and the
// kitty query, which the probe sends together, wait `probeDelay_ms` (never,
// if negative); the later ones, the pacing queries, wait `answerDelay_ms`
// (and one of them may be lost: LoseNextAnswer).
// Answers keep their order.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace duvo::test {

class TerminalModel {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        bool kitty = true;
        int probeDelay_ms = 0;
        int answerDelay_ms = 0;
        // Whether the later DA1 queries are answered at all.
        bool answersLater = true;
        // The link's speed towards the terminal; 0 for no limit.
        int bytesPerSecond = 0;
    };

    TerminalModel(int master, Options options);
    ~TerminalModel();
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    // The next pacing query gets no answer, as if the link lost it.
    void LoseNextAnswer() { loseNextAnswer_ = true; }

    // Types `keys` at `at` (keys typed in any order go out in time order).
    void TypeAt(Clock::time_point at, std::string keys);
    void Type(std::string keys) { TypeAt(Clock::now(), std::move(keys)); }

    // Everything read so far, and when each byte was read.
    std::string Received() const;
    std::vector<Clock::time_point> ReceivedTimes() const;
    // How many bytes were read at or after `since`.
    std::size_t ReceivedSince(Clock::time_point since) const;
    // When the last byte was read.
    Clock::time_point LastReceived() const;

    // Waits until nothing has come for `quiet_ms`, or `timeout_ms` in all.
    void WaitQuiet(int quiet_ms, int timeout_ms) const;

private:
    struct Pending {
        Clock::time_point at;
        std::string bytes;
    };

    void Run();
    void Scan(Clock::time_point now);
    void Schedule(Clock::time_point at, std::string bytes);

    int master_;
    Options options_;
    mutable std::mutex mutex_;
    std::string received_;
    std::vector<Clock::time_point> times_;
    std::size_t scanned_ = 0;
    int deviceQueries_ = 0;
    std::deque<Pending> outgoing_;
    Clock::time_point lastAnswerAt_{};
    std::atomic<bool> loseNextAnswer_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace duvo::test
