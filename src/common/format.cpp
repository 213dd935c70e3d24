#include "common/format.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "common/fail.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Exact decimal rounding of single-precision values.
//
// A float is m * 2^e with m below 2^24, so |x| * 10^p is the rational m * 5^p * 2^(e + p). The
// digits and the position of an exact half are found with 128-bit integers; no floating-point
// operation is involved, so no rounding mode or exception flag can change the result. The
// quantities formed stay below 2^128 for every float and for every p the writers use (at most 8
// significant digits are ever asked for).

using u128 = unsigned __int128;

constexpr int max_power_of_5 = 55;  // 5^55 < 2^128

u128 power_of_5(int k) {
  static const auto table = [] {
    std::vector<u128> powers(max_power_of_5 + 1);
    powers[0] = 1;
    for (int i = 1; i <= max_power_of_5; ++i) powers[i] = powers[i - 1] * 5;
    return powers;
  }();
  if (k < 0 || k > max_power_of_5) fail("format engine: decimal scale out of range");
  return table[k];
}

// What is left after the integer part of a scaled value, measured against one half.
enum class Rest { none, below_half, half, above_half };

struct Scaled {
  std::uint64_t whole;
  Rest rest;
};

Rest compare_with_half(u128 remainder, u128 divisor) {
  if (remainder == 0) return Rest::none;
  // remainder < divisor < 2^127, so twice the remainder does not overflow.
  const u128 twice = remainder * 2;
  if (twice < divisor) return Rest::below_half;
  return twice == divisor ? Rest::half : Rest::above_half;
}

// |x| * 10^p split into its integer part and the rest (ax finite and positive).
Scaled scale_exactly(float ax, int p) {
  int binary_exponent;
  const float fraction = std::frexp(ax, &binary_exponent);
  std::uint32_t m = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
  int e = binary_exponent - 24;
  const int trailing_zeros = __builtin_ctz(m);  // m > 0
  m >>= trailing_zeros;
  e += trailing_zeros;
  u128 whole;
  Rest rest = Rest::none;
  if (p >= 0) {
    u128 num;
    if (__builtin_mul_overflow(static_cast<u128>(m), power_of_5(p), &num)) {
      fail("format engine: decimal scale overflow");
    }
    const int s = e + p;
    if (s >= 0) {
      if (s >= 128 || (num << s) >> s != num) fail("format engine: decimal scale overflow");
      whole = num << s;
    } else {
      const int t = -s;
      if (t > 128) {
        whole = 0;
        rest = Rest::below_half;  // num < 2^128 <= 2^(t - 1)
      } else if (t == 128) {
        whole = 0;
        const u128 half = static_cast<u128>(1) << 127;
        rest = num < half ? Rest::below_half : num == half ? Rest::half : Rest::above_half;
      } else {
        whole = num >> t;
        const u128 remainder = num & ((static_cast<u128>(1) << t) - 1);
        rest = compare_with_half(remainder, static_cast<u128>(1) << t);
      }
    }
  } else {
    u128 num = m;
    u128 den = power_of_5(-p);
    const int s = e + p;
    if (s >= 0) {
      if (s >= 128 || (num << s) >> s != num) fail("format engine: decimal scale overflow");
      num <<= s;
    } else {
      if (-s >= 128 || (den << -s) >> -s != den) fail("format engine: decimal scale overflow");
      den <<= -s;
    }
    whole = num / den;
    rest = compare_with_half(num % den, den);
  }
  if ((whole >> 64) != 0) fail("format engine: digit string too long");
  return {static_cast<std::uint64_t>(whole), rest};
}

// Nearest integer to |x| * 10^p, an exact half rounded up (away from zero).
std::uint64_t round_scaled(float ax, int p) {
  const Scaled s = scale_exactly(ax, p);
  return s.whole + (s.rest == Rest::half || s.rest == Rest::above_half ? 1 : 0);
}

