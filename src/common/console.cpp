#include "common/console.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool line_open = false;

// However the run ends (a return from main, exit(0) on the input reader's stop, or fail()),
// the open line is ended before standard output is closed.
void end_at_exit() { console_end(); }

}  // namespace

void console_line(const std::string& line) {
  static const bool registered = std::atexit(end_at_exit) == 0;
  (void)registered;
  const char control = line.empty() ? ' ' : line[0];
  switch (control) {
    case '+':
      // Overprint: back to the start of the open line; with none open the new line starts there.
      if (line_open) std::fputc('\r', stdout);
      break;
    case '0':
      std::fputs(line_open ? "\n\n" : "\n", stdout);
      break;
    case '1':
      if (line_open) std::fputc('\n', stdout);
      std::fputc('\f', stdout);
      break;
    default:
      if (line_open) std::fputc('\n', stdout);
      break;
  }
  if (line.size() > 1) std::fwrite(line.data() + 1, 1, line.size() - 1, stdout);
  line_open = true;
}

void console_end() {
  if (line_open) std::fputc('\n', stdout);
  line_open = false;
  std::fflush(stdout);
}
