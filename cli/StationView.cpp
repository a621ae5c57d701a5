/*
 * Formats a station status record in three ways: lines for an operator, a JSON object, and a short
 * list of silent radios. Each public function walks the roles in one fixed order and builds its
 * text from small helpers, which turn codes into names, hertz into megahertz and ticks into clock
 * times. Flags in the record decide whether a value is shown or replaced by a phrase or null.
 * Nothing is kept between calls; the record and `now` must belong together, since times are
 * counted back from `now`.
 */
#include "cli/StationView.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

using api::RadioStatus;
using api::StationStatus;

// The PC timer's input clock divided by its full 16-bit count: about 18.2 ticks a second.
constexpr double ticksPerSecond = 1193182.0 / 65536.0;

// Indexed by a radio's type code, so the order is part of the record's meaning; 0 is no radio. The
// three type constants below must keep matching their places here.
constexpr const char* modelNames[] = {"none",   "Kenwood", "mic buttons", "FT-736",
                                      "FT-847", "FT-100",  "FT-817",      "IC-821",
                                      "TS-790", "TS-2000", "Icom",        "IC-910"};
// Indexed by mode code. Code 0 is no mode: a dash in text, null in JSON.
constexpr const char* modeNames[] = {"-", "LSB", "USB", "CW", "FM", "AM", "FSK"};
// Indexed by api::RadioRole, so it must follow the values of that enumeration.
constexpr const char* roleNames[] = {"rx", "rx2", "tx"};
constexpr const char* stateNames[] = {"off", "on, waiting for a velocity",
                                      "on, updating the radios"};
constexpr uint16_t radioMicButton = 2;
constexpr uint16_t radioFt100 = 5;
constexpr uint16_t radioFt817 = 6;

// The array's size is deduced, so a code beyond the table gives "?" instead of reading past its
// end.
template <std::size_t N> const char* nameIn(const char* const (&names)[N], uint16_t code) {
    return code < N ? names[code] : "?";
}

// Cuts its result at 159 characters, so text of open length is better joined with +. The values
// pass through C varargs: strings must come as c_str(), and integers must fit their conversion.
std::string format(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The radio's own resolution: the FT-100 and FT-817 transmit in 100 Hz steps, every dial else
// in 10 Hz.
int decimalsFor(uint16_t type, bool transmit) {
    // Decimals of a megahertz: the fourth is worth 100 Hz, the fifth 10 Hz.
    return transmit && (type == radioFt100 || type == radioFt817) ? 4 : 5;
}

std::string megahertz(double hz, int decimals = 5) {
    return format("%.*f MHz", decimals, hz / 1e6);
}

std::string clockTime(const StationStatus& status, uint32_t tick, std::time_t now) {
    // A tick 1092 before the record's own is 59.98 seconds old, which rounds to 60, so the time
    // shown is one minute before `now`.
    const double secondsAgo = static_cast<double>(status.tick - tick) / ticksPerSecond;
    const std::time_t then = now - static_cast<std::time_t>(std::lround(secondsAgo));
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&then));
    return text;
}

std::string portName(const RadioStatus& radio) {
    // The mic button model is the one type named by a printer port; the rest are on serial ports.
    return format(radio.type == radioMicButton ? "LPT%u" : "COM%u",
                  static_cast<unsigned>(radio.port));
}

bool isShared(const RadioStatus& radio) {
    return (radio.flags & api::sharesReceiver) != 0;
}

// Empty for a radio that cannot answer, so that its lack of replies is not shown as silence.
std::string answering(const StationStatus& status, const RadioStatus& radio, std::time_t now) {
    if ((radio.flags & api::canAnswer) == 0) {
        return "";
    }
    if ((radio.flags & api::isSilent) != 0) {
        return "SILENT since " + clockTime(status, radio.silentSince, now);
    }
    return "answering";
}

// A receiving role shows the receive offset and tx the transmit offset, even when one radio serves
// both. Six decimals show the offset to 1 Hz; an offset of 0 adds nothing.
std::string corrections(const RadioStatus& radio, api::RadioRole role) {
    std::string text;
    if (role != api::roleTx && radio.receiveOffset != 0) {
        text += "  converter " + megahertz(radio.receiveOffset, 6);
    }
    if (role == api::roleTx && radio.transmitOffset != 0) {
        text += "  converter " + megahertz(radio.transmitOffset, 6);
    }
    return text;
}

