// The PC's keyboard from a Linux input device (QVKBD names it, /dev/input/by-id/...-event-kbd
// say): its key events become set-1 scan codes at the keyboard controller, and Caps Lock is the
// device's LED. The device is only read, never grabbed: the desktop keeps its keyboard.
// When the device goes away (unplugged) that is said once in the event log and it is looked for
// again once a second; when it is back, keys flow again.
#pragma once

#include "pc/EventQueue.h"
#include "pc/KeyboardController.h"

#include <cstdint>
#include <span>
#include <string>

struct input_event;

namespace pc::host {

class HostBackend;

class EvdevKeyboard {
public:
    static constexpr Time reopenInterval = pitHz;

    EvdevKeyboard(HostBackend& backend, EventQueue& events, KeyboardController& keyboard,
                  std::string path);
    ~EvdevKeyboard();
    EvdevKeyboard(const EvdevKeyboard&) = delete;
    EvdevKeyboard& operator=(const EvdevKeyboard&) = delete;

    // Reads a descriptor already open on the device (a test's recorded stream).
    void attach(int fd);
    // Bytes of input events as the device delivers them; a record may be split between calls.
    void take(std::span<const uint8_t> bytes);
    bool isOpen() const { return fd_ >= 0; }

    // The scan codes of one key event (press, repeat or release), at most two; 0 for a key the
    // PC keyboard does not have.
    static int scanCodes(uint16_t keyCode, int32_t value, uint8_t codes[2]);

private:
    bool openDevice(std::string& why);
    void lose(const char* why);
    void lookAgainLater();
    void onReady(short);
    void takeEvent(const input_event& event);
    void readLeds();

    HostBackend& backend_;
    EventQueue& events_;
    KeyboardController& keyboard_;
    std::string path_;
    int fd_ = -1;
    std::string partial_;
    EventQueue::Id reopen_ = 0;
    bool lostSaid_ = false;
};

} // namespace pc::host
