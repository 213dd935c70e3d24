#include "common/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

struct PowersOf5 {
  PowersOf5() {
    wide[0] = 1;
    for (int i = 1; i <= max_power_of_5; ++i) wide[i] = wide[i - 1] * 5;
  }
  u128 wide[max_power_of_5 + 1];
};

const PowersOf5 powers_of_5;

constexpr int max_narrow_power_of_5 = 27;  // 5^27 < 2^63

u128 power_of_5(int k) {
  if (k < 0 || k > max_power_of_5) fail("format engine: decimal scale out of range");
  return powers_of_5.wide[k];
}

// A positive finite float as m * 2^e with m odd.
struct Binary {
  std::uint32_t m;
  int e;
};

Binary decompose(float ax) {
  std::uint32_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xffu);
  std::uint32_t m = bits & 0x7fffffu;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000u;
    e = biased - 150;
  }
  const int trailing_zeros = __builtin_ctz(m);  // m > 0
  return {m >> trailing_zeros, e + trailing_zeros};
}

// What is left after the integer part of a scaled value, measured against one half.
enum class Rest { none, below_half, half, above_half };

struct Scaled {
  std::uint64_t whole;
  Rest rest;
};

template <class Unsigned>
Rest compare_with_half(Unsigned remainder, Unsigned divisor) {
  if (remainder == 0) return Rest::none;
  // remainder < divisor <= 2^(bits - 1), so twice the remainder does not overflow.
  const Unsigned twice = remainder * 2;
  if (twice < divisor) return Rest::below_half;
  return twice == divisor ? Rest::half : Rest::above_half;
}

// m * 2^e * 10^p in 64-bit integers; false when that does not suffice.
bool scale_narrow(Binary b, int p, Scaled& out) {
  if (p > max_narrow_power_of_5 || p < -max_narrow_power_of_5) return false;
  const std::uint64_t five = static_cast<std::uint64_t>(powers_of_5.wide[p < 0 ? -p : p]);
  const int s = b.e + p;
  if (p >= 0) {
    std::uint64_t num;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(b.m), five, &num)) return false;
    if (s >= 0) {
      if (s >= 63 || (num << s) >> s != num) return false;
      out = {num << s, Rest::none};
      return true;
    }
    const int t = -s;
    if (t >= 63) return false;
    const std::uint64_t divisor = std::uint64_t{1} << t;
    out = {num >> t, compare_with_half(num & (divisor - 1), divisor)};
    return true;
  }
  std::uint64_t num = b.m;
  std::uint64_t den = five;
  if (s >= 0) {
    if (s >= 63 || (num << s) >> s != num) return false;
    num <<= s;
  } else {
    if (-s >= 62 || (den << -s) >> -s != den || (den << -s) > (std::uint64_t{1} << 62)) {
      return false;
    }
    den <<= -s;
  }
  out = {num / den, compare_with_half(num % den, den)};
  return true;
}

