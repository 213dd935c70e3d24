#include "common/fail.h"

#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "common/printable.h"

// A name or token taken from an input may hold any byte; the message stays one line.
void fail(const std::string& message) { throw RunEnded(printable(message)); }

namespace {

std::string at_line(const std::string& file, int line, const std::string& message) {
  return file + ", line " + std::to_string(line) + ": " + message;
}

void (*warning_sink)(const std::string& line) = nullptr;

}  // namespace

void fail_at(const std::string& file, int line, const std::string& message) {
  fail(at_line(file, line, message));
}

void set_warning_sink(void (*sink)(const std::string& line)) { warning_sink = sink; }

void warn_at(const std::string& file, int line, const std::string& message) {
  console_end();
  const std::string text = "Warning: " + printable(at_line(file, line, message));
  if (warning_sink != nullptr) {
    warning_sink(text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

int end_run(const RunEnded& ended) {
  console_end();
  std::fflush(stdout);
  std::fprintf(stderr, "Error: %s\n", ended.message().c_str());
  std::fflush(stderr);
  return 1;
}

namespace {

// The stage named in the message of an arithmetic fault, with its line end: filled before the
// stage runs, only read by the handler.
char fault_stage[512] = "\n";
std::size_t fault_stage_length = 1;

// Set by the first thread whose trap fires, so that the run ends with one message even when
// threads of a parallel loop fault at once.
std::atomic_flag fault_reported = ATOMIC_FLAG_INIT;

// The trap comes from the faulting instruction of this thread itself, never from outside, so the
// handler may end the console line as end_run() does before it writes and leaves. A later thread
// waits for the first one's exit.
void on_arithmetic_fault(int) {
  if (fault_reported.test_and_set()) {
    for (;;) pause();
  }
  console_end();
  static const char text[] =
      "Error: arithmetic fault (division by zero, invalid operation or overflow)";
  ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  ignored = write(STDERR_FILENO, fault_stage, fault_stage_length);
  (void)ignored;
  _exit(1);
}

}  // namespace

void set_arithmetic_fault_stage(const std::string& stage) {
  std::string text = stage.empty() ? std::string() : " in " + printable(stage);
  text = text.substr(0, sizeof fault_stage - 1) + "\n";
  std::memcpy(fault_stage, text.data(), text.size());
  fault_stage_length = text.size();
}

void trap_arithmetic_faults() {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  std::signal(SIGFPE, on_arithmetic_fault);
}

ArithmeticFaultHold::ArithmeticFaultHold() { std::feholdexcept(&saved_); }

// The flags raised while held are dropped with it: a stage that holds the trap checks its own
// values.
ArithmeticFaultHold::~ArithmeticFaultHold() { std::fesetenv(&saved_); }
