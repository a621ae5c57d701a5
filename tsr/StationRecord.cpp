/*
 * Gathers what a status call reports: the tuner notes its commands and the receiver's readbacks in
 * `kept`, and fill() copies that out and adds the values of the moment. selected() and clear()
 * both start from an empty record, so nothing of an earlier selection survives. named() therefore
 * has to follow selected(), which would wipe the names.
 */
#include "tsr/StationRecord.h"

#include "config/ConfigText.h"
#include "pc/EventLog.h"
#include "pc/Machine.h"
#include "radio/RadioWatch.h"
#include "resident/Runtime.h"

#include <algorithm>

namespace {

void describeRadio(api::RadioStatus& out, const RadioConfig& config) {
    out.type = config.type;
    out.port = config.port;
}

// The latest lines of the machine's event log, oldest first, each cut to fit.
void copyEvents(api::StationStatus& out) {
    const auto& lines = pc::machine().eventLog().lines();
    const std::size_t count = std::min(lines.size(), api::statusEventLines);
    for (std::size_t i = 0; i < count; ++i) {
        config::copyCut(out.events[i], lines[lines.size() - count + i].c_str(),
                        api::statusEventSize - 1);
    }
    out.eventCount = static_cast<uint16_t>(count);
}

// Whether the radio answers now, for one that replies.
void copyWatch(api::RadioStatus& out, const Radio& radio) {
    // Without a watch neither flag is set, so a clear isSilent means the radio answers only when
    // canAnswer is set.
    const RadioWatch* watch = radio.answerWatch();
    if (watch == nullptr) {
        return;
    }
    out.flags |= api::canAnswer;
    if (watch->silent() != 0) {
        out.flags |= api::isSilent;
        out.silentSince = watch->silentSince();
    }
}

} // namespace

void StationRecord::selected(const ModeConfig& mode, const DopplerContext& doppler) {
    kept = {};
    describeRadio(radio(api::roleRx), mode.rx);
    describeRadio(radio(api::roleRx2), mode.rx2);
    if (mode.rx.xcvr != 0) {
        describeRadio(radio(api::roleTx), mode.rx);
        radio(api::roleTx).flags = api::sharesReceiver;
    } else {
        describeRadio(radio(api::roleTx), mode.tx);
    }
    // Stays as selected, while the plan's downlink reported by fill() moves when the receiver is
    // retuned.
    kept.selectedDownlink = doppler.mainPlan->downlinkFrequency;
}

void StationRecord::named(const char* satellite, const char* modeName) {
    config::copyCut(kept.satellite, satellite, api::statusNameSize - 1);
    config::copyCut(kept.modeName, modeName, api::statusModeNameSize - 1);
}

void StationRecord::clear() {
    kept = {};
}

void StationRecord::velocityTaken(double v) {
    kept.flags |= api::velocityGiven;
    kept.velocity = v;
    kept.velocityTick = resident::tickCount;
}

void StationRecord::rxCommanded(api::RadioRole role, double hz) {
    radio(role).rxDial = hz;
    radio(role).flags |= api::rxCommanded;
}

void StationRecord::txCommanded(api::RadioRole role, double hz) {
    radio(role).txDial = hz;
    radio(role).flags |= api::txCommanded;
}

void StationRecord::rxModeCommanded(api::RadioRole role, uint16_t mode) {
    radio(role).rxMode = mode;
}

void StationRecord::txModeCommanded(api::RadioRole role, uint16_t mode) {
    radio(role).txMode = mode;
}

void StationRecord::retunedTo(double hz) {
    api::RadioStatus& rx = radio(api::roleRx);
    rx.readbackDial = hz;
    rx.flags |= api::readBack | api::retunedByHand;
}

void StationRecord::readBackUnchanged() {
    api::RadioStatus& rx = radio(api::roleRx);
    // Takes the last commanded dial as the readback, so it must run before rxCommanded() stores
    // the next: sent to 1000 and about to get 1010, the receiver is recorded at 1000.
    rx.readbackDial = rx.rxDial;
    rx.flags = static_cast<uint16_t>((rx.flags | api::readBack) & ~api::retunedByHand);
}

void StationRecord::readBackMode(uint16_t mode) {
    radio(api::roleRx).readbackMode = mode;
}

void StationRecord::fill(api::StationStatus& out, uint16_t state, const DopplerContext* doppler,
                         const RadioBinding* const (&radios)[api::roleCount]) const {
    // The copy comes first because it overwrites all of `out`. The watch flags are then added to
    // the copy alone, so a radio that answers again is not still reported silent from an earlier
    // call.
    out = kept;
    out.size = sizeof(out);
    out.version = api::stationStatusVersion;
    out.state = state;
    out.tick = resident::tickCount;
    copyEvents(out);
    // With nothing selected, the size, version, state, tick and events are still valid; the rest
    // stays as `kept` has it.
    if (doppler == nullptr) {
        return;
    }
    out.factor = doppler->factor;
    out.downlink = doppler->mainPlan->downlinkFrequency;
    out.uplink = doppler->mainPlan->uplinkFrequency;
    out.downlinkMode = doppler->mainPlan->downlinkMode;
    out.uplinkMode = doppler->mainPlan->uplinkMode;
    out.downlinkDoppler = doppler->downlinkShift();
    out.uplinkDoppler = doppler->uplinkShift();
    for (uint16_t role = 0; role < api::roleCount; ++role) {
        if (radios[role] == nullptr) {
            continue;
        }
        // A transceiver's one binding is passed for both rx and tx, so its offsets and watch
        // appear under both roles.
        api::RadioStatus& r = out.radios[role];
        r.receiveOffset = radios[role]->receiveOffset;
        r.transmitOffset = radios[role]->transmitOffset;
        copyWatch(r, *radios[role]->radio);
    }
}
