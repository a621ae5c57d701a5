#include "radio/SerialPort.h"

#include "pc/Cpu.h"
#include "pc/EventLog.h"
#include "pc/Interrupts.h"
#include "pc/Machine.h"
#include "pc/PortIo.h"
#include "radio/PortSlots.h"
#include "resident/Runtime.h"

#include <algorithm>
#include <cstdio>

namespace {

// Register offsets from the UART's base.
constexpr uint16_t dataRegister = 0;    // divisor low byte while DLAB is set
constexpr uint16_t interruptEnable = 1; // divisor high byte while DLAB is set
constexpr uint16_t interruptId = 2;     // FIFO control on writing
constexpr uint16_t lineControl = 3;
constexpr uint16_t modemControl = 4;
constexpr uint16_t lineStatus = 5;
constexpr uint16_t modemStatus = 6;
constexpr uint16_t scratch = 7;

constexpr uint8_t divisorLatchAccess = 0x80;
constexpr uint8_t allModemOutputs = 0x0F; // DTR, RTS, OUT1, and OUT2 which gates the IRQ
constexpr uint8_t portInterrupts = 0x0B;  // received data, transmitter empty, modem status
constexpr uint8_t receivedDataEnable = 0x01;
constexpr uint8_t keepUpperEnables = 0xF0;
constexpr uint8_t clearToSend = 0x10;
// A device unplugged or switched off drops all of these; a radio holding off drops CTS alone.
constexpr uint8_t presenceLines = 0x10 | 0x20 | 0x80; // CTS, DSR, DCD
constexpr uint8_t scratchPattern = 0xA5;

// Identifications read from IIR.
constexpr uint8_t modemStatusId = 0;
constexpr uint8_t nothingPending = 1;
constexpr uint8_t transmitterEmptyId = 2;
constexpr uint8_t receivedDataId = 4;
constexpr uint8_t lineStatusId = 6;

constexpr uint32_t clockBaud = 115200;
constexpr uint16_t lastIrq = 15;
constexpr uint16_t comCount = 4;

uint16_t biosComBase(uint16_t comNumber) {
    return pc::machine().bios().comBase(comNumber);
}

} // namespace

SerialPort::Ring::Ring(uint8_t* storage)
    : start(storage), end(storage + ringSize), read(storage), write(storage) {}

void SerialPort::Ring::put(uint8_t byte) {
    *write = byte;
    if (++write == end) {
        write = start;
    }
}

uint8_t SerialPort::Ring::take() {
    const uint8_t byte = *read;
    if (++read == end) {
        read = start;
    }
    return byte;
}

uint16_t SerialPort::Ring::size() const {
    return static_cast<uint16_t>((write - read + ringSize) % ringSize);
}

uint16_t SerialPort::Ring::count(uint8_t byte) const {
    uint16_t n = 0;
    for (const uint8_t* p = read; p != write; p = p + 1 == end ? start : p + 1) {
        n = static_cast<uint16_t>(n + (*p == byte ? 1 : 0));
    }
    return n;
}

uint8_t SerialPort::Ring::at(uint16_t index) const {
    return start[(read - start + index) % ringSize];
}

uint16_t SerialPort::Ring::through(uint8_t byte) const {
    uint16_t n = 0;
    for (const uint8_t* p = read; p != write; p = p + 1 == end ? start : p + 1) {
        ++n;
        if (*p == byte) {
            return n;
        }
    }
    return 0;
}

SerialPort::SerialPort() : transmitRing(&transmitBuffer[0]), receiveRing(&receiveBuffer[0]) {}

SerialPort::~SerialPort() {
    close();
}

uint8_t SerialPort::in(uint16_t offset) const {
    return pc::inPort(static_cast<uint16_t>(uartBase + offset));
}

void SerialPort::out(uint16_t offset, uint8_t value) const {
    pc::outPort(static_cast<uint16_t>(uartBase + offset), value);
}

uint16_t SerialPort::open(uint16_t comNumber, uint32_t baud, uint16_t dataBits, uint16_t parity,
                          uint16_t stopBits, uint16_t irq, uint16_t baseAddress) {
    if (opened) {
        return comNumber == portNumber ? 1 : 0;
    }
    portNumber = comNumber;
    if (comNumber >= 1 && comNumber <= comCount && baseAddress == 0) {
        baseAddress = biosComBase(comNumber);
    }
    if (baseAddress == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "COM%u has no device: QVCOM%u was not set at quint load",
                      static_cast<unsigned>(comNumber), static_cast<unsigned>(comNumber));
        pc::logEvent(line);
        return 0;
    }
    // A speed the UART's 16-bit divisor cannot give would divide by zero or program nonsense.
    if (baud == 0 || baud > clockBaud || clockBaud / baud > 0xFFFF) {
        return 0;
    }
    if (irq > lastIrq) {
        return 0;
    }
    if (irq == 0) {
        irq = comNumber % 2 == 1 ? 4 : 3;
    }
    ringSlot = noSlot;
    for (uint16_t i = 0; i < portSlotCount; ++i) {
        if (portSlots[i].port == nullptr) {
            ringSlot = i;
            break;
        }
    }
    if (ringSlot == noSlot) {
        return 0;
    }
    portSlots[ringSlot].port = this;
    transmitRing.clear();
    receiveRing.clear();

    pc::disableInterrupts();
    hook.install(irq, pc::Vector(portSlots[ringSlot].service));
    uartBase = baseAddress;
    programUart(baud, dataBits, parity, stopBits);
    IrqHook::endOfInterrupt(hook.irq);
    pc::enableInterrupts();
    opened = 1;
    // Raising the modem lines took the device up; a radio that never answers would not show
    // that another program has it.
    if (pc::machine().backend().lineHeldElsewhere(uartBase)) {
        close();
        return 0;
    }
    return 1;
}

