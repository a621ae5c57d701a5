/*
 * Turns a Linux input device's event stream into scan codes for the keyboard controller, and keeps
 * trying to get the device back when it is lost. A successful open leads to `attach`, which has
 * the backend call `onReady`; from there bytes pass through `take`, which cuts them into events,
 * to `takeEvent`. A failed read goes to `lose`, which closes the descriptor and sets a timed event
 * that tries `openDevice` again until it succeeds.
 */
#include "pc/host/EvdevKeyboard.h"

#include "pc/EventLog.h"
#include "pc/host/CharacterDevice.h"
#include "pc/host/HostBackend.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pc::host {

namespace {

// Input key codes 1 (Esc) to 88 (F12) are the set-1 scan codes themselves; the keys of the
// cursor block and the right-hand modifiers come after the E0h prefix.
constexpr uint16_t lastPlainKey = 88;
struct ExtendedKey {
    uint16_t keyCode;
    uint8_t scanCode;
};
// The second byte of each key's code: KEY_UP is sent as the prefix, then 0x48.
constexpr ExtendedKey extendedKeys[] = {
    {KEY_KPENTER, 0x1C}, {KEY_RIGHTCTRL, 0x1D}, {KEY_KPSLASH, 0x35}, {KEY_RIGHTALT, 0x38},
    {KEY_HOME, 0x47},    {KEY_UP, 0x48},        {KEY_PAGEUP, 0x49},  {KEY_LEFT, 0x4B},
    {KEY_RIGHT, 0x4D},   {KEY_END, 0x4F},       {KEY_DOWN, 0x50},    {KEY_PAGEDOWN, 0x51},
    {KEY_INSERT, 0x52},  {KEY_DELETE, 0x53},
};
// Any other value, a press or a repeat, gives the plain code without the release bit.
constexpr int32_t keyReleased = 0;

void say(const std::string& line) {
    logEvent(line.c_str());
}

} // namespace

EvdevKeyboard::EvdevKeyboard(HostBackend& backend, EventQueue& events, KeyboardController& keyboard,
                             std::string path)
    : backend_(backend), events_(events), keyboard_(keyboard), path_(std::move(path)) {
    if (path_.empty()) {
        return;
    }
    if (std::string why; !openDevice(why)) {
        lose(why.c_str());
    }
}

EvdevKeyboard::~EvdevKeyboard() {
    // The event's callback holds `this` and must not outlive it.
    events_.cancel(reopen_);
    if (fd_ >= 0) {
        backend_.unwatch(fd_);
        ::close(fd_);
    }
}

int EvdevKeyboard::scanCodes(uint16_t keyCode, int32_t value, uint8_t codes[2]) {
    const uint8_t release = value == keyReleased ? KeyboardController::releaseBit : 0;
    // Caps Lock is the device's LED, which the desktop keeps; its key would toggle it twice.
    if (keyCode == KEY_CAPSLOCK) {
        return 0;
    }
    if (keyCode >= 1 && keyCode <= lastPlainKey) {
        // Esc, key code 1, gives 0x01 when pressed and 1 with the release bit set when let go.
        codes[0] = static_cast<uint8_t>(keyCode | release);
        return 1;
    }
    for (const ExtendedKey& k : extendedKeys) {
        if (k.keyCode == keyCode) {
            codes[0] = KeyboardController::extendedPrefix;
            // The release bit goes on the second byte only; the prefix is the same for press and
            // release.
            codes[1] = static_cast<uint8_t>(k.scanCode | release);
            return 2;
        }
    }
    return 0;
}

bool EvdevKeyboard::openDevice(std::string& why) {
    const int fd = openCharacterDevice(path_, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    int version = 0;
    // Only an input device answers this request, so another character device is turned away here;
    // the version itself is not used.
    if (::ioctl(fd, EVIOCGVERSION, &version) != 0) {
        ::close(fd);
        why = "not an input device";
        return false;
    }
    attach(fd);
    if (lostSaid_) {
        say("Keyboard " + path_ + " is back");
        lostSaid_ = false;
    }
    return true;
}

void EvdevKeyboard::attach(int fd) {
    fd_ = fd;
    // Half a record left from an earlier descriptor would shift every event of the new stream.
    partial_.clear();
    // Caps Lock may have changed while nothing was being read, and no event will tell of it.
    readLeds();
    backend_.watch(fd_, POLLIN, [this](short revents) { onReady(revents); });
}

void EvdevKeyboard::readLeds() {
    uint8_t leds[(LED_MAX + 7) / 8] = {};
    // Not an input device (a recorded stream): Caps Lock waits for its first LED event.
    if (::ioctl(fd_, EVIOCGLED(sizeof leds), leds) >= 0) {
        // LED_CAPSL is 1, so this tests bit 1 of the first byte.
        keyboard_.setCapsLock(leds[LED_CAPSL / 8] & (1u << (LED_CAPSL % 8)));
    }
}

void EvdevKeyboard::lose(const char* why) {
    // A failed open in the constructor comes here too, with no descriptor to close.
    if (fd_ >= 0) {
        backend_.unwatch(fd_);
        ::close(fd_);
        fd_ = -1;
    }
    if (!lostSaid_) {
        say("Keyboard " + path_ + ": " + why + "; tuning keys wait for it");
        lostSaid_ = true;
    }
    lookAgainLater();
}

void EvdevKeyboard::lookAgainLater() {
    // At most one look is pending, and an object without a path has nothing to look for.
    if (reopen_ != 0 || path_.empty()) {
        return;
    }
    reopen_ = events_.at(events_.now() + reopenInterval, [this] {
        // Cleared first: otherwise `lookAgainLater` below would take this look as still pending,
        // and the search would end.
        reopen_ = 0;
        if (std::string why; !openDevice(why)) {
            lookAgainLater();
        }
    });
}

void EvdevKeyboard::onReady(short) {
    uint8_t buffer[64 * sizeof(input_event)];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        take({buffer, static_cast<std::size_t>(n)});
        return;
    }
    // Nothing to read yet, or a signal came first: the device is still there and stays watched.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // An unplugged device reads ENODEV; a closed stream reads its end.
    lose(n == 0 ? "gone" : std::strerror(errno));
}

void EvdevKeyboard::take(std::span<const uint8_t> bytes) {
    partial_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t used = 0;
    // With 24-byte records, 60 bytes give two events, and the last 12 wait in `partial_` for the
    // next call.
    for (; partial_.size() - used >= sizeof(input_event); used += sizeof(input_event)) {
        input_event event{};
        // Copied out because a record in the string need not be aligned for its type.
        std::memcpy(&event, partial_.data() + used, sizeof event);
        takeEvent(event);
    }
    partial_.erase(0, used);
}

void EvdevKeyboard::takeEvent(const input_event& event) {
    if (event.type == EV_LED && event.code == LED_CAPSL) {
        keyboard_.setCapsLock(event.value != 0);
    } else if (event.type == EV_KEY) {
        uint8_t codes[2];
        // A count of 0, for Caps Lock or a key without a scan code, sends nothing.
        const int count = scanCodes(event.code, event.value, codes);
        for (int i = 0; i < count; ++i) {
            keyboard_.receive(codes[i]);
        }
    }
}

} // namespace pc::host
