// What the station must hear and send in the satellite's own frame, and how the transponder ties
// the uplink to the downlink. Frequencies are never rounded here; each driver rounds to its radio.
#pragma once

#include "config/ModeConfig.h"
#include "resident/ResidentObject.h"

#include <cstdint>

class FrequencyPlan : public ResidentObject {
public:
    double uplinkFrequency = 0.0;   // Hz
    double downlinkFrequency = 0.0; // Hz
    uint16_t uplinkMode = modeNone;
    uint16_t downlinkMode = modeNone;

    FrequencyPlan() = default;
    FrequencyPlan(const FrequencyPlan&) = delete;
    FrequencyPlan& operator=(const FrequencyPlan&) = delete;

    // Moving one end moves the other as the transponder does.
    virtual void setUplinkFrequency(double hz) = 0;
    virtual void setDownlinkFrequency(double hz) = 0;
    virtual void setUplinkMode(uint16_t mode) = 0;
    virtual void setDownlinkMode(uint16_t mode) = 0;
    virtual ~FrequencyPlan() = default;
};

// The plan class for the entry's kind, in its configured state; null when the resident heap is
// full.
FrequencyPlan* makePlan(const PlanConfig& config);
