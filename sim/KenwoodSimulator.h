// A radio that speaks the Kenwood computer-control text: every command and every reply is short
// ASCII text ended by ";". It answers queries, takes settings, and says "?;" to whatever it does
// not understand, as the radio does. Like the radios it tells its power ("PS", always on), its
// model ("ID") and its auto-information setting ("AI"), which control programs ask for first, its
// IF filters ("FL"), and it is keyed by "TX" and released by "RX". It
// knows nothing of how its bytes travel: it is given each byte it receives and hands every reply to
// `Transmit`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class KenwoodSimulator {
public:
    using Transmit = std::function<void(std::string_view reply)>;

    // The radio's mode digits: "1" lsb to "6" fsk, "7" cw reversed, "9" fsk reversed.
    static constexpr char modeLsb = '1';
    static constexpr char modeUsb = '2';
    static constexpr char modeFm = '4';

    // The longest command the radio collects; a longer one is dropped whole.
    static constexpr std::size_t commandCapacity = 24;

    struct Vfo {
        uint32_t hz = 0;
        char mode = modeUsb;
        bool operator==(const Vfo&) const = default;
    };
    // What the front panel shows.
    struct Dial {
        Vfo a;
        Vfo b;
        int receiveVfo = 0;  // 0 A, 1 B
        int transmitVfo = 0; // 0 A, 1 B
        bool transmitting = false;
        bool operator==(const Dial&) const = default;
    };

    explicit KenwoodSimulator(Transmit transmit);
    virtual ~KenwoodSimulator() = default;
    KenwoodSimulator(const KenwoodSimulator&) = delete;
    KenwoodSimulator& operator=(const KenwoodSimulator&) = delete;

    void receive(uint8_t byte);

    // The operator's hands: the main dial moves the receive VFO; the key selects transmit.
    virtual void turnDial(int32_t hz);
    virtual void key(bool transmitting);
    // A radio switched off or a cable pulled: nothing is taken in, nothing answers.
    void setSilent(bool silent);

    const Dial& dial() const { return dial_; }
    // The radio as the operator left it before the computer took over.
    void setDial(const Dial& dial) { dial_ = dial; }
    // Every command taken, without its ";", in order of arrival.
    const std::vector<std::string>& commands() const { return commands_; }
    void clearCommands() { commands_.clear(); }

    // Hz that one "UP" or "DN" moves in `mode`.
    static uint32_t stepFor(char mode);

protected:
    // What a particular model makes of a command before the common Kenwood text is tried.
    enum class Outcome { notMine, done, refused };
    virtual Outcome modelCommand(std::string_view word, std::string_view parameters);
    void reply(std::string_view text) { transmit_(text); }
    // The model's three digits in the "ID" reply; the base radio is a TS-850.
    virtual std::string_view identity() const { return "009"; }
    Dial& panel() { return dial_; }

private:
    void execute(std::string_view command);
    bool commonCommand(std::string_view word, std::string_view parameters);
    bool frequencyCommand(int vfoIndex, std::string_view parameters);
    bool vfoSelect(int& selected, std::string_view parameters, std::string_view word);
    bool receiveVfoSelect(std::string_view parameters);
    bool filterCommand(std::string_view parameters);
    bool transmitCommand(std::string_view parameters, bool transmitting);
    bool modeCommand(std::string_view parameters);
    bool statusQuery(std::string_view parameters);
    bool stepCommand(std::string_view parameters, int direction);
    bool fineStepCommand(std::string_view parameters);
    bool powerCommand(std::string_view parameters);
    bool identityQuery(std::string_view parameters);
    bool autoInformationCommand(std::string_view parameters);
    Vfo& vfo(int index) { return index == 0 ? dial_.a : dial_.b; }
    Vfo& receiving() { return vfo(dial_.receiveVfo); }
    const Vfo& inUse() const;

    Transmit transmit_;
    Dial dial_;
    bool fineStep_ = false;
    // Kept as set; the simulated radio sends nothing unasked whatever it says.
    char autoInformation_ = '0';
    std::string filters_ = "002002";
    bool silent_ = false;
    bool overlong_ = false;
    std::string pending_;
    std::vector<std::string> commands_;
};

} // namespace sim
