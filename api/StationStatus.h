// The record the radio API's station status function answers into the caller's buffer: what is
// selected, the velocity and Doppler shifts in use, and for each radio what the tuner told it,
// what it read back and whether it answers, with the latest lines of the tuner's event log.
// Fixed-width fields in this program pair's own byte order; a reader checks `size` and `version`
// before it trusts the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace api {

inline constexpr uint16_t stationStatusVersion = 1;

// Radio functions, in the order of `StationStatus::radios`.
enum RadioRole : uint16_t { roleRx = 0, roleRx2 = 1, roleTx = 2, roleCount = 3 };

// RadioStatus::flags.
inline constexpr uint16_t sharesReceiver = 1 << 0; // tx: the receiver itself transmits
inline constexpr uint16_t canAnswer = 1 << 1;      // the radio replies, so it can fall silent
inline constexpr uint16_t isSilent = 1 << 2;       // since `silentSince`
inline constexpr uint16_t rxCommanded = 1 << 3;
inline constexpr uint16_t txCommanded = 1 << 4;
inline constexpr uint16_t readBack = 1 << 5;      // `readbackDial` and `readbackMode` hold the last
inline constexpr uint16_t retunedByHand = 1 << 6; // the last read-back found the operator's dial

struct RadioStatus {
    double rxDial;         // Hz: the last receive dial commanded
    double txDial;         // Hz: the last transmit dial commanded
    double readbackDial;   // Hz: the receive dial the radio last reported
    double receiveOffset;  // Hz: the converter in front of the receiver
    double transmitOffset; // Hz: the converter after the transmitter
    uint32_t silentSince;  // tick count
    uint16_t flags;
    uint16_t type; // radio type code, 0 for none
    uint16_t port; // COM (LPT for the microphone buttons) number as configured; 0 none
    uint16_t rxMode;
    uint16_t txMode;
    uint16_t readbackMode;
};

// StationStatus::flags.
inline constexpr uint16_t velocityGiven = 1 << 0;

inline constexpr std::size_t statusNameSize = 24;
inline constexpr std::size_t statusModeNameSize = 8;
inline constexpr std::size_t statusEventLines = 4;
inline constexpr std::size_t statusEventSize = 96;

struct StationStatus {
    uint16_t size; // of the record as the tuner filled it; 0 when it did not
    uint16_t version;
    uint16_t state; // 0 nothing selected, 1 tuned and waiting for a velocity, 2 tuning
    uint16_t flags;
    uint32_t tick;           // the tuner's tick count now
    uint32_t velocityTick;   // when the last velocity was taken
    double velocity;         // the last velocity taken (range rate over c)
    double factor;           // 1 - velocity
    double downlink;         // Hz in the satellite's frame, as the tuner follows it now
    double uplink;           // Hz
    double selectedDownlink; // Hz, as selected: the difference is the operator's retuning
    double downlinkDoppler;  // Hz the tuner adds to the downlink at the receiver's dial
    double uplinkDoppler;    // Hz the tuner adds to the uplink at the transmitter's dial
    uint16_t downlinkMode;
    uint16_t uplinkMode;
    uint16_t eventCount; // lines of `events` in use, oldest first
    uint16_t reserved;
    char satellite[statusNameSize];
    char modeName[statusModeNameSize];
    RadioStatus radios[roleCount];
    char events[statusEventLines][statusEventSize];
};

static_assert(sizeof(RadioStatus) == 56 && sizeof(StationStatus) == 664);

} // namespace api
