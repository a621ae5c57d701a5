// A simulated Yaesu CAT radio on COM1 at 4800 baud, with the bytes of the wire written out in
// hexadecimal for comparison: "00 00 00 00 03 | 14 59 00 00 01", one frame between bars.
#pragma once

#include "KenwoodFamilyStation.h"

#include "radio/RadioWatch.h"

#include <cstdio>
#include <string>
#include <string_view>

template <typename Simulator, typename Driver>
class CatStation : public KenwoodFamilyStation<Simulator, Driver> {
protected:
    using Base = KenwoodFamilyStation<Simulator, Driver>;
    static constexpr uint32_t replyTicks = 18;

    CatStation() : Base(pc::LineSettings::of(4800, 0x07)) {}

    // The bytes "14 59 00 00 88" stand for.
    static std::string bytes(std::string_view hex) {
        std::string out;
        unsigned value = 0;
        int digits = 0;
        for (const char c : hex) {
            if (c == ' ' || c == '|') {
                continue;
            }
            value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
            if (++digits == 2) {
                out.push_back(static_cast<char>(value));
                value = 0;
                digits = 0;
            }
        }
        return out;
    }

    // The wire's bytes in frames of five.
    static std::string frames(std::string_view wire) {
        std::string out;
        for (std::size_t i = 0; i < wire.size(); ++i) {
            char text[4];
            std::snprintf(text, sizeof text, "%02X", static_cast<uint8_t>(wire[i]));
            out += i == 0 ? "" : i % 5 == 0 ? " | " : " ";
            out += text;
        }
        return out;
    }

    // Only the opcodes of the wire's frames: "05 F7".
    static std::string opcodes(std::string_view wire) {
        std::string out;
        for (std::size_t i = 4; i < wire.size(); i += 5) {
            out += frames(wire.substr(i, 1)) + (i + 5 < wire.size() ? " " : "");
        }
        return out;
    }

    // The frames sent since the last look.
    std::string sentFrames() { return frames(this->sent()); }
    void answerBytes(std::string_view hex) { this->answer(bytes(hex)); }

    // Made by the factory and ready, its set-up frames taken off the wire.
    Driver& madeAs(uint16_t type, uint16_t xcvr) {
        Driver* radio = this->make(Base::configFor(type, xcvr));
        EXPECT_NE(radio, nullptr);
        untilReady(*radio);
        EXPECT_EQ(radio->isReady(), 1);
        this->settle();
        this->sent();
        return *radio;
    }

    // A read-back to its end, as the tuner waits for it.
    void readBack(Driver& radio, uint32_t limit = 60) {
        radio.requestReadback();
        untilReady(radio, limit);
        ASSERT_EQ(radio.isReady(), 1);
    }

    // The radio switched off and on while selected, its dial turned by `dialHz` meanwhile: its
    // cable pulled and put back, or silent for three reply time-outs and back between frames.
    void outage(Driver& radio, bool replugged, int32_t dialHz) {
        if (replugged) {
            this->simulator.powerCycle();
            turnDial(dialHz);
            this->replug();
            return;
        }
        this->simulator.setSilent(true);
        radio.requestReadback();
        this->machine.runTicks(RadioWatch::silentTimeouts * replyTicks + Base::settleTicks);
        this->simulator.powerCycle();
        turnDial(dialHz);
        this->simulator.setSilent(false);
    }

    // Polls until the driver is ready, at most `limit` ticks; the ticks it took.
    uint32_t untilReady(Driver& radio, uint32_t limit = 60) {
        uint32_t ticks = 0;
        while (!radio.isReady() && ticks < limit) {
            this->machine.runTicks(1);
            ++ticks;
        }
        return ticks;
    }

private:
    void turnDial(int32_t hz) {
        if (hz != 0) {
            this->simulator.turnDial(hz);
        }
    }
};
