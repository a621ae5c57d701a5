// A simulated radio of any model, held by a bench or a fuzz target that only feeds it the PC's
// bytes: the radio is kept alive by `radio`, and the bytes from the PC go to `receive`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace sim {

struct HeldSimulator {
    std::shared_ptr<void> radio;
    std::function<void(uint8_t)> receive;
};

// A model of `S` that answers through `transmit`.
template <typename S> HeldSimulator holdSimulator(std::function<void(std::string_view)> transmit) {
    auto radio = std::make_shared<S>(std::move(transmit));
    return {radio, [made = radio.get()](uint8_t b) { made->receive(b); }};
}

} // namespace sim
