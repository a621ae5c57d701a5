/*
 * Gathers received bytes into a command and answers it through the transmit callback. receive()
 * fills pending_ until ";" arrives; execute() then logs the command, offers it to modelCommand()
 * and falls back on commonCommand(), which picks a handler by the first two letters. Handlers that
 * both ask and set answer when the parameters are empty, and otherwise check the value and take it
 * without a reply. A handler that returns false has sent nothing itself, so execute() sends the
 * single "?;".
 */
#include "sim/KenwoodSimulator.h"

#include <cstdio>

namespace sim {

namespace {

constexpr char terminator = ';';
constexpr std::string_view unknownReply = "?;";
constexpr std::size_t frequencyDigits = 11;

// True for empty text as well, so callers check the length separately.
bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The caller has already checked for eleven digits, which fit in 64 bits. Leading zeros add
// nothing: "00145900000" gives 145900000.
uint32_t parseHz(std::string_view digits) {
    uint64_t hz = 0;
    for (const char c : digits) {
        hz = hz * 10 + static_cast<uint64_t>(c - '0');
    }
    return static_cast<uint32_t>(hz);
}

std::string frequencyReply(char vfoLetter, uint32_t hz) {
    char text[24];
    // Zero padding keeps the reply at 14 characters: VFO A at 145900000 Hz gives "FA00145900000;".
    std::snprintf(text, sizeof text, "F%c%011u;", vfoLetter, static_cast<unsigned>(hz));
    return text;
}

} // namespace

KenwoodSimulator::KenwoodSimulator(Transmit transmit) : transmit_(std::move(transmit)) {}

uint32_t KenwoodSimulator::stepFor(char mode) {
    return mode == '4' || mode == '5' ? 100 : 10;
}

void KenwoodSimulator::receive(uint8_t byte) {
    if (silent_) {
        return;
    }
    if (byte != terminator) {
        if (pending_.size() < commandCapacity) {
            pending_.push_back(static_cast<char>(byte));
        } else {
            overlong_ = true;
        }
        return;
    }
    // An overlong command gets one "?;" at its end and is not logged, since execute() is not
    // reached.
    if (overlong_) {
        transmit_(unknownReply);
    } else {
        execute(pending_);
    }
    // Cleared only after execute(), because the word and parameters it works on are views into
    // pending_.
    pending_.clear();
    overlong_ = false;
}

void KenwoodSimulator::turnDial(int32_t hz) {
    // Signed 64-bit arithmetic lets a negative turn lower the unsigned frequency: 145900000 turned
    // by -10 becomes 145899990.
    receiving().hz = static_cast<uint32_t>(static_cast<int64_t>(receiving().hz) + hz);
}

void KenwoodSimulator::key(bool transmitting) {
    dial_.transmitting = transmitting;
}

void KenwoodSimulator::setSilent(bool silent) {
    silent_ = silent;
    // Dropped on either change, so half a command taken before the silence cannot join the bytes
    // that come after it.
    pending_.clear();
    overlong_ = false;
}

const KenwoodSimulator::Vfo& KenwoodSimulator::inUse() const {
    // With receive on A and transmit on B, the choice moves from A to B while the radio is keyed.
    const int index = dial_.transmitting ? dial_.transmitVfo : dial_.receiveVfo;
    return index == 0 ? dial_.a : dial_.b;
}

KenwoodSimulator::Outcome KenwoodSimulator::modelCommand(std::string_view, std::string_view) {
    return Outcome::notMine;
}

void KenwoodSimulator::execute(std::string_view command) {
    // Logged before it is judged, so commands() also holds those answered with "?;".
    commands_.emplace_back(command);
    // A lone ";" arrives here as an empty command; substr(0, 2) accepts that, and the empty word
    // matches nothing and gets "?;".
    const std::string_view word = command.substr(0, 2);
    const std::string_view parameters = command.size() > 2 ? command.substr(2) : "";
    const Outcome outcome = modelCommand(word, parameters);
    // Only notMine goes on to the common text. refused leads straight to "?;", which lets a model
    // withdraw a word that commonCommand() knows.
    const bool understood =
        outcome == Outcome::notMine ? commonCommand(word, parameters) : outcome == Outcome::done;
    if (!understood) {
        transmit_(unknownReply);
    }
}

bool KenwoodSimulator::commonCommand(std::string_view word, std::string_view parameters) {
    if (word == "FA") {
        return frequencyCommand(0, parameters);
    }
    if (word == "FB") {
        return frequencyCommand(1, parameters);
    }
    if (word == "FR") {
        return receiveVfoSelect(parameters);
    }
    if (word == "FT") {
        return vfoSelect(dial_.transmitVfo, parameters, word);
    }
    if (word == "FS") {
        return fineStepCommand(parameters);
    }
    if (word == "MD") {
        return modeCommand(parameters);
    }
    if (word == "IF") {
        return statusQuery(parameters);
    }
    if (word == "UP") {
        return stepCommand(parameters, +1);
    }
    if (word == "DN") {
        return stepCommand(parameters, -1);
    }
    if (word == "PS") {
        return powerCommand(parameters);
    }
    if (word == "ID") {
        return identityQuery(parameters);
    }
    if (word == "AI") {
        return autoInformationCommand(parameters);
    }
    if (word == "FL") {
        return filterCommand(parameters);
    }
    if (word == "TX" || word == "RX") {
        return transmitCommand(parameters, word == "TX");
    }
    return false;
}

bool KenwoodSimulator::frequencyCommand(int vfoIndex, std::string_view parameters) {
    if (parameters.empty()) {
        transmit_(frequencyReply(vfoIndex == 0 ? 'A' : 'B', vfo(vfoIndex).hz));
        return true;
    }
    // The full width is required: "FA00145900000" sets 145900000 Hz, while "FA145900000" is
    // refused and leaves the VFO as it was.
    if (parameters.size() != frequencyDigits || !allDigits(parameters)) {
        return false;
    }
    vfo(vfoIndex).hz = parseHz(parameters);
    return true;
}

// "FR" and "FT": "0" VFO A, "1" VFO B; a bare word asks which.
bool KenwoodSimulator::vfoSelect(int& selected, std::string_view parameters,
                                 std::string_view word) {
    if (parameters.empty()) {
        transmit_(std::string(word) + static_cast<char>('0' + selected) + terminator);
        return true;
    }
    if (parameters != "0" && parameters != "1") {
        return false;
    }
    selected = parameters[0] - '0';
    return true;
}

// Choosing the receive VFO makes it the transmit VFO too, as the radio's A/B key does; "FT" then
// splits.
bool KenwoodSimulator::receiveVfoSelect(std::string_view parameters) {
    if (!vfoSelect(dial_.receiveVfo, parameters, "FR")) {
        return false;
    }
    // A bare "FR" is only a question and must leave a split as it is.
    if (!parameters.empty()) {
        dial_.transmitVfo = dial_.receiveVfo;
    }
    return true;
}

// The two IF filters, three digits each; kept as set, they change nothing else here.
bool KenwoodSimulator::filterCommand(std::string_view parameters) {
    if (parameters.empty()) {
        transmit_("FL" + filters_ + terminator);
        return true;
    }
    // An accepted value has the length of the one it replaces, so filters_ stays at six digits.
    if (parameters.size() != filters_.size() || !allDigits(parameters)) {
        return false;
    }
    filters_ = parameters;
    return true;
}

bool KenwoodSimulator::transmitCommand(std::string_view parameters, bool transmitting) {
    if (!parameters.empty()) {
        return false;
    }
    // Goes through the virtual key(), so a model that keeps its own transmit flag sets that one
    // instead.
    key(transmitting);
    return true;
}

bool KenwoodSimulator::fineStepCommand(std::string_view parameters) {
    if (parameters.empty()) {
        transmit_(fineStep_ ? "FS1;" : "FS0;");
        return true;
    }
    if (parameters != "0" && parameters != "1") {
        return false;
    }
    fineStep_ = parameters == "1";
    return true;
}

// A radio that answers is switched on; switching it is accepted and changes nothing.
bool KenwoodSimulator::powerCommand(std::string_view parameters) {
    if (parameters.empty()) {
        transmit_("PS1;");
        return true;
    }
    return parameters == "0" || parameters == "1";
}

bool KenwoodSimulator::identityQuery(std::string_view parameters) {
    if (!parameters.empty()) {
        return false;
    }
    // identity() is virtual, so the base radio answers "ID009;" and a derived model its own
    // digits.
    transmit_("ID" + std::string(identity()) + terminator);
    return true;
}

bool KenwoodSimulator::autoInformationCommand(std::string_view parameters) {
    if (parameters.empty()) {
        transmit_(std::string("AI") + autoInformation_ + terminator);
        return true;
    }
    if (parameters.size() != 1 || parameters[0] < '0' || parameters[0] > '3') {
        return false;
    }
    autoInformation_ = parameters[0];
    return true;
}

// The mode belongs to the receive VFO, so a transmit VFO's mode is set by selecting it first.
bool KenwoodSimulator::modeCommand(std::string_view parameters) {
    if (parameters.empty()) {
        transmit_(std::string("MD") + receiving().mode + terminator);
        return true;
    }
    // The digits 1 to 9 without 8 are taken, and stored as the character itself, ready for the
    // replies.
    if (parameters.size() != 1 || parameters[0] < '1' || parameters[0] > '9' ||
        parameters[0] == '8') {
        return false;
    }
    receiving().mode = parameters[0];
    return true;
}

// The status record: frequency in characters 2-12, transmit flag at 28, mode at 29.
bool KenwoodSimulator::statusQuery(std::string_view parameters) {
    if (!parameters.empty()) {
        return false;
    }
    const Vfo& v = inUse();
    const bool split = dial_.receiveVfo != dial_.transmitVfo;
    char text[48];
    // Every field has a fixed width, as readers pick them by position: counted from 0, the receive
    // VFO is at 30, the split flag at 32 and the ";" at 37.
    std::snprintf(text, sizeof text, "IF%011u     +000000000%c%c%c0%c0000;",
                  static_cast<unsigned>(v.hz), dial_.transmitting ? '1' : '0', v.mode,
                  static_cast<char>('0' + dial_.receiveVfo), split ? '1' : '0');
    transmit_(text);
    return true;
}

bool KenwoodSimulator::stepCommand(std::string_view parameters, int direction) {
    if (!parameters.empty()) {
        return false;
    }
    // Uses the virtual turnDial(), so a model whose dial is locked accepts "UP" and "DN" but does
    // not move. In mode '4', "DN" turns by -100.
    turnDial(direction * static_cast<int32_t>(stepFor(receiving().mode)));
    return true;
}

} // namespace sim
