// The parser of quint's verify command: it prints where and why the file is wrong.
#pragma once

#include "config/ConfigParser.h"

class ConfigChecker : public ConfigParser {
public:
    void reportError(uint16_t code) override;
};
