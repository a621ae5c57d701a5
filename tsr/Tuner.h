// The tuning engine. A selection builds the plans, the Doppler context and the three radio
// bindings; every timer tick then lets each radio do its serial work and runs the current step
// table, one radio operation at a time, until a step has to wait for a radio.
#pragma once

#include "api/StationStatus.h"
#include "config/ModeConfig.h"
#include "radio/RadioBinding.h"
#include "radio/RadioFactory.h"
#include "tsr/DopplerContext.h"
#include "tsr/StationRecord.h"

#include <cstdint>

class Tuner {
public:
    enum State : uint16_t {
        Idle = 0,    // nothing selected
        Waiting = 1, // tuned, waiting for the next velocity
        Running = 2, // a step table is running
    };

    // Nonzero: done, go on to the next entry; 0: run this entry again on the next tick.
    using Step = uint16_t (*)(Tuner&);

    explicit Tuner(const RadioFactory& radios = driverFactory);
    ~Tuner();
    Tuner(const Tuner&) = delete;
    Tuner& operator=(const Tuner&) = delete;

    // Looks the satellite's mode up in quint.sel and quint.cfg of the calling program's current
    // directory and selects it: 1 when everything for it was built, else 0 (and Idle).
    uint16_t selectSatellite(const char* name);
    // Selects a mode record already read: 1 when everything for it was built, else 0 (and Idle).
    uint16_t selectMode(const ModeConfig& mode);
    // Destroys everything selected.
    void halt();
    // Starts an update when Waiting; while one runs, the newest is kept for the next update.
    // When Idle, or when v is not a satellite's, it is dropped.
    void setVelocity(double v);
    // Once per timer tick, after the tick count was incremented.
    void tick();
    // On the fast line, after a serial interrupt took bytes in: the radios that reply take them,
    // and the steps go on as far as they can, without waiting for the next tick.
    void bytesArrived();
    uint16_t isEnabled() const;
    // Each radio's diagnostics: rx, tx, rx2.
    void dumpRadios();
    // The station as it stands, for the status call: copied at once, never waiting on a radio.
    void stationStatus(api::StationStatus& out) const;

    State currentState() const { return state; }
    // Ticks from now that, with nothing new from a radio or a caller, send no radio anything:
    // every radio's polls are quiet through them, and the steps wait on a busy one.
    uint32_t quietTicks() const;
    // Where the running table stands: which table, and the entry that runs (or waits) now.
    bool inInitialTable() const;
    uint16_t stepIndex() const;
    static uint16_t stepCount(bool initialTable);

private:
    uint16_t buildSelection(const ModeConfig& mode);
    // The passes owed, one after the other, never one inside another: a tick or bytes that come
    // while a pass runs leave it to go round again.
    void runPasses();
    // Polls the radios (only those that reply, unless `everyRadio`), then runs the steps.
    void pass(bool everyRadio);
    void noteRadiosSetUpAgain();
    // The binding whose radio the running step waits for; null when the step waits on none.
    const RadioBinding* awaitedBinding() const;
    static uint16_t waitRx(Tuner& tuner);
    static uint16_t waitRx2(Tuner& tuner);
    static uint16_t waitTx(Tuner& tuner);
    static uint16_t requestRxReadback(Tuner& tuner);
    static uint16_t tuneRx(Tuner& tuner);
    static uint16_t tuneRx2(Tuner& tuner);
    static uint16_t tuneTx(Tuner& tuner);
    static uint16_t sendRxMode(Tuner& tuner);
    static uint16_t sendRx2Mode(Tuner& tuner);
    static uint16_t sendTxMode(Tuner& tuner);
    static uint16_t readRxMode(Tuner& tuner);
    static uint16_t finish(Tuner& tuner);

    static const Step initialSteps[];
    static const Step updateSteps[];

    State state;
    DopplerContext* doppler;
    RadioBinding* rx;
    RadioBinding* rx2;
    RadioBinding* tx; // the rx binding itself when the receiver also transmits
    const Step* step;
    const RadioFactory& radios;
    uint16_t radiosChanging = 0;
    // The newest velocity that came while a sequence ran.
    double nextVelocity = 0.0;
    uint16_t velocityDue = 0;
    StationRecord record;
    // A radio was set up again: an update follows it once the radios are at rest.
    uint16_t dialsDue = 0;
    uint16_t passing = 0;
    uint16_t tickDue = 0;
    // A pass owed between ticks: bytes came, or an update may start at once.
    uint16_t goOnDue = 0;
};
