#pragma once
#include <string>

// Console lines go to standard output. The first character of a line is its control and is not
// shown: "0" an empty line before it, "1" a new page, "+" back to the start of the current line,
// anything else a new line. The line shown last stays open until the next line or console_end();
// when the run ends (a return from main, exit() or fail()) the open line is ended. Lines end with
// LF.
void console_line(const std::string& line);

// Ends the open console line, if any, and flushes standard output.
void console_end();
