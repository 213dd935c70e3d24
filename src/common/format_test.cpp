#include "common/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/expect_run_ends.h"

namespace {

struct RealCase {
  const char* format;
  float value;
  const char* expected;
};

// Each row: the format, the value and the exact field written.
const RealCase real_cases[] = {
    // The worked examples of the text rules.
    {"(G12.5)", 1.5f, "  1.5000    "},
    {"(G12.5)", 1.5E6f, "  .15000E+07"},
    {"(F10.3)", 0.5f, "      .500"},
    {"(G18.8)", 1.2345678f, "     1.2345680    "},
    // G takes n from the value before rounding: 9.999996 keeps 4 decimals and carries to 10.
    {"(G12.5)", 9.999996f, " 10.0000    "},
    {"(G12.5)", 99999.99f, " 100000.    "},
    {"(G12.5)", 12345.67f, "  12346.    "},
    // Just below 0.1 the E form is used, at 0.1 (the float lies above it) the F form.
    {"(G18.8)", 0.099999994f, "     .99999990E-01"},
    {"(G18.8)", 0.1f, "     .10000000    "},
    {"(G12.5)", 0.099999f, "  .99999E-01"},
    {"(G12.5)", 0.5f, "  .50000    "},
    {"(G12.5)", 123456.0f, "  .12346E+06"},
    {"(G12.5)", 99999.6f, " 100000.    "},
    {"(G12.5)", 0.999996f, " 1.00000    "},
    {"(G20.5)", -273.15f, "         -273.15    "},
    {"(G12.5)", -1.5E-20f, " -.15000E-19"},
    // Zero and negative zero: F form with d decimals, no minus sign.
    {"(G12.5)", 0.0f, "  .00000    "},
    {"(G18.8)", -0.0f, "     .00000000    "},
    {"(F10.3)", -0.0f, "      .000"},
    {"(F10.3)", -0.0004f, "      .000"},
    {"(F10.3)", 0.0001f, "      .000"},
    {"(F10.3)", 0.00001f, "      .000"},
    // Exact binary halves round away from zero (printf would round 0.125 to .12).
    {"(F5.2)", 0.125f, "  .13"},
    {"(F5.2)", -0.125f, " -.13"},
    {"(F5.2)", 0.375f, "  .38"},
    {"(F5.1)", 0.25f, "   .3"},
    {"(F4.0)", 2.5f, "  3."},
    {"(F4.0)", -2.5f, " -3."},
    {"(F4.0)", 0.25f, "  0."},
    {"(G18.8)", 1234567.5f, "     1234568.0    "},
    {"(G18.8)", -1234567.5f, "    -1234568.0    "},
    // At most 7 significant digits, further positions written as 0.
    {"(G18.8)", 12345678.0f, "     12345680.    "},
    {"(F30.12)", 1234.5678f, "             1234.568000000000"},
    {"(F10.3)", 100000.0f, "100000.000"},
    {"(G18.8)", 3.4028235E38f, "     .34028230E+39"},
    {"(G18.8)", 1.4E-45f, "     .14012980E-44"},
    {"(G12.5)", 1.17549435E-38f, "  .11755E-37"},
    // Asterisks when the field is too narrow.
    {"(F10.3)", 1000000.0f, "**********"},
    {"(F5.2)", 123.4f, "*****"},
    {"(F5.2)", -99.99f, "*****"},
    {"(G10.5)", -1.5E-20f, "**********"},
    {"(G7.5)", 1.5f, "*******"},
};

TEST(Format, RealFieldsRoundExactlyAndAlign) {
  for (const RealCase& c : real_cases) {
    EXPECT_EQ(format_line(c.format, {c.value}), c.expected) << c.format << " of " << c.value;
  }
}

// An independent reference for the real fields: printf gives the exact decimal expansion of a
// float when asked for enough digits (150 suffice), and the digit string is rounded here.
struct ExactDecimal {
  std::string digits;  // the value is 0.digits * 10^exponent
  int exponent;
};

ExactDecimal exact_decimal(float ax) {
  char text[200];
  std::snprintf(text, sizeof text, "%.150e", static_cast<double>(ax));
  const std::string all(text);
  const std::size_t e = all.find('e');
  return {all.substr(0, 1) + all.substr(2, e - 2), std::atoi(all.c_str() + e + 1) + 1};
}

// The first `keep` digits rounded half away from zero, as an integer without leading zeros.
std::string rounded(const ExactDecimal& v, int keep) {
  if (keep < 0) return "0";
  std::string n = "0" + v.digits.substr(0, static_cast<std::size_t>(keep));
  if (v.digits[static_cast<std::size_t>(keep)] >= '5') {
    int i = static_cast<int>(n.size()) - 1;
    while (n[i] == '9') n[i--] = '0';
    ++n[i];
  }
  const std::size_t first = n.find_first_not_of('0');
  return first == std::string::npos ? "0" : n.substr(first);
}

std::string reference_fixed_body(float x, int d) {
  std::string n = "0";
  if (x != 0.0f) {
    const ExactDecimal v = exact_decimal(std::fabs(x));
    const int p = std::min(d, 7 - v.exponent);
    n = rounded(v, v.exponent + p);
    if (n != "0") n += std::string(d - p, '0');
  }
  std::string body = x < 0.0f && n != "0" ? "-" : "";
  if (static_cast<int>(n.size()) > d)
    return body + n.substr(0, n.size() - d) + "." + n.substr(n.size() - d);
  return body + "." + std::string(d - n.size(), '0') + n;
}

std::string right_aligned(const std::string& body, int w) {
  return static_cast<int>(body.size()) > w ? std::string(w, '*')
                                           : std::string(w - body.size(), ' ') + body;
}

std::string reference_general(float x, int w, int d) {
  const int e = x == 0.0f ? -1 : exact_decimal(std::fabs(x)).exponent - 1;
  if (x == 0.0f || (e >= -1 && e < d)) {
    const std::string body = reference_fixed_body(x, d - (e >= 0 ? e + 1 : 0));
    return static_cast<int>(body.size()) > w - 4 ? std::string(w, '*')
                                                 : right_aligned(body, w - 4) + "    ";
  }
  const ExactDecimal v = exact_decimal(std::fabs(x));
  const int significant = std::min(d, 7);
  std::string n = rounded(v, significant);
  int exponent = v.exponent;
  if (static_cast<int>(n.size()) > significant) {
    n.pop_back();
    ++exponent;
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return right_aligned((x < 0.0f ? "-." : ".") + n + std::string(d - significant, '0') + tail, w);
}

TEST(Format, RealFieldsMatchExactDecimalExpansion) {
  std::vector<float> values;
  // Around every power of ten, where the form and the digit count change.
  for (int k = -45; k <= 38; ++k) {
    const float p = std::strtof(("1e" + std::to_string(k)).c_str(), nullptr);
    float up = p, down = p;
    for (int i = 0; i < 4; ++i) {
      values.push_back(up);
      values.push_back(down);
      up = std::nextafter(up, std::numeric_limits<float>::max());
      down = std::nextafter(down, 0.0f);
    }
  }
  // Exact binary halves at many decimal positions, and scattered bit patterns.
  for (int i = 1; i < 1000; i += 2) {
    for (int j = 1; j <= 12; j += 1) values.push_back(std::ldexp(static_cast<float>(i), -j));
  }
  std::uint32_t bits = 12345;
  for (int i = 0; i < 6000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
  }
  for (const float v : values) {
    for (const float x : {v, -v}) {
      ASSERT_EQ(format_line("(G18.8)", {x}), reference_general(x, 18, 8)) << x;
      ASSERT_EQ(format_line("(G12.5)", {x}), reference_general(x, 12, 5)) << x;
      ASSERT_EQ(format_line("(G20.3)", {x}), reference_general(x, 20, 3)) << x;
      ASSERT_EQ(format_line("(F10.3)", {x}), right_aligned(reference_fixed_body(x, 3), 10)) << x;
      ASSERT_EQ(format_line("(F60.50)", {x}), right_aligned(reference_fixed_body(x, 50), 60)) << x;
    }
  }
}

struct LineCase {
  const char* format;
  std::vector<FormatItem> items;
  const char* expected;
};

TEST(Format, LinesFollowTheFormatString) {
  const std::string equals(50, '=');
  const LineCase cases[] = {
      {"(I5,2I3,300G18.8)",
       {1961, 2, 28, 1.5f, -0.25f},
       " 1961  2 28     1.5000000        -.25000000    "},
      {"(I5,I3,300G18.8)", {2001, 12, 0.0f}, " 2001 12     .00000000    "},
      {"(I5)", {-42}, "  -42"},
      {"(I3)", {1234}, "***"},
      {"(I3)", {-100}, "***"},
      {"(I3)", {-99}, "-99"},
      {"(i1)", {3}, "3"},
      {"(' Monthly   ',2I4,3I9)",
       {1, 1, 0, 0, 0},
       " Monthly      1   1        0        0        0"},
      {"('It''s',1X,\"a \"\"q\"\"\")", {}, "It's a \"q\""},
      {"(2(I2,3(I1)))", {1, 2, 3, 4, 5, 6, 7, 8}, " 1234 5678"},
      {"(a)", {"abc  "}, "abc  "},
      {"(A,A)", {"x", ""}, "x"},
      {"(A2,A2,A3)", {"x", "xyz", "abc"}, " xxyabc"},
      {"(2X,'Name:  ',200A1)", {"a", "b"}, "  Name:  ab"},
      {"(50('='))", {}, equals.c_str()},
      {"( I5 , 2 X , A )", {1, "z"}, "    1  z"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(format_line(c.format, c.items), c.expected) << c.format;
  }
}

TEST(Format, ValuesRunningOutStopAtTheNextValueCode) {
  const LineCase cases[] = {
      // Trailing X blanks are dropped when nothing follows them.
      {"(2X,I5,5X,G20.5,5X,G20.5)", {7}, "      7"},
      {"(I5,5X,200G12.5)", {1}, "    1"},
      // Quoted text after X is still written, and the blanks with it.
      {"(I5,5X,'abc',I3,'def')", {1}, "    1     abc"},
      {"(2X,2I10,'  no of points')", {3, 4}, "           3         4  no of points"},
      {"(I5,5X,5X,A2,5X,G12.5,200(5X,A2,5X,G12.5))", {1, "ab"}, "    1          ab"},
      {"(I5,5X,5X,A2,5X,G12.5,200(5X,A2,5X,G12.5))",
       {1, "ab", 1.5f, "cd"},
       "    1          ab       1.5000         cd"},
      // Nothing at all: the line holds what precedes the first value code.
      {"(I5)", {}, ""},
      {"(' Sr No',30(' Obs',I2,' Mod',I2))", {1}, " Sr No Obs 1 Mod"},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(format_line(c.format, c.items), c.expected) << c.format;
  }
}

TEST(Format, PlotFactorRecordStopsAfterItsValues) {
  std::vector<FormatItem> items = {1};
  for (int i = 0; i < 16; ++i) items.emplace_back(1.0f);
  const std::string line = format_line("(I5,40F10.3)", items);
  EXPECT_EQ(line.size(), 165u);
  EXPECT_EQ(line.substr(0, 15), "    1     1.000");
}

TEST(Format, FreeFormLines) {
  const LineCase cases[] = {
      {"", {}, " "},
      {"", {" Finished data reading"}, "  Finished data reading"},
      {"", {" Width :", 15}, "  Width :         15"},
      {"", {5, 6}, "           5           6"},
      {"", {5, "a", -6}, "           5a         -6"},
      {"", {std::numeric_limits<int>::min()}, " -2147483648"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(free_form_line(c.items), c.expected);
}

TEST(Format, FaultsEndTheRun) {
  EXPECT_RUN_ENDS(format_line("(I5)", {2.5f}), "real for the code I");
  EXPECT_RUN_ENDS(format_line("(G12.5)", {3}), "integer for the code G");
  EXPECT_RUN_ENDS(format_line("(I5)", {1, 2}), "value codes");
  EXPECT_RUN_ENDS(format_line("(I5,Q3)", {1}), "malformed");
  EXPECT_RUN_ENDS(format_line("(I5", {1}), "malformed");
  EXPECT_RUN_ENDS(format_line("(G12.5)", {std::nanf("")}), "finite");
  EXPECT_RUN_ENDS(format_line("(F10.3)", {std::numeric_limits<float>::infinity()}), "finite");
}

}  // namespace
