// What `quint debug` shows of each station once it is tuned: the FT-736's two receive counts and
// nothing else, one line for every other radio saying that it answers, and a transceiver's
// blocks headed by what each is for.
#include "TunerStation.h"

#include "pc/host/ScratchContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StationDump : public TunerStation {
protected:
    // The dump of `radio`'s station once the selection has tuned it.
    std::string dumpOf(const StationRadio& radio) {
        RadioOnLine line(*this, radio);
        EXPECT_EQ(tuner.selectMode(stationOf(radio)), 1);
        ticksToWait();
        machine.runTicks(5); // the last command reaches the radio
        tuner.dumpRadios();
        tuner.halt();
        machine.runTicks(2);
        return caller.takeConsole();
    }

    // One radio's block: the station's receiver on 435.640 MHz.
    static std::string blockOf(const std::string& radioName) {
        if (radioName == "ft736") {
            return "FT-736 DEBUG\r\nlRxActualSteps = 43564000\r\nlRxVFOSteps = 43564000\r\n";
        }
        return radioName + " COM1 answering\r\n";
    }

    pc::host::ScratchContext caller;
};

TEST_F(StationDump, EachRadioShowsItsOwnLinesAndATransceiverWhichBlockIsWhich) {
    for (const StationRadio& radio : stationRadios) {
        SCOPED_TRACE(radio.name);
        const std::string row(radio.name);
        const std::string block = blockOf(row.substr(0, row.find(' ')));
        const std::string expected = radio.xcvr ? "receiver:\r\n" + block + "transmitter:\r\n" +
                                                      block + "second receiver:\r\n"
                                                : block;
        EXPECT_EQ(dumpOf(radio), expected);
    }
}

} // namespace
