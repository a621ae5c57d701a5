// An interrupt-driven 8250-family UART port. Bytes to send and bytes received wait in two
// 256-byte rings inside the object, so that drivers queue commands and collect replies from the
// timer tick without waiting on the hardware. Up to four ports are open at once, each in a slot
// of `portSlots` whose service routine serves the port's interrupt.
//
// Every critical section disables interrupts and then enables them unconditionally: a halt that
// starts with interrupts off relies on the first serial operation of a radio destructor to turn
// them back on.
#pragma once

#include "pc/Registers.h"
#include "radio/IrqHook.h"

#include <cstdint>

class SerialPort {
public:
    static constexpr uint16_t ringSize = 256;
    static constexpr uint16_t noSlot = 4;

    SerialPort();
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // baseAddress 0 takes the BIOS's address, irq 0 the COM port's usual line; parity is the line
    // control pattern (0 none, 08h odd, 18h even); an even stopBits gives two stop bits. 1 when
    // open, 0 when the port cannot be had or another program holds its line (nothing is hooked
    // then).
    uint16_t open(uint16_t comNumber, uint32_t baud, uint16_t dataBits, uint16_t parity,
                  uint16_t stopBits, uint16_t irq, uint16_t baseAddress);
    void close();
    void putByte(uint8_t byte);
    void write(const void* bytes, uint16_t count);
    // The oldest byte received, 0 to 255, or -1 when none has arrived.
    int16_t getByte();
    // Empties both rings; the UART and `transmitting` are left alone.
    void flush();

    uint16_t isOpen() const { return opened; }
    uint16_t comNumber() const { return portNumber; }
    uint16_t baseAddress() const { return uartBase; }
    uint16_t slot() const { return ringSlot; }
    uint16_t transmitting() const { return sending; }
    const IrqHook& irqHook() const { return hook; }
    // Bytes waiting in the transmit ring and in the receive ring.
    uint16_t queuedToSend() const { return transmitRing.size(); }
    uint16_t waitingToRead() const { return receiveRing.size(); }
    // Bytes equal to `byte` waiting in the receive ring.
    uint16_t countReceived(uint8_t byte) const;
    // The received byte `index` places after the oldest, left waiting; -1 beyond the newest.
    int16_t peekReceived(uint16_t index) const;
    // The bytes waiting up to and with the first equal to `byte`; 0 when none is.
    uint16_t receivedThrough(uint8_t byte) const { return receiveRing.through(byte); }
    // The ticks from now in which a reply that needs `toCome` more bytes, counted in at most
    // `bytesPerTick` a tick, cannot be complete: those before its last byte, when it waits
    // whole; when it does not, those before `deadline` (0: none).
    uint32_t ticksBeforeReply(uint16_t toCome, uint32_t bytesPerTick, uint32_t deadline) const;
    // The far end as its handshake lines show it: present while any of CTS, DSR and DCD is on.
    // The counts (16-bit, wrapping) grow each time the line goes and each time it comes back.
    uint16_t linePresent() const { return lineUp; }
    uint16_t lineDrops() const { return dropCount; }
    uint16_t lineReturns() const { return returnCount; }

private:
    // Empty when read equals write; there is no full test, so 255 unread bytes is the most a
    // ring holds: storing a 256th makes it read as empty.
    struct Ring {
        uint8_t* start;
        uint8_t* end;
        uint8_t* read;
        uint8_t* write;

        explicit Ring(uint8_t* storage);
        void clear() { read = write = start; }
        bool empty() const { return read == write; }
        void put(uint8_t byte);
        uint8_t take();
        uint16_t size() const;
        uint16_t count(uint8_t byte) const;
        uint8_t at(uint16_t index) const;
        uint16_t through(uint8_t byte) const;
    };

    friend bool serviceUart(SerialPort& port, pc::Registers& regs);
    uint8_t in(uint16_t offset) const;
    void out(uint16_t offset, uint8_t value) const;
    void programUart(uint32_t baud, uint16_t dataBits, uint16_t parity, uint16_t stopBits);
    void noteModemStatus(uint8_t msr);

    uint16_t portNumber = 0;
    uint16_t opened = 0;
    uint16_t sending = 0;
    uint16_t uartBase = 0;
    IrqHook hook;
    Ring transmitRing;
    Ring receiveRing;
    uint8_t transmitBuffer[ringSize];
    uint8_t receiveBuffer[ringSize];
    uint16_t ringSlot = noSlot;
    uint16_t lineUp = 0;
    uint16_t dropCount = 0;
    uint16_t returnCount = 0;
};

// The interrupt service common to all slots: moves bytes between the UART and the rings for
// every pending cause, then ends the interrupt; an interrupt that is not the port's goes on to
// the handler that was there before, when that one shares the line. True when it took bytes into
// the receive ring.
bool serviceUart(SerialPort& port, pc::Registers& regs);
