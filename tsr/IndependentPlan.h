// An uplink and a downlink that do not follow each other: the uplink stays where it was
// configured whatever the receiver does.
#pragma once

#include "tsr/FrequencyPlan.h"

class IndependentPlan final : public FrequencyPlan {
public:
    explicit IndependentPlan(const PlanConfig& config);

    void setUplinkFrequency(double hz) override;
    void setDownlinkFrequency(double hz) override;
    void setUplinkMode(uint16_t mode) override;
    void setDownlinkMode(uint16_t mode) override;
};
