// An inverting transponder: uplink + downlink = translation, and the sidebands are mirrored.
#pragma once

#include "tsr/FrequencyPlan.h"

class InvertingPlan final : public FrequencyPlan {
public:
    double translation; // Hz, uplink plus downlink

    explicit InvertingPlan(const PlanConfig& config);

    void setUplinkFrequency(double hz) override;
    void setDownlinkFrequency(double hz) override;
    void setUplinkMode(uint16_t mode) override;
    void setDownlinkMode(uint16_t mode) override;
};
