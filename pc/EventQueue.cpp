/*
 * Runs timed actions from a map ordered by time and then by id, so events due at the same time run
 * in the order they were added. The clock moves only forward, through runNext and setNow.
 */
#include "pc/EventQueue.h"

#include <algorithm>

namespace pc {

EventQueue::Id EventQueue::at(Time when, Action action) {
    const Id id = nextId_++;
    events_.emplace(Key{std::max(when, now_), id}, Event{std::move(action), 0});
    return id;
}

EventQueue::Id EventQueue::every(Time first, Time period, Action action) {
    const Id id = nextId_++;
    events_.emplace(Key{std::max(first, now_), id}, Event{std::move(action), period});
    return id;
}

void EventQueue::cancel(Id id) {
    std::erase_if(events_, [id](const auto& e) { return e.first.second == id; });
}

std::optional<Time> EventQueue::nextDeadline() const {
    if (events_.empty()) {
        return std::nullopt;
    }
    return events_.begin()->first.first;
}

bool EventQueue::runNext(Time limit) {
    if (events_.empty() || events_.begin()->first.first > limit) {
        return false;
    }
    auto node = events_.extract(events_.begin());
    now_ = std::max(now_, node.key().first);
    // Re-arm before running, so the action may cancel its own source.
    Action action = node.mapped().action;
    // The copied action stays alive even if it cancels its own id while running. A period of 0
    // marks a single event, which is not put back.
    if (node.mapped().period > 0) {
        // The id is kept, so cancel still works. An event due at 100 with period 50 that runs at
        // 170 is next due at 150.
        node.key().first += node.mapped().period;
        events_.insert(std::move(node));
    }
    action();
    return true;
}

void EventQueue::setNow(Time t) {
    now_ = std::max(now_, t);
}

} // namespace pc
