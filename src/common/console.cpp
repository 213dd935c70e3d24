#include "common/console.h"

#include <cstdio>

namespace {
bool line_open = false;
}

void console_line(const std::string& line) {
  char control = line.empty() ? ' ' : line[0];
  switch (control) {
    case '+':
      std::fputc('\r', stdout);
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
