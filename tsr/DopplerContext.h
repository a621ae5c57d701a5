// The Doppler factor and the two plans of the selected mode, and the translations between the
// satellite frame and the radios' dials. Received frequencies are multiplied by the factor,
// transmitted ones divided by it; converter offsets are taken off the dial and added back on
// read-back.
#pragma once

#include "radio/RadioBinding.h"
#include "resident/ResidentObject.h"
#include "tsr/FrequencyPlan.h"

#include <cstdint>

class DopplerContext : public ResidentObject {
public:
    double factor;             // 1 - the last velocity accepted
    FrequencyPlan* mainPlan;   // drives rx and tx
    FrequencyPlan* secondPlan; // drives rx2; its uplink is slaved to the main plan's

    // Takes ownership of both plans and slaves the second to the main plan's uplink.
    DopplerContext(FrequencyPlan* main, FrequencyPlan* second);
    ~DopplerContext();
    DopplerContext(const DopplerContext&) = delete;
    DopplerContext& operator=(const DopplerContext&) = delete;

    // v: range rate over the speed of light, positive when the satellite moves away.
    void applyVelocity(double v);

    double receiverDial(const RadioBinding& rx) const;
    double secondReceiverDial(const RadioBinding& rx2) const;
    double transmitterDial(const RadioBinding& tx) const;
    // Hz the factor adds at the receiver's dial to the downlink, and at the transmitter's to the
    // uplink: of opposite signs, below zero at the downlink while the satellite moves away.
    double downlinkShift() const;
    double uplinkShift() const;

    // The operator has retuned the receiver to `dial`: the plans move so that the station keeps
    // following the satellite-frame frequency the receiver now hears.
    void followReceiver(double dial, const RadioBinding& rx);
    // The receiver's own mode, as read back, becomes the downlink mode.
    void followReceiverMode(uint16_t mode);

private:
    void slaveSecondPlan();
};
