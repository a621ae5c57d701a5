// Makes the driver object for a radio entry of the configuration.
#pragma once

#include "config/ModeConfig.h"
#include "radio/Radio.h"
#include "radio/RadioBinding.h"

class RadioFactory {
public:
    virtual ~RadioFactory() = default;

    // A new object of the entry's driver class, constructed (and so having talked to its radio);
    // null for a type without a class or when the resident heap is full. The caller checks `ok`.
    virtual Radio* construct(const RadioConfig& config) const;
};

// The factory of the station's real drivers.
extern const RadioFactory driverFactory;

// The driver for the entry, or null: no class for its type, no memory, or the driver found that it
// cannot work (it is then destroyed at once).
Radio* makeRadio(const RadioConfig& config, const RadioFactory& factory = driverFactory);

// The entry's radio in a binding with its converter offsets, or null (nothing is left behind).
RadioBinding* bindRadio(const RadioConfig& config, const RadioFactory& factory = driverFactory);
