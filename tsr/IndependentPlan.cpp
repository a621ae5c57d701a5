#include "tsr/IndependentPlan.h"

IndependentPlan::IndependentPlan(const PlanConfig& config) {
    uplinkFrequency = config.uplinkValue;
    downlinkFrequency = config.downlinkFrequency;
    uplinkMode = config.uplinkMode;
    downlinkMode = config.downlinkMode;
}

// As a second plan this ignores the main plan's uplink entirely.
void IndependentPlan::setUplinkFrequency(double) {}

void IndependentPlan::setDownlinkFrequency(double hz) {
    downlinkFrequency = hz;
}

void IndependentPlan::setUplinkMode(uint16_t) {}

void IndependentPlan::setDownlinkMode(uint16_t mode) {
    downlinkMode = mode;
}