// |x| * 10^p split into its integer part and the rest.
Scaled scale_exactly(Binary b, int p) {
  Scaled narrow;
  if (scale_narrow(b, p, narrow)) return narrow;
  u128 whole;
  Rest rest = Rest::none;
  const int s = b.e + p;
  if (p >= 0) {
    u128 num;
    if (__builtin_mul_overflow(static_cast<u128>(b.m), power_of_5(p), &num)) {
      fail("format engine: decimal scale overflow");
    }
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
        const u128 divisor = static_cast<u128>(1) << t;
        rest = compare_with_half(num & (divisor - 1), divisor);
      }
    }
  } else {
    u128 num = b.m;
    u128 den = power_of_5(-p);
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
std::uint64_t round_scaled(Binary b, int p) {
  const Scaled s = scale_exactly(b, p);
  return s.whole + (s.rest == Rest::half || s.rest == Rest::above_half ? 1 : 0);
}

// The E with 10^E <= |x| < 10^(E+1), exactly, by integer arithmetic.
int exact_decimal_exponent(Binary b) {
  // |x| lies in [2^(k-1), 2^k) with k the bit length of m plus e; 78913 / 2^18 is log10(2) to
  // 6 digits, so the guess is off by one at most and the loop settles it exactly.
  const int k = 32 - __builtin_clz(b.m) + b.e;
  int e = ((k - 1) * 78913) >> 18;
  for (;;) {
    const std::uint64_t lead = scale_exactly(b, -e).whole;
    if (lead >= 10) {
      ++e;
    } else if (lead == 0) {
      --e;
    } else {
      return e;
    }
  }
}

// The decimal exponents of the positive floats run from -45 (the smallest subnormal) to 38.
constexpr int lowest_exponent = -45;
constexpr int highest_exponent = 38;

// at[E - lowest_exponent] is the smallest float whose decimal exponent is at least E (infinity
// beyond the highest), found once by a search over the ordered bit patterns of positive floats,
// so that the exponent of a value is then found by exact comparisons of floats.
struct ExponentThresholds {
  ExponentThresholds() {
    for (int e = lowest_exponent; e <= highest_exponent + 1; ++e) {
      std::uint32_t low = 1, high = 0x7f800000u;  // the smallest subnormal, infinity
      while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        float value;
        std::memcpy(&value, &middle, sizeof value);
        if (exact_decimal_exponent(decompose(value)) >= e) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      std::memcpy(&at[e - lowest_exponent], &low, sizeof low);
    }
  }
  float at[highest_exponent - lowest_exponent + 2];
};

// The E with 10^E <= ax < 10^(E+1) of a positive finite float ax, whose parts are b.
int decimal_exponent(float ax, Binary b) {
  static const ExponentThresholds thresholds;
  const float* at = thresholds.at - lowest_exponent;  // at[E]
  // The guess from the bit length is off by one at most.
  const int k = 32 - __builtin_clz(b.m) + b.e;
  int e = std::max(lowest_exponent, std::min(highest_exponent, ((k - 1) * 78913) >> 18));
  while (e < highest_exponent && ax >= at[e + 1]) ++e;
  while (e > lowest_exponent && ax < at[e]) --e;
  return e;
}

constexpr int max_significant_digits = 7;

// Limits of the format codes, far above what any format of the system asks for.
constexpr int max_decimals = 60;

// Decimal digits of n, most significant first; their number.
int to_digits(std::uint64_t n, char* digits) {
  char reversed[24];
  int size = 0;
  do {
    reversed[size++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (int i = 0; i < size; ++i) digits[i] = reversed[size - 1 - i];
  return size;
}

// Appends the F form of x with d decimals: rounded to d decimals with at most 7 significant
// digits (later positions written as 0), no digit before the point when the integer part is 0
// ("0." when there are no decimals either), no minus sign when it rounds to zero.
// exponent is the decimal exponent of |x| when known (x not 0), else a value below -100.
void append_fixed_body(std::string& body, float x, int d, int exponent = -1000) {
  const float ax = std::fabs(x);
  std::uint64_t n = 0;
  int p = d;
  if (ax != 0.0f) {
    const Binary b = decompose(ax);
    if (exponent < -100) exponent = decimal_exponent(ax, b);
    p = std::min(d, max_significant_digits - 1 - exponent);
    n = round_scaled(b, p);
  }
  char digits[24];
  const int significant = to_digits(n, digits);
  // The digit string is the digits of n followed by d - p zeros (none when n is 0).
  const int size = n == 0 ? 1 : significant + (d - p);
  const int integer_digits = size > d ? size - d : 0;
  char text[max_decimals + 64];  // sign, up to 39 integer digits, point, decimals
  int length = 0;
  if (x < 0.0f && n != 0) text[length++] = '-';
  const auto digit = [&](int i) { return i < significant ? digits[i] : '0'; };
  for (int i = 0; i < integer_digits; ++i) text[length++] = digit(i);
  text[length++] = '.';
  for (int i = size; i < d; ++i) text[length++] = '0';
  for (int i = integer_digits; i < size; ++i) text[length++] = digit(i);
  body.append(text, static_cast<std::size_t>(length));
}

// Appends the E form: a point, d digits, E, the exponent's sign and two digits.
void append_exponent_body(std::string& body, float x, int d, int e) {
  const Binary b = decompose(std::fabs(x));
  const int significant = std::min(d, max_significant_digits);
  std::uint64_t n = round_scaled(b, significant - 1 - e);
  std::uint64_t limit = 1;
  for (int i = 0; i < significant; ++i) limit *= 10;
  if (n >= limit) {  // rounding carried into a new leading digit
    n /= 10;
    ++e;
  }
  char digits[24];
  const int size = to_digits(n, digits);
  if (x < 0.0f) body += '-';
  body += '.';
  body.append(digits, static_cast<std::size_t>(size));
  body.append(static_cast<std::size_t>(d - significant), '0');
  const int exponent = e + 1;
  const int magnitude = std::abs(exponent);
  // A float's exponent stays within -44 .. +39; three digits would drop the E.
  if (magnitude <= 99) body += 'E';
  body += exponent < 0 ? '-' : '+';
  if (magnitude < 10) body += '0';
  const int exponent_size = to_digits(static_cast<std::uint64_t>(magnitude), digits);
  body.append(digits, static_cast<std::size_t>(exponent_size));
}

void put_right_aligned(std::string& out, const std::string& body, int width) {
  if (static_cast<int>(body.size()) > width) {
    out.append(static_cast<std::size_t>(width), '*');
  } else {
    out.append(static_cast<std::size_t>(width) - body.size(), ' ');
    out += body;
  }
}

// One buffer per thread for the field being built, so that writing a value allocates nothing.
std::string& field_buffer() {
  thread_local std::string body;
  body.clear();
  return body;
}

void put_fixed(std::string& out, float x, int w, int d) {
  std::string& body = field_buffer();
  append_fixed_body(body, x, d);
  put_right_aligned(out, body, w);
}

void put_general(std::string& out, float x, int w, int d) {
  const float ax = std::fabs(x);
  const int e = ax == 0.0f ? -1 : decimal_exponent(ax, decompose(ax));
  std::string& body = field_buffer();
  if (ax == 0.0f || (e >= -1 && e < d)) {
    // n, the digits before the point, comes from the value before rounding.
    const int n = e >= 0 ? e + 1 : 0;
    append_fixed_body(body, x, d - n, ax == 0.0f ? -1000 : e);
    if (w < 4 || static_cast<int>(body.size()) > w - 4) {
      out.append(static_cast<std::size_t>(w), '*');
    } else {
      put_right_aligned(out, body, w - 4);
      out.append(4, ' ');
    }
  } else {
    append_exponent_body(body, x, d, e);
    put_right_aligned(out, body, w);
  }
}

void put_integer(std::string& out, int value, int w) {
  char digits[24];
  const std::uint64_t magnitude =
      value < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value)) : value;
  const int size = to_digits(magnitude, digits) + (value < 0 ? 1 : 0);
  if (w != 0 && size > w) {
    out.append(static_cast<std::size_t>(w), '*');
    return;
  }
  if (w > size) out.append(static_cast<std::size_t>(w - size), ' ');
  if (value < 0) out += '-';
  out.append(digits, static_cast<std::size_t>(size - (value < 0 ? 1 : 0)));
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
        if (d > max_decimals) error("too many decimals");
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

// Each thread keeps its own parsed formats, so that lines are formatted on many threads at once
// without a lock.
const Program& program_for(const std::string& format) {
  thread_local std::unordered_map<std::string, Program> cache;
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
  thread_local std::size_t last_size = 0;  // lines written under one format have similar lengths
  std::string out;
  out.reserve(last_size + 16);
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
  last_size = out.size();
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
