/*
 * Ties a radio to its converter offsets and destroys it with them.
 */
#include "radio/RadioBinding.h"

RadioBinding::RadioBinding(Radio* radio, const RadioConfig& config)
    : radio(radio), receiveOffset(config.rxConverterHz), transmitOffset(config.txConverterHz) {}

RadioBinding::~RadioBinding() {
    delete radio;
}
