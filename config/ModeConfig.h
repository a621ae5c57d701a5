// The record of one satellite section of quint.cfg: its two frequency plans and three radios.
#pragma once

#include <cstdint>

// Mode codes: the index of the mode word in quint.cfg.
enum Mode : uint16_t {
    modeNone = 0,
    modeLsb = 1,
    modeUsb = 2,
    modeCw = 3,
    modeFm = 4,
    modeAm = 5,
    modeFsk = 6
};

// Radio type codes: the index of the radio word in quint.cfg.
enum RadioType : uint16_t {
    radioNull = 0,
    radioKenwood = 1,
    radioMicButton = 2,
    radioFt736 = 3,
    radioFt847 = 4,
    radioFt100 = 5,
    radioFt817 = 6,
    radioIc821 = 7,
    radioTs790 = 8,
    radioTs2000 = 9,
    radioIcom = 10,
    radioIc910 = 11,
};

// What ties the uplink of a plan to its downlink.
enum PlanKind : uint16_t {
    planNone = 0,
    planUplink = 1,
    planTransponder = 2,
    planInvertingTransponder = 3
};

struct PlanConfig {
    uint16_t kind;
    double downlinkFrequency; // Hz
    double uplinkValue;       // Hz: the uplink, or a transponder's translation
    uint16_t downlinkMode;
    uint16_t uplinkMode;
};

struct RadioConfig {
    uint16_t type;
    uint16_t xcvr;   // this receiver also transmits; only ever set in rx
    uint16_t port;   // COM1 to COM4, or for micbutton the printer port
    uint16_t ioBase; // 0: the BIOS's address for the port
    uint16_t irq;    // 0: the port's default line
    uint16_t baud;   // 0: the driver's default
    uint16_t address;
    int32_t micStartHz;
    int32_t micStepHz;
    double rxConverterHz;
    double txConverterHz;
};

struct PortSettings {
    uint16_t ioBase;
    uint16_t irq;
    uint16_t baud;
};

struct ModeConfig {
    PlanConfig mainPlanConfig;
    PlanConfig secondPlanConfig;
    RadioConfig rx;
    RadioConfig rx2;
    RadioConfig tx;
};
