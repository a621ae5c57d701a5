// The machine's clock and its time-ordered events. Time is an integer count of the timer chip's
// input clock (1193182 Hz), so the tick period is exact and nothing drifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace pc {

using Time = uint64_t;
inline constexpr Time pitHz = 1193182;

// Converts to clock units, rounding to the nearest unit.
constexpr Time fromMicroseconds(uint64_t us) {
    return (us * pitHz + 500000) / 1000000;
}

class EventQueue {
public:
    using Action = std::function<void()>;
    using Id = uint64_t;

    Time now() const { return now_; }

    // An event at absolute time `when` (now, when that is already past).
    Id at(Time when, Action action);
    // A periodic source: first at `first`, then re-armed with deadline += period, so a late run
    // never shifts the ones after it.
    Id every(Time first, Time period, Action action);
    void cancel(Id id);

    std::optional<Time> nextDeadline() const;
    // Events waiting to run, periodic ones included.
    std::size_t pending() const { return events_.size(); }
    // Runs the earliest event due at or before `limit`, moving the clock to its time. False when
    // none is due.
    bool runNext(Time limit);
    // Moves the clock forward without running anything (the host clock has moved on).
    void setNow(Time t);

private:
    struct Event {
        Action action;
        Time period;
    };
    using Key = std::pair<Time, Id>;

    Time now_ = 0;
    Id nextId_ = 1;
    std::map<Key, Event> events_;
};

} // namespace pc
