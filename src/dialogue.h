// The whole conversation with the user: ask for a count, write its tables,
// ask whether another count is wanted and go on while the upper-cased answer
// is "J"; then say goodbye, consume one more byte and wait for the next.
//
// The end of input ends the conversation as any answer but "J" would, so a
// script whose input runs out never makes the program loop. Everything written
// is flushed before each read, so every text is out before the program waits.
#pragma once

#include <string_view>

#include "output.h"
#include "reader.h"

inline constexpr std::string_view count_prompt =
    "\nGeben Sie die Anzahl der Werte ein, die berechnet werden sollen.\t";
inline constexpr std::string_view repeat_question =
    "\n\nWollen Sie eine weitere Anzahl eingeben? (J)a oder (N)ein?";
inline constexpr std::string_view farewell = "Und tschuess ...";

void run_dialogue(Input& in, Output& out);
