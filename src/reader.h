// Reading the dialogue's input, one byte stream shared by every read.
//
// White space is exactly the bytes 9 to 13 and 32. Once the stream has ended
// (or failed), it stays ended: a console would hand out more bytes after
// Ctrl-D, but the program must not wait again after the user has closed input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stream.h"

struct Input {
    InputStream stream;
    bool ended = false;
    // Bytes read from the stream that no read of the dialogue has consumed yet.
    std::size_t next = 0;
    std::size_t filled = 0;
    char buffer[input_read_size];
};

// Reads a count: white space, an optional sign, more white space, decimal
// digits. The value is taken modulo 2^32 as a signed number. The byte after
// the digits stays unread. A line that does not hold a number where one is
// due is dropped through its line feed and the count is read from the next
// line. Returns false, leaving `count` alone, if input ends before a digit.
bool read_count(Input& in, std::int32_t& count);

// Reads the first byte that is not white space, and only that byte. Returns
// false, leaving `answer` alone, if input ends first.
bool read_answer(Input& in, unsigned char& answer);

// Waits for the next byte, whatever it is, and consumes it; returns at once
// once input has ended. The farewell's skip and final wait are both this.
void consume_one_byte(Input& in);

// Once, when the program is done reading: the bytes read ahead but not
// consumed go back to the stream where it can take them back (a file), so
// that whoever reads the same open file next starts with them.
void give_back_unread(Input& in);
