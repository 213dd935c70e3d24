#pragma once
#include <string>
#include <vector>

// One value of a formatted or free-form write: an integer, a single-precision real or a text.
struct FormatItem {
  enum class Kind { integer, real, text };
  FormatItem(int value) : kind(Kind::integer), integer(value) {}
  FormatItem(float value) : kind(Kind::real), real(value) {}
  FormatItem(const std::string& value) : kind(Kind::text), text(value) {}
  FormatItem(const char* value) : kind(Kind::text), text(value) {}

  Kind kind;
  int integer = 0;
  float real = 0.0f;
  std::string text;
};

// One line written under a format string such as "(I5,2I3,300G18.8)": I, F, G, A and Aw, nX,
// quoted text, repeat counts and nested groups (codes in either case). When the items run out,
// quoted text and X codes are written up to the next value code; X blanks only when something
// follows them. Reals are rounded exactly (nearest, an exact half away from zero) to at most 7
// significant digits. A malformed format, an item of the wrong kind for its code, a real that is
// not finite or more items than value codes ends the run. Each format is parsed once per thread
// and kept; lines may be formatted on several threads at once.
std::string format_line(const std::string& format, const std::vector<FormatItem>& items);

// One free-form line: a leading blank, texts as stored, integers right-aligned in 11 columns (12
// when the item before is also a number). The system writes no reals here; one is written as
// G15.7, after a blank when the item before is a number.
std::string free_form_line(const std::vector<FormatItem>& items);