// The E with 10^E <= |x| < 10^(E+1), exactly (ax finite and positive).
int decimal_exponent(float ax) {
  int binary_exponent;
  std::frexp(ax, &binary_exponent);
  // ax lies in [2^(b-1), 2^b); 78913 / 2^18 is log10(2) to 6 digits, so the guess is off by one at
  // most and the loop settles it exactly.
  int e = ((binary_exponent - 1) * 78913) >> 18;
  for (;;) {
    const std::uint64_t lead = scale_exactly(ax, -e).whole;
    if (lead >= 10) {
      ++e;
    } else if (lead == 0) {
      --e;
    } else {
      return e;
    }
  }
}

constexpr int max_significant_digits = 7;

// The digits of round(|x| * 10^decimals) with at most 7 significant digits, the positions after
// the 7th written as 0; "0" when the value rounds to zero.
std::string fixed_digits(float ax, int decimals) {
  if (ax == 0.0f) return "0";
  const int e = decimal_exponent(ax);
  const int p = std::min(decimals, max_significant_digits - 1 - e);
  const std::uint64_t n = round_scaled(ax, p);
  std::string digits = std::to_string(n);
  if (n != 0) digits.append(static_cast<std::size_t>(decimals - p), '0');
  return digits;
}

// The F form of x with d decimals, unpadded: no digit before the point when the integer part is 0
// (except "0." when there are no decimals either), no minus sign when it rounds to zero.
std::string fixed_body(float x, int d) {
  const std::string digits = fixed_digits(std::fabs(x), d);
  const bool rounds_to_zero = digits == "0";
  std::string body;
  if (x < 0.0f && !rounds_to_zero) body += '-';
  const std::size_t size = digits.size();
  const std::size_t decimals = static_cast<std::size_t>(d);
  if (size > decimals) {
    body.append(digits, 0, size - decimals);
    body += '.';
    body.append(digits, size - decimals, std::string::npos);
  } else {
    body += '.';
    body.append(decimals - size, '0');
    body += digits;
  }
  return body;
}

void put_right_aligned(std::string& out, const std::string& body, int width) {
  if (static_cast<int>(body.size()) > width) {
    out.append(static_cast<std::size_t>(width), '*');
  } else {
    out.append(static_cast<std::size_t>(width) - body.size(), ' ');
    out += body;
  }
}

void put_fixed(std::string& out, float x, int w, int d) {
  put_right_aligned(out, fixed_body(x, d), w);
}

// The E form: a point, d digits, E, the exponent's sign and two digits.
std::string exponent_body(float x, int d) {
  const float ax = std::fabs(x);
  int e = decimal_exponent(ax);
  const int significant = std::min(d, max_significant_digits);
  std::uint64_t n = round_scaled(ax, significant - 1 - e);
  std::uint64_t limit = 1;
  for (int i = 0; i < significant; ++i) limit *= 10;
  if (n >= limit) {  // rounding carried into a new leading digit
    n /= 10;
    ++e;
  }
  std::string body;
  if (x < 0.0f) body += '-';
  body += '.';
  body += std::to_string(n);
  body.append(static_cast<std::size_t>(d - significant), '0');
  const int exponent = e + 1;
  const int magnitude = std::abs(exponent);
  // A float's exponent stays within -44 .. +39; three digits would drop the E.
  if (magnitude <= 99) body += 'E';
  body += exponent < 0 ? '-' : '+';
  if (magnitude < 10) body += '0';
  body += std::to_string(magnitude);
  return body;
}

void put_general(std::string& out, float x, int w, int d) {
  const float ax = std::fabs(x);
  const int e = ax == 0.0f ? -1 : decimal_exponent(ax);
  if (ax == 0.0f || (e >= -1 && e < d)) {
    // n, the digits before the point, comes from the value before rounding.
    const int n = e >= 0 ? e + 1 : 0;
    const std::string body = fixed_body(x, d - n);
    if (w < 4 || static_cast<int>(body.size()) > w - 4) {
      out.append(static_cast<std::size_t>(w), '*');
    } else {
      put_right_aligned(out, body, w - 4);
      out.append(4, ' ');
    }
  } else {
    put_right_aligned(out, exponent_body(x, d), w);
  }
}

