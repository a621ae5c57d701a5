/*
 * Turns a configuration entry into a working driver in three layers: construct picks the class by
 * type, makeRadio discards a driver whose constructor cleared ok, and bindRadio wraps the survivor
 * with its converter offsets. Null passes up through the layers, so a caller has one failure value
 * to test.
 */
#include "radio/RadioFactory.h"

#include "pc/EventLog.h"
#include "radio/Ft100Radio.h"
#include "radio/Ft736Radio.h"
#include "radio/Ft817Radio.h"
#include "radio/Ft847Radio.h"
#include "radio/Ic821Radio.h"
#include "radio/IcomRadio.h"
#include "radio/KenwoodRadio.h"
#include "radio/MicButtonRadio.h"
#include "radio/NullRadio.h"
#include "radio/Ts2000Radio.h"
#include "radio/Ts790Radio.h"

#include <cstdio>

const RadioFactory driverFactory;

namespace {

void logRadioEvent(const RadioConfig& config, const char* what) {
    char line[64];
    std::snprintf(line, sizeof line, "radio type %u on port %u %s",
                  static_cast<unsigned>(config.type), static_cast<unsigned>(config.port), what);
    pc::logEvent(line);
}

} // namespace

// Each driver class joins this switch as it is written; until then its type makes no radio.
Radio* RadioFactory::construct(const RadioConfig& config) const {
    switch (config.type) {
    case radioNull:
        return new NullRadio;
    case radioKenwood:
        return new KenwoodRadio(config);
    case radioMicButton:
        return new MicButtonRadio(config);
    case radioFt736:
        return new Ft736Radio(config);
    case radioFt847:
        return new Ft847Radio(config);
    case radioFt100:
        return new Ft100Radio(config);
    case radioFt817:
        return new Ft817Radio(config);
    case radioTs790:
        return new Ts790Radio(config);
    case radioTs2000:
        return new Ts2000Radio(config);
    // Types radioIc821 and radioIc910 share one class; the second argument tells it which of the
    // two to drive.
    case radioIc821:
        return new Ic821Radio(config, Ic821Radio::ic821);
    case radioIcom:
        return new IcomRadio(config);
    case radioIc910:
        return new Ic821Radio(config, Ic821Radio::ic910);
    default:
        logRadioEvent(config, "has no driver");
        return nullptr;
    }
}

Radio* makeRadio(const RadioConfig& config, const RadioFactory& factory) {
    Radio* radio = factory.construct(config);
    // A null radio falls through to the final return; only one that was built but cleared ok is
    // logged and destroyed.
    if (radio != nullptr && radio->ok == 0) {
        logRadioEvent(config, "did not start");
        delete radio;
        return nullptr;
    }
    return radio;
}

RadioBinding* bindRadio(const RadioConfig& config, const RadioFactory& factory) {
    Radio* radio = makeRadio(config, factory);
    if (radio == nullptr) {
        return nullptr;
    }
    RadioBinding* binding = new RadioBinding(radio, config);
    // A full resident heap yields null here. The binding would have owned the radio, so without
    // one it must be deleted.
    if (binding == nullptr) {
        delete radio;
    }
    return binding;
}