void SerialPort::programUart(uint32_t baud, uint16_t dataBits, uint16_t parity, uint16_t stopBits) {
    in(dataRegister);
    out(scratch, scratchPattern);
    if (in(scratch) == scratchPattern) {
        out(interruptId, 0); // FIFOs off
    }
    const uint32_t divisor = clockBaud / baud;
    out(lineControl, divisorLatchAccess);
    out(dataRegister, static_cast<uint8_t>(divisor));
    out(interruptEnable, static_cast<uint8_t>(divisor >> 8));
    out(lineControl,
        static_cast<uint8_t>((((stopBits + 1) & 1) << 2) | ((dataBits - 1) & 3) | parity));
    out(modemControl, allModemOutputs);
    lineUp = (in(modemStatus)&presenceLines) ? 1 : 0;
    in(lineStatus);
    in(dataRegister);
    in(interruptId);
    // The transmitter is idle, so this raises one transmitter-empty interrupt at once; it finds
    // the ring empty and clears `transmitting`, so a port reopened mid-transmission starts clean.
    out(interruptEnable, in(interruptEnable) | portInterrupts);
}

void SerialPort::close() {
    if (!opened) {
        return;
    }
    out(modemControl, 0);
    out(interruptEnable, in(interruptEnable)&keepUpperEnables);
    pc::disableInterrupts();
    hook.restore();
    pc::enableInterrupts();
    portSlots[ringSlot].port = nullptr;
    ringSlot = noSlot;
    transmitRing.clear();
    receiveRing.clear();
    opened = 0;
}

void SerialPort::putByte(uint8_t byte) {
    pc::disableInterrupts();
    if (sending) {
        transmitRing.put(byte);
    } else {
        out(dataRegister, byte);
        sending = 1;
    }
    pc::enableInterrupts();
}

void SerialPort::write(const void* bytes, uint16_t count) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    for (uint16_t i = 0; i < count; ++i) {
        putByte(b[i]);
    }
}

uint16_t SerialPort::countReceived(uint8_t byte) const {
    pc::disableInterrupts();
    const uint16_t n = receiveRing.count(byte);
    pc::enableInterrupts();
    return n;
}

int16_t SerialPort::peekReceived(uint16_t index) const {
    pc::disableInterrupts();
    const int16_t byte = index < receiveRing.size() ? receiveRing.at(index) : -1;
    pc::enableInterrupts();
    return byte;
}

uint32_t SerialPort::ticksBeforeReply(uint16_t toCome, uint32_t bytesPerTick,
                                      uint32_t deadline) const {
    const uint32_t beforeDeadline = resident::ticksBefore(deadline);
    if (toCome == 0 || waitingToRead() < toCome) {
        // A reply awaited with none to come is complete with any byte.
        return toCome == 0 && waitingToRead() != 0 ? 0 : beforeDeadline;
    }
    return std::min<uint32_t>(beforeDeadline, (toCome - 1u) / std::max<uint32_t>(bytesPerTick, 1));
}

void SerialPort::noteModemStatus(uint8_t msr) {
    const uint16_t present = (msr & presenceLines) ? 1 : 0;
    if (present == lineUp) {
        return;
    }
    lineUp = present;
    ++(present ? returnCount : dropCount);
}

int16_t SerialPort::getByte() {
    pc::disableInterrupts();
    const int16_t result = receiveRing.empty() ? -1 : receiveRing.take();
    pc::enableInterrupts();
    return result;
}

void SerialPort::flush() {
    pc::disableInterrupts();
    transmitRing.clear();
    receiveRing.clear();
    pc::enableInterrupts();
}

bool serviceUart(SerialPort& port, pc::Registers& regs) {
    uint8_t id = port.in(interruptId);
    if (id == nothingPending && port.hook.wasEnabled) {
        // Not ours: the handler that shares the line finishes it, end-of-interrupt included.
        dos::chainTo(port.hook.previousHandler, regs);
        return false;
    }
    bool received = false;
    while (id != nothingPending) {
        switch (id) {
        case modemStatusId: {
            // Receive only while the radio holds CTS.
            const uint8_t msr = port.in(modemStatus);
            port.noteModemStatus(msr);
            const uint8_t ier = port.in(interruptEnable);
            port.out(interruptEnable,
                     msr & clearToSend ? ier | receivedDataEnable : ier & ~receivedDataEnable);
            break;
        }
        case transmitterEmptyId:
            if (port.transmitRing.empty()) {
                port.sending = 0;
            } else {
                port.out(dataRegister, port.transmitRing.take());
            }
            break;
        case receivedDataId:
            port.receiveRing.put(port.in(dataRegister));
            received = true;
            break;
        case lineStatusId:
            // Reading LSR clears the cause; left standing it would be reported for ever.
            port.in(lineStatus);
            break;
        default:
            id = nothingPending; // not an 8250's identification: stop here
            continue;
        }
        id = port.in(interruptId);
    }
    IrqHook::endOfInterrupt(port.hook.irq);
    return received;
}
