#include "platform/terminal/link_pacing.h"

#include <algorithm>

namespace duvo {
namespace {

// A paced frame whose answer has not come after this long, plus the time
// the frame takes at 500 bytes a second, means a terminal that no longer
// answers: pacing is turned off.
constexpr int kPacingPatience_ms = 2000;
constexpr int kPacingPatiencePerKilobyte_ms = 2000;
// At the end, the answers still owed are waited for this long at most (plus
// the last frame's time at 500 bytes a second).
constexpr int kLastAnswersWait_ms = 1000;

int MillisecondsBetween(LinkPacing::Clock::time_point then, LinkPacing::Clock::time_point now) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count());
}

}  // namespace

void LinkPacing::QuerySent(std::size_t frameBytes, Clock::time_point now) {
    ++owed_;
    lastQueryAt_ = now;
    if (frameBytes > 0) lastFrameBytes_ = frameBytes;
}

void LinkPacing::AnswersCame(int count, Clock::time_point) {
    if (count <= 0) return;
    answered_ = true;
    owed_ = std::max(0, owed_ - count);
}

int LinkPacing::Patience_ms() const {
    return kPacingPatience_ms + static_cast<int>(lastFrameBytes_) * kPacingPatiencePerKilobyte_ms / 1000;
}

int LinkPacing::Left_ms(Clock::time_point now) const {
    return std::max(0, Patience_ms() - MillisecondsBetween(lastQueryAt_, now)) + 1;
}

bool LinkPacing::GiveUpIfOverdue(Clock::time_point now) {
    if (!Holding() || MillisecondsBetween(lastQueryAt_, now) < Patience_ms()) return false;
    off_ = true;
    return true;
}

int LinkPacing::FinalWait_ms() const {
    if (!Holding()) return 0;
    return kLastAnswersWait_ms + static_cast<int>(lastFrameBytes_) * kPacingPatiencePerKilobyte_ms / 1000;
}

}  // namespace duvo
