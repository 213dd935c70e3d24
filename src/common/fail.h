#pragma once
#include <string>

// Ends the run: ends the open console line, flushes standard output, writes one message on
// standard error (bytes that are not printable written as \xNN) and exits with status 1.
[[noreturn]] void fail(const std::string& message);

// Ends the run for an input fault, naming the file and line: "<file>, line <n>: <message>".
[[noreturn]] void fail_at(const std::string& file, int line, const std::string& message);

// Makes division by zero, invalid operations and overflow end the run through fail().
// Underflow and inexact results stay silent.
void trap_arithmetic_faults();
