// A simulated radio on the bench: the test types commands at it and reads what it answered.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

template <typename Model> class SimulatorFixture : public testing::Test {
protected:
    // Sends the text and returns all the radio answered to it.
    std::string send(std::string_view text) {
        replies.clear();
        for (const char c : text) {
            radio.receive(static_cast<uint8_t>(c));
        }
        return replies;
    }

    std::string replies;
    Model radio{[this](std::string_view r) { replies += r; }};
};
