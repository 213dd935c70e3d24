#include "common/format.h"

#include "common/fail.h"

std::string format_line(const std::string& format, const std::vector<FormatItem>&) {
  fail("format engine not built: " + format);
}

std::string free_form_line(const std::vector<FormatItem>&) { fail("free-form lines not built"); }
