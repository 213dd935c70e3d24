#pragma once
#include <cfenv>
#include <string>
#include <utility>

// The error that ends the run. fail() throws it; main catches it and ends the run through
// end_run(), so that every run-ending error leaves by one path. Tests and fuzz targets catch it to
// check the message in the same process. It is deliberately not a std::exception, so that no
// handler for ordinary exceptions takes it by mistake.
class RunEnded {
 public:
  explicit RunEnded(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Ends the run with one message on standard error (see end_run()); bytes of the message that are
// not printable are written as \xNN.
[[noreturn]] void fail(const std::string& message);

// Ends the run for an input fault, naming the file and line: "<file>, line <n>: <message>".
[[noreturn]] void fail_at(const std::string& file, int line, const std::string& message);

// Warns of a fault in an input that the run reads on through: ends the open console line, so that
// the warning follows what the console has shown (which keeps its bytes unless the next console
// line overprints), and writes one line on standard error, "Warning: <file>, line <n>: <message>",
// escaped as fail() escapes it.
void warn_at(const std::string& file, int line, const std::string& message);

// Hands the lines of warn_at() ("Warning: ...", without the line end) to the sink instead of
// standard error; nullptr gives them back to standard error. The fuzz targets check them there
// and keep them out of the fuzzer's log.
void set_warning_sink(void (*sink)(const std::string& line));

// What main does with the run-ending error: ends the open console line, flushes standard output,
// writes "Error: <message>" on standard error and gives the exit status, 1.
int end_run(const RunEnded& ended);

// Makes division by zero, invalid operations and overflow end the run at once: the open console
// line is ended, one message written on standard error, and the process exits with status 1.
// Underflow and inexact results stay silent.
void trap_arithmetic_faults();

// Names the stage of the run that runs from now on, and what in the inputs can make it fault, in
// the message of an arithmetic fault: "Error: arithmetic fault (...) in <stage>". An empty stage
// names none.
void set_arithmetic_fault_stage(const std::string& stage);

// While it lives, division by zero, invalid operations and overflow on the calling thread give
// infinities and NaNs instead of ending the run, so that a stage can find the first value that
// left the range and end the run with a message that names its cause. The floating-point
// environment from before, the trap included, returns when it goes, also when the run ends.
class ArithmeticFaultHold {
 public:
  ArithmeticFaultHold();
  ~ArithmeticFaultHold();
  ArithmeticFaultHold(const ArithmeticFaultHold&) = delete;
  ArithmeticFaultHold& operator=(const ArithmeticFaultHold&) = delete;

 private:
  std::fenv_t saved_;
};
