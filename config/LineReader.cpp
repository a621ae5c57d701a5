/*
 * Reads one line at a time into a fixed buffer and cuts tokens out of it in place. nextLine loads
 * a line and returns its first token, and nextToken continues from the saved position. Tokens
 * point into that buffer, so they last only until the next line is read.
 */
#include "config/LineReader.h"

#include <cstring>

#include "pc/Dos.h"

LineReader::LineReader()
    : commentChar(';'), separators("\n \t\r\v"), isOpen(0), endReached(0), handle(0),
      lineCount(0), line{}, rawText{}, position(line) {}

LineReader::~LineReader() {
    close();
}

uint16_t LineReader::open(const char* path) {
    if (isOpen) {
        return 0;
    }
    lineCount = 0;
    endReached = 0;
    dos::Result opened = dos::open(path, dos::readOnly);
    if (!opened.ok) {
        return 0;
    }
    handle = opened.value;
    isOpen = 1;
    return 1;
}

void LineReader::close() {
    if (isOpen) {
        isOpen = 0;
        dos::close(handle);
    }
}

uint16_t LineReader::readLine() {
    uint16_t count = 0;
    for (;;) {
        char byte;
        // A closed reader behaves like one at the end of its file.
        dos::Result got = isOpen ? dos::read(handle, &byte, 1) : dos::Result{false, 0};
        if (!got.ok || got.value == 0) {
            endReached = 1;
            break;
        }
        if (byte == '\n' || byte == '\0') {
            break;
        }
        // Characters past the 80th are read but dropped, so the next call still starts on a new
        // line.
        if (count < lineLength) {
            line[count++] = byte;
        }
    }
    line[count] = '\0';
    return count;
}

bool LineReader::isSeparator(char c) const {
    // strchr also finds the terminating zero, which must not count as a separator.
    return c != '\0' && std::strchr(separators, c) != nullptr;
}

bool LineReader::isOneToken(const char* text) const {
    if (*text == '\0' || *text == commentChar) {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (isSeparator(*text)) {
            return false;
        }
    }
    return true;
}

char* LineReader::takeToken(char* from) {
    while (isSeparator(*from)) {
        ++from;
    }
    if (*from == '\0') {
        position = from;
        return nullptr;
    }
    char* end = from;
    while (*end != '\0' && !isSeparator(*end)) {
        ++end;
    }
    position = end;
    // At the end of the line position stays on the terminator, so the next call returns null
    // instead of running past it.
    if (*end != '\0') {
        *end = '\0';
        position = end + 1;
    }
    return from;
}

char* LineReader::nextLine() {
    for (;;) {
        // Blank and comment lines count too, which keeps the number in step with the file.
        ++lineCount;
        uint16_t count = readLine();
        position = line; // no token of an earlier line survives it
        // A last line without a newline sets the end flag but has characters, so it is still
        // delivered.
        if (count == 0 && atEnd()) {
            return nullptr;
        }
        // Copied before takeToken writes terminators into the line.
        std::memcpy(rawText, line, sizeof line);
        char* token = takeToken(line);
        if (token && *token != commentChar) {
            return token;
        }
    }
}

char* LineReader::nextToken() {
    return takeToken(position);
}