void put_integer(std::string& out, int value, int w) {
  const std::string digits = std::to_string(value);
  if (w == 0) {
    out += digits;
  } else {
    put_right_aligned(out, digits, w);
  }
}

void put_text(std::string& out, const std::string& text, int w) {
  if (w < 0) {
    out += text;
  } else if (static_cast<int>(text.size()) >= w) {
    out.append(text, 0, static_cast<std::size_t>(w));
  } else {
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out += text;
  }
}

// ---------------------------------------------------------------------------------------------
// Format strings, parsed once into a flat list of codes (repeat counts and groups unrolled).

enum class Op { integer, fixed, general, text, blanks, literal };

struct Code {
  Op op;
  int width;     // w of I, F, G and Aw (-1 for A); n of nX; index into the literals for text
  int decimals;  // d of F and G
};

struct Program {
  std::vector<Code> codes;
  std::vector<std::string> literals;
  std::size_t value_codes = 0;
};

constexpr std::size_t max_codes = 1000000;

class Parser {
 public:
  explicit Parser(const std::string& format) : format_(format) {}

  Program parse() {
    skip_blanks();
    if (!take('(')) error("it does not start with '('");
    parse_list(program_.codes);
    skip_blanks();
    if (pos_ != format_.size()) error("text after the closing ')'");
    for (const Code& code : program_.codes) {
      if (code.op != Op::blanks && code.op != Op::literal) ++program_.value_codes;
    }
    return std::move(program_);
  }

 private:
  [[noreturn]] void error(const std::string& what) {
    fail("malformed format string " + format_ + ": " + what);
  }

  void skip_blanks() {
    while (pos_ < format_.size() && format_[pos_] == ' ') ++pos_;
  }

