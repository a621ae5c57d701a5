// A non-inverting transponder: uplink = downlink + translation, one mode on both ends.
#pragma once

#include "tsr/FrequencyPlan.h"

class OffsetPlan final : public FrequencyPlan {
public:
    double translation; // Hz, uplink minus downlink

    explicit OffsetPlan(const PlanConfig& config);

    void setUplinkFrequency(double hz) override;
    void setDownlinkFrequency(double hz) override;
    void setUplinkMode(uint16_t mode) override;
    void setDownlinkMode(uint16_t mode) override;
};
