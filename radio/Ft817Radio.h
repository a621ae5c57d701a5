// A Yaesu FT-817. The radio answers every command with one byte, and the driver sends the next
// command only when the answer has come or its time-out has passed. As a transceiver ("xcvr")
// it works in split: receiving on the VFO in use and transmitting on the other, which a
// transmit frequency or mode reaches by switching VFOs there and back. A read-back takes the
// frequency only when the transmit status before and after it shows the radio receiving; while
// the radio transmits, or the operator has just retuned it, transmit commands are held back.
// The radio cannot tell which VFO is in use: when the answer to a switch is lost, the driver
// finds the receive VFO again by what each VFO holds before it sends anything else.
#pragma once

#include "config/ModeConfig.h"
#include "radio/HeldReadbackRadio.h"

#include <cstdint>

class Ft817Radio : public HeldReadbackRadio {
public:
    // What the driver awaits; `idle` when nothing.
    enum Phase : uint16_t {
        statusBeforeRead = 1,
        frequencyReply = 2,
        statusAfterRead = 3,
        lastAnswer = 4,
        switchBeforeFrequency = 5,
        transmitFrequency = 6,
        switchBeforeMode = 7,
        transmitMode = 8,
        idle = 9,
        switchBack = 10,   // to the receive VFO, when the VFO in use was not known
        switchToLook = 11, // to the other VFO, to see what it holds
    };

    explicit Ft817Radio(const RadioConfig& config);
    // Turns split off and gives the bytes time to leave.
    ~Ft817Radio() override;

    void setTxFrequency(double hz) override;
    void setTxMode(uint16_t mode) override;
    void requestReadback() override;
    void setRxFrequency(double hz) override;
    void setRxMode(uint16_t mode) override;

private:
    // The transmit value a command sequence is carrying to the radio.
    enum InFlight : uint16_t { nothingInFlight, frequencyInFlight, modeInFlight };

    void send(uint8_t opcode, uint16_t next, uint16_t length = 1);
    void sendSplit();
    void sendFrequency(int32_t tenHz, uint16_t next);
    void sendMode(uint16_t mode, uint16_t next);
    void setUp() override;
    void takeReply() override;
    // A switch given up on may or may not have been made, and the transmit value in flight may
    // not have reached the radio.
    void forgetGivenUp() override;
    void takeStatus(uint16_t afterRead);
    void takeFrequency();
    // A transmit sequence the time-out cut short may have left the radio anywhere: the value it
    // carried is forgotten, so that the next call sends it again.
    void forgetInFlight();
    // A switch whose answer never came leaves the VFO in use unknown, and the toggle cannot be
    // read back: the driver stays busy, reading, until a read no late answer can have made
    // shows what the receive VFO or the transmit VFO was last sent, so that nothing is sent to
    // a VFO it does not know.
    void findVfo();
    void vfoFound();
    bool sentToTransmitVfo() const;
    static bool sameBand(int32_t tenHz, int32_t sentTenHz);
    bool inNoBandSent(int32_t tenHz) const;

    uint16_t inFlight = nothingInFlight;
    // From the first switch of a transmit sequence until the answer to the switch back.
    uint16_t vfoUnknown = 0;
    // 1 on the VFO switched to for a look.
    uint16_t probed = 0;
    // The frequency the receive VFO holds, and the last two sent to the transmit VFO (the
    // second may not have reached it), in 10 Hz units; the radio keeps them across set-ups.
    int32_t lReceiveVfoHolds = 0;
    int32_t lTransmitVfoHolds[2] = {};
    // What the VFO left on held when the other was looked at.
    int32_t lLeftOnHolds = 0;
    uint8_t reply[yaesu::frameLength];
};
