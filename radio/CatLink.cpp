#include "radio/CatLink.h"

#include "pc/Cpu.h"
#include "resident/Runtime.h"

CatLink::CatLink(uint8_t* replyBuffer, uint16_t capacity)
    : reply_(replyBuffer), capacity_(capacity) {}

uint16_t CatLink::openFor(const RadioConfig& config) {
    const uint32_t baud = config.baud != 0 ? config.baud : yaesu::defaultBaud;
    return open(config.port, baud, yaesu::dataBits, yaesu::noParity, yaesu::stopBits, config.irq,
                config.ioBase);
}

void CatLink::setFrequency(int32_t tenHz, yaesu::ByteOrder order) {
    yaesu::putFrequency(command_, tenHz, order);
}

void CatLink::send(uint8_t opcode) {
    command_[yaesu::parameterCount] = opcode;
    write(command_, yaesu::frameLength);
    deadline_ = resident::tickCount + yaesu::replyTicks;
}

void CatLink::ask(uint8_t opcode, uint16_t length) {
    if (waitingToRead() != 0) {
        stray_ = 1;
    }
    reset();
    send(opcode);
    expect(length);
}

void CatLink::expect(uint16_t length) {
    length_ = length <= capacity_ ? length : capacity_;
    count = 0;
}

CatLink::Take CatLink::takeByte() {
    // A whole reply waiting behind the one being collected: the collected one is older.
    while (length_ != 0 && count + waitingToRead() >= 2 * length_) {
        stray_ = 1;
        for (; count < length_; ++count) {
            getByte();
        }
        count = 0;
    }
    const int16_t byte = getByte();
    if (byte < 0) {
        return timedOut() ? Take::timedOut : Take::nothing;
    }
    if (count < capacity_) {
        reply_[count++] = static_cast<uint8_t>(byte);
    }
    if (count < length_) {
        return Take::partial;
    }
    count = 0;
    if (waitingToRead() != 0) {
        stray_ = 1;
    }
    return Take::complete;
}

uint16_t CatLink::strayBytesSeen() {
    const uint16_t seen = stray_;
    stray_ = 0;
    return seen;
}

CatLink::Take CatLink::takeWaiting() {
    Take taken = takeByte();
    for (uint16_t n = 1; n < resident::bytesPerPoll && taken == Take::partial; ++n) {
        const Take next = takeByte();
        if (next == Take::nothing || next == Take::timedOut) {
            break; // a byte came in this poll: no time-out yet
        }
        taken = next;
    }
    return taken;
}

uint16_t CatLink::timedOut() const {
    return deadline_ != 0 && resident::tickCount >= deadline_ ? 1 : 0;
}

void CatLink::reset() {
    drain();
    count = 0;
}

uint16_t CatLink::awaitReply(uint16_t length) {
    expect(length);
    for (;;) {
        if (resident::tickCount >= deadline_) {
            return 0;
        }
        const int16_t byte = getByte();
        if (byte < 0) {
            pc::idle();
        } else if (++count >= length_) {
            count = 0;
            return 1;
        }
    }
}

void CatLink::awaitTimeout() {
    while (resident::tickCount < deadline_) {
        pc::idle();
    }
}

void CatLink::drain() {
    while (getByte() >= 0) {
    }
}
