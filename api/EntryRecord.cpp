/*
 * Copies as many bytes from behind an interrupt's vector as the signature has characters and
 * compares them, so a longer text that merely begins with the signature matches too.
 */
#include "api/EntryRecord.h"

#include "pc/Dos.h"
#include "pc/Interrupts.h"

#include <cstring>
#include <span>

namespace api {

uint16_t hasSignature(uint8_t interruptNumber, uint16_t offset, const char* signature) {
    std::array<uint8_t, 32> bytes{};
    const std::size_t length = std::strlen(signature);
    // The buffer holds 32 characters; a longer signature counts as absent before anything is read.
    if (length > bytes.size()) {
        return 0;
    }
    const std::span<uint8_t> found(bytes.data(), length);
    dos::readVectorTarget(dos::getVector(interruptNumber), offset, found);
    return std::memcmp(found.data(), signature, length) == 0 ? 1 : 0;
}

bool hasApiSignature(uint8_t interruptNumber) {
    return hasSignature(interruptNumber, signatureOffset, apiSignature) != 0;
}

bool hasOrbitSignature(uint8_t interruptNumber) {
    return hasSignature(interruptNumber, signatureOffset, orbitSignature) != 0;
}

} // namespace api
