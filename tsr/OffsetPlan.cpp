/*
 * Keeps uplink and downlink a fixed distance apart: whichever end is set, the other is recomputed
 * from it.
 */
#include "tsr/OffsetPlan.h"

// The configured uplink mode is not used: it follows from the downlink's.
OffsetPlan::OffsetPlan(const PlanConfig& config) : translation(config.uplinkValue) {
    // Going through the setters fills the uplink too: downlink 100 with translation 20 gives
    // uplink 120.
    setDownlinkFrequency(config.downlinkFrequency);
    setDownlinkMode(config.downlinkMode);
}

void OffsetPlan::setUplinkFrequency(double hz) {
    uplinkFrequency = hz;
    downlinkFrequency = hz - translation;
}

void OffsetPlan::setDownlinkFrequency(double hz) {
    downlinkFrequency = hz;
    uplinkFrequency = hz + translation;
}

void OffsetPlan::setUplinkMode(uint16_t mode) {
    uplinkMode = mode;
    downlinkMode = mode;
}

void OffsetPlan::setDownlinkMode(uint16_t mode) {
    downlinkMode = mode;
    uplinkMode = mode;
}