std::string radioLine(const StationStatus& status, api::RadioRole role, std::time_t now) {
    const RadioStatus& radio = status.radios[role];
    std::string line = format("%-4s", roleNames[role]);
    if (radio.type == 0) {
        return line + "none";
    }
    // The widths keep the columns aligned: the longest model name has 11 characters, which leaves
    // one blank in 12.
    line += format("%-12s%-6s", nameIn(modelNames, radio.type), portName(radio).c_str());
    const bool transmit = role == api::roleTx;
    // A radio's record has separate dials, modes and sent flags for receiving and transmitting;
    // the role picks the set.
    const uint16_t commanded = transmit ? api::txCommanded : api::rxCommanded;
    if ((radio.flags & commanded) != 0) {
        line += format(
            "sent %s %-4s",
            megahertz(transmit ? radio.txDial : radio.rxDial, decimalsFor(radio.type, transmit))
                .c_str(),
            nameIn(modeNames, transmit ? radio.txMode : radio.rxMode));
    } else {
        line += "sent nothing yet";
    }
    // A read-back that found the dial where it was sent shows the dial before this update's.
    if ((radio.flags & api::retunedByHand) != 0) {
        // Tested before readBack, so a dial found elsewhere is shown with its own frequency. It
        // has five decimals whatever the model.
        line += format("  read %s %-4s (retuned by hand)", megahertz(radio.readbackDial).c_str(),
                       nameIn(modeNames, radio.readbackMode));
    } else if ((radio.flags & api::readBack) != 0) {
        line += format("  read as sent %-4s", nameIn(modeNames, radio.readbackMode));
    }
    const std::string state = answering(status, radio, now);
    line += state.empty() ? "" : "  " + state;
    if (transmit && isShared(radio)) {
        line += "  (the rx radio)";
    }
    return line + corrections(radio, role);
}

std::string signedHertz(double hz) {
    return format("%+.0f Hz", hz);
}

std::string velocityLine(const StationStatus& status, std::time_t now) {
    if ((status.flags & api::velocityGiven) == 0) {
        return "Velocity: none yet";
    }
    return format("Velocity %+.6e since %s", status.velocity,
                  clockTime(status, status.velocityTick, now).c_str());
}

std::string planLines(const StationStatus& status) {
    std::string text =
        format("Downlink %s %-4s Doppler %s\n", megahertz(status.downlink).c_str(),
               nameIn(modeNames, status.downlinkMode), signedHertz(status.downlinkDoppler).c_str());
    text += format("Uplink   %s %-4s Doppler %s\n", megahertz(status.uplink).c_str(),
                   nameIn(modeNames, status.uplinkMode), signedHertz(status.uplinkDoppler).c_str());
    const double retuned = status.downlink - status.selectedDownlink;
    // Below half a hertz the difference would print as zero. A downlink of 145803000 Hz against a
    // selected 145800000 Hz gives "+3000 Hz".
    if (std::fabs(retuned) >= 0.5) {
        text += "Retuned by hand " + signedHertz(retuned) + " from the selected downlink\n";
    }
    return text;
}

std::string jsonText(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        // Where char is signed, a byte from 0x80 up would be negative and pass for a control
        // character in the test below.
        const auto byte = static_cast<unsigned char>(*c);
        if (*c == '"' || *c == '\\') {
            out += '\\';
            out += *c;
        } else if (byte < 0x20) {
            out += format("\\u%04x", byte);
        } else {
            out += *c;
        }
    }
    return out + "\"";
}

std::string jsonNumber(double value) {
    // Seventeen significant digits are enough to read the same double back.
    return format("%.17g", value);
}

std::string jsonMode(uint16_t mode) {
    return mode == 0 ? "null" : jsonText(nameIn(modeNames, mode));
}

// A role without a radio gets just its name and a null model. Otherwise the keys are the same for
// every radio, and null marks what was not sent or read.
std::string jsonRadio(const StationStatus& status, api::RadioRole role, std::time_t now) {
    const RadioStatus& radio = status.radios[role];
    std::string json = "{\"role\":" + jsonText(roleNames[role]);
    if (radio.type == 0) {
        return json + ",\"model\":null}";
    }
    const bool transmit = role == api::roleTx;
    const bool sent = (radio.flags & (transmit ? api::txCommanded : api::rxCommanded)) != 0;
    const bool read = (radio.flags & api::readBack) != 0;
    json += ",\"model\":" + jsonText(nameIn(modelNames, radio.type));
    json += ",\"port\":" + jsonText(portName(radio).c_str());
    json += ",\"sharesRx\":" + std::string(isShared(radio) ? "true" : "false");
    json += ",\"commandedHz\":" +
            (sent ? jsonNumber(transmit ? radio.txDial : radio.rxDial) : std::string("null"));
    json += ",\"commandedMode\":" + jsonMode(transmit ? radio.txMode : radio.rxMode);
    json += ",\"readbackHz\":" + (read ? jsonNumber(radio.readbackDial) : std::string("null"));
    json += ",\"readbackMode\":" + (read ? jsonMode(radio.readbackMode) : std::string("null"));
    json += ",\"retunedByHand\":" +
            std::string((radio.flags & api::retunedByHand) != 0 ? "true" : "false");
    const bool canAnswer = (radio.flags & api::canAnswer) != 0;
    const bool silent = (radio.flags & api::isSilent) != 0;
    // Three answers: null when the radio cannot answer, false when it is silent, true otherwise.
    json += ",\"answering\":" + std::string(!canAnswer ? "null" : silent ? "false" : "true");
    json +=
        ",\"silentSince\":" + (silent ? jsonText(clockTime(status, radio.silentSince, now).c_str())
                                      : std::string("null"));
    json += ",\"converterHz\":" + jsonNumber(transmit ? radio.transmitOffset : radio.receiveOffset);
    return json + "}";
}

