#pragma once

// Pacing the link to the terminal on its round trip: once the terminal has
// answered a DA1 query, every frame is followed by one, and no other frame
// goes out until its answer is back. A slow link (SSH from far away, a
// serial line) then never holds a backlog of frames. An answer that does
// not come within the patience is given up, and a terminal that never
// answered is never paced.
//
// Usage: tell it of every DA1 query sent (QuerySent, the probe's too) and
// of every DA1 answer read (AnswersCame); ask Holding() before sending a
// frame, and while it holds, wake after Left_ms() and call GiveUpIfOverdue.
// It knows nothing of the front end: it keeps counts and times only.

#include <chrono>
#include <cstddef>
#include <optional>

namespace duvo {

class LinkPacing {
public:
    using Clock = std::chrono::steady_clock;

    // A DA1 query went out, after a frame of `frameBytes` (0: no frame).
    void QuerySent(std::size_t frameBytes, Clock::time_point now);
    // `count` DA1 answers came.
    void AnswersCame(int count, Clock::time_point now);

    // The terminal has answered, and pacing is on: frames wait for answers.
    bool On() const { return answered_ && !off_; }
    // The next frame must wait: an answer is owed.
    bool Holding() const { return On() && owed_ > 0; }
    // While holding, how long until the owed answer is given up.
    int Left_ms(Clock::time_point now) const;
    // Gives up an owed answer whose patience has run out; true if it did, so
    // that a frame waiting for it may go.
    bool GiveUpIfOverdue(Clock::time_point now);
    // At the end, how long the answers still owed are waited for from `now`
    // (so that they do not reach the shell as typed text); 0 if none is.
    int FinalWait_ms() const;

private:
    int Patience_ms() const;

    int owed_ = 0;
    bool answered_ = false;
    bool off_ = false;
    Clock::time_point lastQueryAt_;
    std::size_t lastFrameBytes_ = 0;
};

}  // namespace duvo
