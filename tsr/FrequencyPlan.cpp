/*
 * Builds the plan object that matches the configured kind; the caller owns it.
 */
#include "tsr/FrequencyPlan.h"

#include "tsr/IndependentPlan.h"
#include "tsr/InvertingPlan.h"
#include "tsr/OffsetPlan.h"

FrequencyPlan* makePlan(const PlanConfig& config) {
    switch (config.kind) {
    case planTransponder:
        return new OffsetPlan(config);
    case planInvertingTransponder:
        return new InvertingPlan(config);
    // Any kind not listed above lands here.
    default:
        return new IndependentPlan(config);
    }
}