// The order of display. roleRx must stay first, because stationJson puts a comma before every
// other role.
constexpr api::RadioRole roles[] = {api::roleRx, api::roleRx2, api::roleTx};

std::string eventLines(const StationStatus& status) {
    std::string text = status.eventCount != 0 ? "Events:\n" : "";
    // The second bound keeps the index within the record's lines even if eventCount is larger.
    for (uint16_t i = 0; i < status.eventCount && i < api::statusEventLines; ++i) {
        text += std::string("  ") + status.events[i] + "\n";
    }
    return text;
}

std::string jsonEvents(const StationStatus& status) {
    std::string json = "[";
    for (uint16_t i = 0; i < status.eventCount && i < api::statusEventLines; ++i) {
        json += i ? "," : "";
        json += jsonText(status.events[i]);
    }
    return json + "]";
}

// Gives one key with its object and no comma around it; the caller separates the members.
std::string jsonEnd(const char* name, double hz, uint16_t mode, double doppler) {
    return jsonText(name) + ":{\"hz\":" + jsonNumber(hz) + ",\"mode\":" + jsonMode(mode) +
           ",\"dopplerHz\":" + jsonNumber(doppler) + "}";
}

// Indexed by state like stateNames, but with single words for programs to compare.
constexpr const char* jsonStates[] = {"off", "waiting", "tuning"};

} // namespace

std::string stationText(const StationStatus& status, std::time_t now) {
    // With nothing selected the fields of the selection are passed over, but events are still
    // shown.
    if (status.state == 0) {
        return "Nothing selected: tuning off\n" + eventLines(status);
    }
    std::string text = format("Satellite %s%s%s: tuning %s\n", status.satellite,
                              status.modeName[0] ? ", mode " : "", status.modeName,
                              nameIn(stateNames, status.state));
    text += velocityLine(status, now) + "\n";
    text += planLines(status);
    for (const api::RadioRole role : roles) {
        text += radioLine(status, role, now) + "\n";
    }
    return text + eventLines(status);
}

std::string stationJson(const StationStatus& status, std::time_t now) {
    std::string json = "{\"tuning\":" + jsonText(nameIn(jsonStates, status.state));
    // When off, the object holds just "tuning" and "events", so a reader must not count on the
    // other keys.
    if (status.state != 0) {
        const bool given = (status.flags & api::velocityGiven) != 0;
        json += ",\"satellite\":" + jsonText(status.satellite);
        json += ",\"mode\":" + (status.modeName[0] ? jsonText(status.modeName) : "null");
        json += ",\"velocity\":" + (given ? jsonNumber(status.velocity) : std::string("null"));
        json += ",\"velocitySince\":" +
                (given ? jsonText(clockTime(status, status.velocityTick, now).c_str())
                       : std::string("null"));
        json += ',';
        json += jsonEnd("downlink", status.downlink, status.downlinkMode, status.downlinkDoppler);
        json += ',';
        json += jsonEnd("uplink", status.uplink, status.uplinkMode, status.uplinkDoppler);
        // Given unrounded and even when tiny, unlike the text, which drops less than half a hertz.
        json += ",\"retunedHz\":" + jsonNumber(status.downlink - status.selectedDownlink);
        json += ",\"radios\":[";
        for (const api::RadioRole role : roles) {
            json += role != api::roleRx ? "," : "";
            json += jsonRadio(status, role, now);
        }
        json += "]";
    }
    return json + ",\"events\":" + jsonEvents(status) + "}\n";
}

std::string silentRadioLines(const StationStatus& status, std::time_t now) {
    std::string lines;
    for (const api::RadioRole role : roles) {
        const RadioStatus& radio = status.radios[role];
        // A tx radio shared with the receiver is passed over, since the rx line already names it
        // and it would be listed twice.
        if (status.state == 0 || (radio.flags & api::isSilent) == 0 ||
            (role == api::roleTx && isShared(radio))) {
            continue;
        }
        lines += format("quint: %s %s on %s silent since %s\n", roleNames[role],
                        nameIn(modelNames, radio.type), portName(radio).c_str(),
                        clockTime(status, radio.silentSince, now).c_str());
    }
    return lines;
}
