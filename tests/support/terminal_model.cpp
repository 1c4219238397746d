/*
 * Plays a terminal on a thread of its own, which sends what is due, reads what the link's speed
 * permits and scans it for queries. Answers and typed keys share one queue ordered by time, so
 * both leave through the same loop. A mutex guards the queue and the received bytes against the
 * test's thread. The descriptor is only borrowed and has to stay open until the destructor has
 * joined the thread.
 */
#include "tests/support/terminal_model.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace duvo::test {
namespace {

// Only the start of the query, so whatever follows the comma does not affect the match.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,";
constexpr std::string_view kDeviceQuery = "\x1b[c";
constexpr std::string_view kKittyOk = "\x1b_Gi=31;OK\x1b\\";
constexpr std::string_view kDeviceAnswer = "\x1b[?62;c";
constexpr int kTick_ms = 2;

}  // namespace

TerminalModel::TerminalModel(int master, Options options) : master_(master), options_(options) {
    thread_ = std::thread([this] { Run(); });
}

TerminalModel::~TerminalModel() {
    stop_ = true;
    thread_.join();
}

void TerminalModel::TypeAt(Clock::time_point at, std::string keys) {
    std::lock_guard lock(mutex_);
    Schedule(at, std::move(keys));
}

// The caller must hold mutex_. An entry goes behind those with the same time: with 3, 5 and 8
// queued, a new 5 lands between 5 and 8, so equal times keep the order in which they were added.
void TerminalModel::Schedule(Clock::time_point at, std::string bytes) {
    const auto place = std::upper_bound(outgoing_.begin(), outgoing_.end(), at,
                                        [](Clock::time_point t, const Pending& p) { return t < p.at; });
    outgoing_.insert(place, Pending{at, std::move(bytes)});
}

std::string TerminalModel::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<TerminalModel::Clock::time_point> TerminalModel::ReceivedTimes() const {
    std::lock_guard lock(mutex_);
    return times_;
}

std::size_t TerminalModel::ReceivedSince(Clock::time_point since) const {
    std::lock_guard lock(mutex_);
    // A binary search works because read times are appended in rising order, one per byte.
    return static_cast<std::size_t>(times_.end() - std::lower_bound(times_.begin(), times_.end(), since));
}

TerminalModel::Clock::time_point TerminalModel::LastReceived() const {
    std::lock_guard lock(mutex_);
    return times_.empty() ? Clock::time_point{} : times_.back();
}

void TerminalModel::WaitQuiet(int quiet_ms, int timeout_ms) const {
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeout_ms)) {
        // The start counts as activity, so the wait lasts at least `quiet_ms` (if the timeout
        // permits) even when the last byte came long ago.
        const auto last = std::max(LastReceived(), start);
        if (Clock::now() - last >= std::chrono::milliseconds(quiet_ms)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kTick_ms));
    }
}

void TerminalModel::Run() {
    auto lastRead = Clock::now();
    double allowance = 0;
    char buffer[4096];
    while (!stop_) {
        const auto now = Clock::now();
        // What is due goes out: keys and answers.
        {
            std::unique_lock lock(mutex_);
            while (!outgoing_.empty() && outgoing_.front().at <= now) {
                // The entry is taken out before the lock is released, so a key scheduled during
                // the write cannot disturb it. The write may block, and the test's thread must
                // still get at the data meanwhile.
                const std::string bytes = std::move(outgoing_.front().bytes);
                outgoing_.pop_front();
                lock.unlock();
                if (write(master_, bytes.data(), bytes.size()) < 0) return;
                lock.lock();
            }
        }
        std::size_t room = sizeof buffer;
        if (options_.bytesPerSecond > 0) {
            // Elapsed time earns bytes, up to a fiftieth of a second's worth, so an idle link
            // cannot save up a large burst. At 9600 bytes per second, 2 ms earn 19.2 bytes and the
            // ceiling is 192. Only whole bytes are read, and the fraction stays for the next pass.
            allowance = std::min(allowance + std::chrono::duration<double>(now - lastRead).count() *
                                                 options_.bytesPerSecond,
                                 static_cast<double>(options_.bytesPerSecond) / 50);
            room = std::min(room, static_cast<std::size_t>(allowance));
        }
        lastRead = now;
        pollfd fd = {master_, POLLIN, 0};
        if (room == 0 || poll(&fd, 1, kTick_ms) <= 0 || !(fd.revents & POLLIN)) {
            if (room == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Bytes beyond `room` stay in the pseudo-terminal, whose buffer can fill up and hold the
        // program back as a slow link would.
        const ssize_t count = read(master_, buffer, room);
        if (count <= 0) return;
        allowance -= static_cast<double>(count);
        const auto readAt = Clock::now();
        // Held through the scan, so received_ and times_ grow together and Schedule has the lock
        // it needs.
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(count));
        times_.insert(times_.end(), static_cast<std::size_t>(count), readAt);
        Scan(readAt);
    }
}

void TerminalModel::Scan(Clock::time_point now) {
    // Queries are looked for in what came since the last look, with a
    // margin for one cut in two.
    const std::size_t from = scanned_ > 16 ? scanned_ - 16 : 0;
    const std::string_view text = std::string_view(received_).substr(from);
    // A match counts only if it ends after scanned_, so the overlap never answers a query twice.
    // With scanned_ at 100, a kitty query at 90 ends at 98 and is old, while one at 96 ends at 104
    // and is new.
    std::vector<std::pair<std::size_t, bool>> found;  // position, is DA1
    for (std::size_t at = text.find(kKittyQuery); at != std::string_view::npos; at = text.find(kKittyQuery, at + 1))
        if (from + at + kKittyQuery.size() > scanned_) found.emplace_back(from + at, false);
    for (std::size_t at = text.find(kDeviceQuery); at != std::string_view::npos; at = text.find(kDeviceQuery, at + 1))
        if (from + at + kDeviceQuery.size() > scanned_) found.emplace_back(from + at, true);
    // The two kinds were searched for separately; sorting restores the order in which they
    // arrived.
    std::sort(found.begin(), found.end());
    scanned_ = received_.size();
    for (const auto& [position, isDeviceQuery] : found) {
        const bool probe = !isDeviceQuery || deviceQueries_ == 0;
        if (isDeviceQuery) ++deviceQueries_;
        const int delay = probe ? options_.probeDelay_ms : options_.answerDelay_ms;
        if (delay < 0 || (!probe && !options_.answersLater)) continue;
        // The flag is cleared only when a pacing query that would be answered comes by, so the
        // probe does not use it up.
        if (isDeviceQuery && !probe && loseNextAnswer_.exchange(false)) continue;
        if (!isDeviceQuery && !options_.kitty) continue;
        // A later answer never overtakes an earlier one.
        const auto at = std::max(now + std::chrono::milliseconds(delay), lastAnswerAt_);
        // With a probe delay of 100 ms and an answer delay of 0, a pacing query 10 ms after the
        // probe is answered at 100, behind the probe's answers.
        lastAnswerAt_ = at;
        Schedule(at, std::string(isDeviceQuery ? kDeviceAnswer : kKittyOk));
    }
}

}  // namespace duvo::test
