#include "tsr/InvertingPlan.h"

namespace {

// lsb and usb swap through the transponder; every other mode passes unchanged.
uint16_t mirror(uint16_t mode) {
    switch (mode) {
    case modeLsb:
        return modeUsb;
    case modeUsb:
        return modeLsb;
    default:
        return mode;
    }
}

} // namespace

// The configured uplink mode is not used: it follows from the downlink's.
InvertingPlan::InvertingPlan(const PlanConfig& config) : translation(config.uplinkValue) {
    setDownlinkFrequency(config.downlinkFrequency);
    setDownlinkMode(config.downlinkMode);
}

void InvertingPlan::setUplinkFrequency(double hz) {
    uplinkFrequency = hz;
    downlinkFrequency = translation - hz;
}

void InvertingPlan::setDownlinkFrequency(double hz) {
    downlinkFrequency = hz;
    uplinkFrequency = translation - hz;
}

void InvertingPlan::setUplinkMode(uint16_t mode) {
    uplinkMode = mode;
    downlinkMode = mirror(mode);
}

void InvertingPlan::setDownlinkMode(uint16_t mode) {
    downlinkMode = mode;
    uplinkMode = mirror(mode);
}
