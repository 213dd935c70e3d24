#include "common/freeform.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// An optional sign and digits only, within the range of int.
bool parse_integer(const char* begin, const char* end, int& value) {
  const char* p = begin;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  long long magnitude = 0;
  for (; p < end; ++p) {
    if (!is_digit(*p)) return false;
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > 2147483648LL) return false;
  }
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return true;
}

// Powers of ten that a float holds exactly (5^10 < 2^24).
constexpr float exact_powers_of_10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                        1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The common short decimals without a conversion routine: when the digits form an integer M of at
// most 2^24 and the value is M / 10^k or M * 10^k with 10^k exact in a float, the one
// single-precision division or exact product is the correctly rounded value, the float that
// strtof gives. False (value untouched) for any other text.
bool exact_quotient(const char* integer_digits, const char* integer_end,
                    const char* fraction_digits, const char* fraction_end, long exponent,
                    bool negative, float& value) {
  constexpr long long limit = 1LL << 24;
  long long digits = 0;
  for (const char* d = integer_digits; d < integer_end; ++d) {
    digits = digits * 10 + (*d - '0');
    if (digits > limit) return false;
  }
  for (const char* d = fraction_digits; d < fraction_end; ++d) {
    digits = digits * 10 + (*d - '0');
    if (digits > limit) return false;
  }
  const long scale = static_cast<long>(fraction_end - fraction_digits) - exponent;
  float magnitude;
  if (scale >= 0) {
    if (scale > 10) return false;
    magnitude = static_cast<float>(digits) / exact_powers_of_10[scale];
  } else {
    if (scale < -10) return false;
    const long long product = digits * static_cast<long long>(exact_powers_of_10[-scale]);
    if (product > limit) return false;
    magnitude = static_cast<float>(product);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// A real in the forms 1, 1., .5, 2.5E3, 2.5D3 or 1.5-3 (exponent letters in either case),
// converted straight from its decimal text to the nearest float. The text must be followed by a
// separator or a NUL, as in a line. A value beyond the float range is not a real; one below it
// becomes 0 or a subnormal, as underflow is no error.
bool parse_real(const char* begin, const char* end, float& value) {
  const char* p = begin;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* const integer_digits = p;
  while (p < end && is_digit(*p)) ++p;
  const char* const integer_end = p;
  const char* fraction_digits = p;
  const char* fraction_end = p;
  if (p < end && *p == '.') {
    fraction_digits = ++p;
    while (p < end && is_digit(*p)) ++p;
    fraction_end = p;
  }
  if (integer_end == integer_digits && fraction_end == fraction_digits) return false;

  long exponent = 0;  // saturated: beyond the float range only its order of magnitude matters
  bool standard_form = true;  // as strtof reads it: no D and no exponent without a letter
  if (p < end) {
    if (*p == 'E' || *p == 'e') {
      ++p;
    } else if (*p == 'D' || *p == 'd') {
      standard_form = false;
      ++p;
    } else if (*p == '+' || *p == '-') {
      standard_form = false;
    } else {
      return false;
    }
    const bool negative_exponent = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return false;
    for (; p < end; ++p) {
      if (!is_digit(*p)) return false;
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }

  // Decimal order of magnitude: 10^order <= |value| < 10^(order+1).
  const char* lead = integer_digits;
  while (lead < integer_end && *lead == '0') ++lead;
  long order;
  if (lead < integer_end) {
    order = static_cast<long>(integer_end - lead) - 1;
  } else {
    lead = fraction_digits;
    while (lead < fraction_end && *lead == '0') ++lead;
    if (lead == fraction_end) {
      value = negative ? -0.0f : 0.0f;
      return true;
    }
    order = -static_cast<long>(lead - fraction_digits) - 1;
  }
  order += exponent;
  if (order >= 39) return false;  // at least 1E39, beyond the largest float

  if (exact_quotient(integer_digits, integer_end, fraction_digits, fraction_end, exponent, negative,
                     value)) {
    return true;
  }

  const char* text = begin;
  thread_local std::string normal;  // the text rewritten as [sign]digits.digitsE[sign]digits
  if (!standard_form) {
    normal.clear();
    if (negative) normal += '-';
    normal.append(integer_digits, integer_end);
    normal += '.';
    normal.append(fraction_digits, fraction_end);
    normal += 'E';
    normal += std::to_string(exponent);
    text = normal.c_str();
  }
  if (order >= -37 && order <= 37) {
    // No conversion in this range overflows or underflows.
    value = std::strtof(text, nullptr);
    return true;
  }
  // Near the ends of the range the conversion may overflow or underflow: run it with the
  // exception flags saved and the traps held, so that no trap fires, and judge by the result.
  std::fenv_t environment;
  std::feholdexcept(&environment);
  const float converted = std::strtof(text, nullptr);
  std::fesetenv(&environment);
  if (std::isinf(converted)) return false;
  value = converted;
  return true;
}

bool store(const ReadTarget& target, const char* begin, const char* end) {
  if (target.integer != nullptr) return parse_integer(begin, end, *target.integer);
  return parse_real(begin, end, *target.real);
}

void set_zero(const ReadTarget& target) {
  if (target.integer != nullptr) *target.integer = 0;
  if (target.real != nullptr) *target.real = 0.0f;
}

// The common reading engine. next_line gives the lines one after another and false at the end;
// at_end decides what the end means: for a file an end-of-file status, for a text the targets
// not yet read become 0.
template <class NextLine>
ReadResult read_values(const std::vector<ReadTarget>& targets, NextLine next_line, bool from_text) {
  ReadResult result;
  const std::size_t count = targets.size();
  std::string line;
  if (count == 0) {
    if (!next_line(line) && !from_text) result.status = ReadStatus::end_of_file;
    return result;
  }
  std::size_t k = 0;
  // A comma is a null value when only blanks stand between it and the start of the read or the
  // comma before; after a value it is just that value's separator. Line ends count as blanks.
  bool comma_is_null = true;
  int lines = 0;
  while (k < count) {
    if (!next_line(line)) {
      if (from_text) {
        for (; k < count; ++k) set_zero(targets[k]);
        return result;
      }
      result.status = ReadStatus::end_of_file;
      result.target = static_cast<int>(k) + 1;
      return result;
    }
    ++lines;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && k < count) {
      const char c = *p;
      if (c == ' ' || c == '\t') {
        ++p;
        continue;
      }
      if (result.start_line == 0) result.start_line = lines;
      if (c == ',') {
        if (comma_is_null) ++k;
        comma_is_null = true;
        ++p;
        continue;
      }
      if (c == '/') return result;  // the targets left keep their values
      const char* token_end = p;
      while (token_end < end && !is_separator(*token_end)) ++token_end;
      comma_is_null = false;
      const char* star = p;
      while (star < token_end && *star != '*') ++star;
      const char* value = p;
      long repeat = 1;
      if (star < token_end) {
        // r*v: r copies of v; r* alone: r null values.
        repeat = 0;
        for (const char* d = p; d < star; ++d) {
          if (!is_digit(*d)) repeat = -1;
          if (repeat < 0) break;
          repeat = std::min(repeat * 10 + (*d - '0'), 1000000000L);
        }
        if (star == p || repeat <= 0) {
          result.status = ReadStatus::wrong_kind;
          result.target = static_cast<int>(k) + 1;
          result.text.assign(p, token_end);
          return result;
        }
        value = star + 1;
      }
      for (long r = 0; r < repeat && k < count; ++r, ++k) {
        if (value == token_end) continue;  // null repeat
        if (!store(targets[k], value, token_end)) {
          result.status = ReadStatus::wrong_kind;
          result.target = static_cast<int>(k) + 1;
          result.text.assign(p, token_end);
          return result;
        }
      }
      p = token_end;
    }
  }
  return result;  // the rest of the line of the last value is discarded
}

}  // namespace

ReadResult read_free(InputFile& file, const std::vector<ReadTarget>& targets) {
  const int before = file.line_number();
  ReadResult result = read_values(
      targets, [&file](std::string& line) { return file.read_line(line); }, false);
  if (result.start_line > 0) result.start_line += before;
  return result;
}

ReadResult read_free_text(const std::string& text, const std::vector<ReadTarget>& targets) {
  bool given = false;
  return read_values(
      targets,
      [&text, &given](std::string& line) {
        if (given) return false;
        given = true;
        line = text;
        return true;
      },
      true);
}
