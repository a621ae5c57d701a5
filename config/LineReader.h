// Reads a DOS text file a line at a time and cuts the line into tokens. One DOS read request
// per byte and no buffer beyond the current line: the same reader runs in the resident tuner.
#pragma once

#include <cstdint>

class LineReader {
public:
    static constexpr uint16_t lineLength = 80;

    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    uint16_t open(const char* path); // 1, or 0 when it cannot be opened or a file is open
    void close();

    // The first token of the next line that has one and is no comment; null at the end.
    char* nextLine();
    // The next token of the current line; null when only separators remain.
    char* nextToken();

    // Whether text reads back as this one token: not empty, no separator, no comment.
    bool isOneToken(const char* text) const;

    uint16_t lineNumber() const { return lineCount; }
    const char* rawLine() const { return rawText; }
    bool atEnd() const { return endReached != 0; }

private:
    uint16_t readLine();
    char* takeToken(char* from);
    bool isSeparator(char c) const;

    char commentChar;
    const char* separators;
    uint16_t isOpen;
    uint16_t endReached;
    uint16_t handle;
    uint16_t lineCount;
    char line[lineLength + 1];
    char rawText[lineLength + 1];
    char* position;
};
