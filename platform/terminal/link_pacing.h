#pragma once

// Pacing the link to the terminal on its round trip: once the terminal has
// answered a DA1 query, every frame is followed by one, and no other frame
// goes out until its answer is back. A slow link (SSH from far away, a
// serial line) then never holds a backlog of frames, whatever its speed:
// the terminal answers only once the frame before the query has arrived.
//
// An answer may still be lost (a terminal that drops it, a program that
// reads it). The patience for one is what the link has shown: twice its
// slowest recent round trip (of queries after small frames, so without a
// frame's own transfer time), plus kSlack_ms. When that runs out, the
// question is asked again; the new answer comes after the frame, however
// long that takes to arrive, and then the next frame goes. So a screen is
// held back at most one patience beyond the link's own delay. A terminal
// that answers neither the question nor kAsksBeforeStopping - 1 repeats of
// it no longer answers: pacing stops. A terminal that never answered is
// never paced.
//
// A link that answers at once needs no pacing of its small frames: where
// the last kQuickAnswersNeeded round trips or more (after frames of any
// size) were each under kQuickRoundTrip_ms, a small frame goes without a
// query (3 bytes out, an
// answer back), but every kQuickFramesAsked-th still asks, so a link that
// slows down is seen.
//
// Usage: tell it of every DA1 query sent (QuerySent, the probe's too) and
// of every DA1 answer read (AnswersCame); after a frame, send a query if
// WantsQuery says so; ask Holding() before sending a frame, and while it holds, wake after Left_ms() and call CheckOverdue,
// sending the query again when it says so. It knows nothing of the front
// end: it keeps counts and times only.

#include <chrono>
#include <cstddef>
#include <deque>

namespace duvo {

class LinkPacing {
public:
    using Clock = std::chrono::steady_clock;

    // Beyond twice the round trip: a terminal's own time to answer, and the
    // scheduling of a loaded machine.
    static constexpr int kSlack_ms = 250;
    // Questions left unanswered in a row before pacing stops.
    static constexpr int kAsksBeforeStopping = 3;
    // At the end, the answers owed are waited for at least this long, so
    // that they do not reach the shell as typed text.
    static constexpr int kLeastFinalWait_ms = 1000;

    // Round trips this short (a local terminal, a LAN) pace nothing.
    static constexpr int kQuickRoundTrip_ms = 10;
    static constexpr int kQuickAnswersNeeded = 2;
    static constexpr int kQuickFramesAsked = 8;

    // A DA1 query went out, after a frame of `frameBytes` (0: no frame).
    void QuerySent(std::size_t frameBytes, Clock::time_point now);
    // Whether a frame of `frameBytes` just sent is to be followed by a query:
    // whenever pacing is on, but for the small frames of a quick link.
    bool WantsQuery(std::size_t frameBytes);
    // `count` DA1 answers came.
    void AnswersCame(int count, Clock::time_point now);

    // The terminal has answered, and pacing is on: frames wait for answers.
    bool On() const { return answered_ && !off_; }
    // The next frame must wait: an answer is owed.
    bool Holding() const { return On() && !owed_.empty(); }
    // While holding, how long until the owed answer is overdue.
    int Left_ms(Clock::time_point now) const;

    enum class Overdue {
        No,         // nothing owed, or still within the patience
        AskAgain,   // the answer is given up: send the query again
        StopPacing, // the terminal no longer answers: pacing is off
    };
    Overdue CheckOverdue(Clock::time_point now);

    // At the end, how long the answers still owed are waited for; 0 if none
    // is.
    int FinalWait_ms() const;

    // Twice the slowest recent round trip plus kSlack_ms.
    int Patience_ms() const;

private:
    struct Query {
        Clock::time_point sentAt;
        std::size_t frameBytes;
    };

    std::deque<Query> owed_;
    // The round trips of the last few queries after small frames.
    std::deque<int> roundTrips_ms_;
    int unansweredAsks_ = 0;
    // Small frames sent unasked on a quick link since the last query.
    int framesUnasked_ = 0;
    // Answers in a row that came within kQuickRoundTrip_ms.
    int quickAnswers_ = 0;
    bool answered_ = false;
    bool off_ = false;
};

}  // namespace duvo
