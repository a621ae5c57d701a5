// Base of every class whose objects a selection makes: their creation and deletion go through the
// resident heap. Creation is non-throwing, so a full arena gives a null pointer and no constructor
// runs.
#pragma once

#include <cstddef>

class ResidentObject {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};