  bool take(char c) {
    if (pos_ < format_.size() && format_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  char peek_upper() {
    skip_blanks();
    if (pos_ >= format_.size()) error("it ends before its closing ')'");
    const char c = format_[pos_];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // An unsigned number, or -1 when none stands here.
  int number() {
    skip_blanks();
    if (pos_ >= format_.size() || format_[pos_] < '0' || format_[pos_] > '9') return -1;
    long value = 0;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
      value = value * 10 + (format_[pos_] - '0');
      if (value > 1000000) error("a number is too large");
      ++pos_;
      skip_blanks();
    }
    return static_cast<int>(value);
  }

  int required_number(const char* what) {
    const int value = number();
    if (value < 0) error(std::string("missing ") + what);
    return value;
  }

  void append(std::vector<Code>& codes, const std::vector<Code>& part, int count) {
    for (int i = 0; i < count; ++i) {
      if (codes.size() + part.size() > max_codes) error("too many codes");
      codes.insert(codes.end(), part.begin(), part.end());
    }
  }

  // Codes up to and including the ')' that closes the current group.
  void parse_list(std::vector<Code>& codes) {
    for (;;) {
      char c = peek_upper();
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      const int count = number();
      c = peek_upper();
      if (count == 0) error("a repeat count of 0");
      const int repeat = count < 0 ? 1 : count;
      if (c == '(') {
        ++pos_;
        std::vector<Code> group;
        parse_list(group);
        append(codes, group, repeat);
      } else if (c == '\'' || c == '"') {
        if (count >= 0) error("a count before quoted text");
        ++pos_;
        std::string text;
        for (;;) {
          if (pos_ >= format_.size()) error("unterminated quoted text");
          if (format_[pos_] == c) {
            if (pos_ + 1 < format_.size() && format_[pos_ + 1] == c) {
              text += c;
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          text += format_[pos_++];
        }
        program_.literals.push_back(text);
        append(codes, {{Op::literal, static_cast<int>(program_.literals.size() - 1), 0}}, 1);
      } else if (c == 'X') {
        ++pos_;
        append(codes, {{Op::blanks, repeat, 0}}, 1);
      } else if (c == 'I') {
        ++pos_;
        const int w = required_number("the width of I");
        append(codes, {{Op::integer, w, 0}}, repeat);
      } else if (c == 'F' || c == 'G') {
        ++pos_;
        const int w = required_number("a width");
        skip_blanks();
        if (!take('.')) error("missing '.d' after a width");
        const int d = required_number("the decimals");
        if (w == 0) error("a width of 0");
        if (c == 'G' && d == 0) error("G with 0 digits");
        append(codes, {{c == 'F' ? Op::fixed : Op::general, w, d}}, repeat);
      } else if (c == 'A') {
        ++pos_;
        const int w = number();
        if (w == 0) error("A0");
        append(codes, {{Op::text, w, 0}}, repeat);
      } else {
        error(std::string("unknown code '") + format_[pos_] + "'");
      }
    }
  }

  const std::string& format_;
  std::size_t pos_ = 0;
  Program program_;
};

const Program& program_for(const std::string& format) {
  static std::unordered_map<std::string, Program> cache;
  auto found = cache.find(format);
  if (found != cache.end()) return found->second;
  return cache.emplace(format, Parser(format).parse()).first->second;
}

const char* kind_name(FormatItem::Kind kind) {
  switch (kind) {
    case FormatItem::Kind::integer:
      return "an integer";
    case FormatItem::Kind::real:
      return "a real";
    case FormatItem::Kind::text:
      return "a text";
  }
  return "a value";
}

[[noreturn]] void wrong_kind(const std::string& format, std::size_t item, const FormatItem& value,
                             const char* code) {
  fail("format " + format + ": value " + std::to_string(item + 1) + " is " + kind_name(value.kind) +
       " for the code " + code);
}

float finite_real(const std::string& format, std::size_t item, const FormatItem& value) {
  if (!std::isfinite(value.real)) {
    fail("format " + format + ": value " + std::to_string(item + 1) +
         " is not a finite number and cannot be written");
  }
  return value.real;
}

}  // namespace

std::string format_line(const std::string& format, const std::vector<FormatItem>& items) {
  const Program& program = program_for(format);
  if (items.size() > program.value_codes) {
    fail("format " + format + " has " + std::to_string(program.value_codes) + " value codes for " +
         std::to_string(items.size()) + " values");
  }
  std::string out;
  std::size_t next = 0;
  int pending_blanks = 0;  // X blanks, written only once something follows them
  for (const Code& code : program.codes) {
    if (code.op == Op::blanks) {
      pending_blanks += code.width;
      continue;
    }
    if (code.op != Op::literal && next == items.size()) break;
    out.append(static_cast<std::size_t>(pending_blanks), ' ');
    pending_blanks = 0;
    if (code.op == Op::literal) {
      out += program.literals[static_cast<std::size_t>(code.width)];
      continue;
    }
    const FormatItem& item = items[next];
    switch (code.op) {
      case Op::integer:
        if (item.kind != FormatItem::Kind::integer) wrong_kind(format, next, item, "I");
        put_integer(out, item.integer, code.width);
        break;
      case Op::fixed:
        if (item.kind != FormatItem::Kind::real) wrong_kind(format, next, item, "F");
        put_fixed(out, finite_real(format, next, item), code.width, code.decimals);
        break;
      case Op::general:
        if (item.kind != FormatItem::Kind::real) wrong_kind(format, next, item, "G");
        put_general(out, finite_real(format, next, item), code.width, code.decimals);
        break;
      case Op::text:
        if (item.kind != FormatItem::Kind::text) wrong_kind(format, next, item, "A");
        put_text(out, item.text, code.width);
        break;
      case Op::blanks:
      case Op::literal:
        break;
    }
    ++next;
  }
  return out;
}

std::string free_form_line(const std::vector<FormatItem>& items) {
  std::string out = " ";
  bool after_number = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const FormatItem& item = items[i];
    switch (item.kind) {
      case FormatItem::Kind::text:
        out += item.text;
        after_number = false;
        break;
      case FormatItem::Kind::integer:
        put_integer(out, item.integer, after_number ? 12 : 11);
        after_number = true;
        break;
      case FormatItem::Kind::real:
        if (after_number) out += ' ';
        put_general(out, finite_real("(free form)", i, item), 15, 7);
        after_number = true;
        break;
    }
  }
  return out;
}
