#include "platform/terminal/link_pacing.h"

#include <algorithm>

namespace duvo {
namespace {

// A frame this small crosses even a 9600-baud line in about half a second:
// its query's round trip is the link's latency more than its transfer.
constexpr std::size_t kSmallFrameBytes = 512;
constexpr std::size_t kRoundTripsKept = 8;

int MillisecondsBetween(LinkPacing::Clock::time_point then, LinkPacing::Clock::time_point now) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count());
}

}  // namespace

void LinkPacing::QuerySent(std::size_t frameBytes, Clock::time_point now) {
    owed_.push_back(Query{now, frameBytes});
    framesUnasked_ = 0;
}

bool LinkPacing::WantsQuery(std::size_t frameBytes) {
    if (!On()) return false;
    const bool quick = quickAnswers_ >= kQuickAnswersNeeded;
    if (quick && frameBytes <= kSmallFrameBytes && ++framesUnasked_ < kQuickFramesAsked) return false;
    return true;
}

void LinkPacing::AnswersCame(int count, Clock::time_point now) {
    for (; count > 0; --count) {
        answered_ = true;
        unansweredAsks_ = 0;
        // An answer to a question given up comes before the answers to the
        // later ones: it then counts for the oldest owed, and the last
        // answer, with nothing owed any more, is left over.
        if (owed_.empty()) continue;
        const Query query = owed_.front();
        owed_.pop_front();
        quickAnswers_ = MillisecondsBetween(query.sentAt, now) < kQuickRoundTrip_ms ? quickAnswers_ + 1 : 0;
        if (query.frameBytes > kSmallFrameBytes) continue;
        roundTrips_ms_.push_back(std::max(0, MillisecondsBetween(query.sentAt, now)));
        if (roundTrips_ms_.size() > kRoundTripsKept) roundTrips_ms_.pop_front();
    }
}

int LinkPacing::Patience_ms() const {
    const int roundTrip = roundTrips_ms_.empty() ? 0 : *std::max_element(roundTrips_ms_.begin(), roundTrips_ms_.end());
    return 2 * roundTrip + kSlack_ms;
}

int LinkPacing::Left_ms(Clock::time_point now) const {
    if (owed_.empty()) return 0;
    return std::max(0, Patience_ms() - MillisecondsBetween(owed_.back().sentAt, now)) + 1;
}

LinkPacing::Overdue LinkPacing::CheckOverdue(Clock::time_point now) {
    if (!Holding() || MillisecondsBetween(owed_.back().sentAt, now) < Patience_ms()) return Overdue::No;
    owed_.clear();
    quickAnswers_ = 0;
    if (++unansweredAsks_ >= kAsksBeforeStopping) {
        off_ = true;
        return Overdue::StopPacing;
    }
    return Overdue::AskAgain;
}

int LinkPacing::FinalWait_ms() const {
    if (!Holding()) return 0;
    return std::max(kLeastFinalWait_ms, Patience_ms());
}

}  // namespace duvo
