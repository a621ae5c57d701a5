#include "pc/Vector.h"

#include <algorithm>
#include <array>

namespace pc {

namespace {

std::span<uint8_t> servedAnswer;

// The window a local handler answers into, for the length of its call; calls nest.
class AnswerScope {
public:
    explicit AnswerScope(std::span<uint8_t> window) : previous_(servedAnswer) {
        servedAnswer = window;
    }
    ~AnswerScope() { servedAnswer = previous_; }
    AnswerScope(const AnswerScope&) = delete;
    AnswerScope& operator=(const AnswerScope&) = delete;

private:
    std::span<uint8_t> previous_;
};

} // namespace

std::span<uint8_t> answerBuffer() {
    return servedAnswer;
}

bool Vector::call(Registers& regs, std::span<const uint8_t> data, std::span<uint8_t> answer) const {
    // An owner that is gone is found by its call failing, not asked first.
    if (!handler_ && !remote_) {
        return false;
    }
    // The handler may read the window as a C string: one NUL more than the window holds.
    std::array<uint8_t, dataWindowSize + 1> window{};
    const std::size_t size = std::min(data.size(), dataWindowSize);
    std::copy_n(data.begin(), size, window.begin());
    const std::span<const uint8_t> bounded(window.data(), size);
    std::fill(answer.begin(), answer.end(), 0);
    const std::span<uint8_t> answerWindow = answer.first(std::min(answer.size(), answerWindowSize));
    if (handler_) {
        const AnswerScope scope(answerWindow);
        handler_(regs, bounded);
        return true;
    }
    return remote_->call(regs, bounded, answerWindow);
}

void Vector::read(uint16_t offset, std::span<uint8_t> out) const {
    std::fill(out.begin(), out.end(), 0);
    if (remote_) {
        if (!remote_->read(offset, out)) {
            std::fill(out.begin(), out.end(), 0);
        }
        return;
    }
    for (std::size_t i = 0; i < out.size() && offset + i < target_.size(); ++i) {
        out[i] = target_[offset + i];
    }
}

bool Vector::operator==(const Vector& other) const {
    if (remote_ || other.remote_) {
        return remote_ && other.remote_ && remote_->name() == other.remote_->name();
    }
    return handler_ == other.handler_ && target_.data() == other.target_.data() &&
           target_.size() == other.target_.size();
}

} // namespace pc
