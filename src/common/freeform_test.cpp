/*
 * Checks the free-form reader on files and on plain text. Table rows pair an input with the status
 * and target values expected of it and, for files, the line that must follow. A Targets object
 * built from the row's kinds string supplies variables preset to a marker, so that an untouched
 * target can be told from one that was read. File contents go through a real file and InputFile,
 * which shows how much of it a read consumes. The other tests cover conversion to float: rounding,
 * the range ends with traps enabled, and generated decimals compared with strtof.
 */
#include "common/freeform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "common/fail.h"
#include "common/test_dir.h"
#include "common/trap_testing.h"

namespace {

// No row reads 99 as a value, so finding it after a read shows that the target was left alone.
constexpr int unset = 99;

// Targets of the kinds spelt by a string such as "iif" (integer, integer, real), preset to 99.
struct Targets {
  // Both value vectors get the full length, so index i means the same target in kinds, integers,
  // reals and list. They must have their final size before list is filled, because list holds
  // pointers into them; resizing them later, or using the list of a copied Targets, would reach
  // the wrong storage.
  explicit Targets(const std::string& kinds) : kinds(kinds), integers(kinds.size(), unset) {
    reals.assign(kinds.size(), static_cast<float>(unset));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == 'i')
        list.emplace_back(integers[i]);
      else
        list.emplace_back(reals[i]);
    }
  }
  // Widening an int or a float to double is exact, so the result can be compared with == against
  // values such as 2.5 that float holds exactly.
  double value(std::size_t i) const { return kinds[i] == 'i' ? integers[i] : reals[i]; }

  std::string kinds;
  std::vector<int> integers;
  std::vector<float> reals;
  std::vector<ReadTarget> list;
};

// Writes the contents to a new file of the directory.
std::string write_temp_file(const TestDir& dir, const std::string& contents) {
  // Shared by all tests of the process, so each call gets a new name (1.txt, 2.txt, ...) and no
  // case reads another's contents.
  static int count = 0;
  const std::string path = dir / (std::to_string(++count) + ".txt");
  // Binary mode keeps the bytes as given: the CR LF case stays CR LF, and contents without a final
  // newline test an unterminated last line.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fclose(file);
  return path;
}

struct ReadCase {
  const char* what;
  const char* contents;
  const char* kinds;
  ReadStatus status;
  int target;                    // target due at a failure
  // One entry for each letter of kinds; double holds every int and every float exactly, so one
  // type serves both.
  std::vector<double> expected;  // values of all targets after the read
  const char* next;              // the line the next read_line() gives, or nullptr at the end
  // Stays 1 unless empty lines come first; 0 where the read meets no item, or has no targets.
  int start_line = 1;            // the line of the first item
};

// Some rows differ only in where a line ends. In "1,\n,3" the two commas still enclose a null, so
// the second target keeps 99, while in "1\n,2" the one comma merely separates 1 from 2. In "5*2"
// with two targets the three surplus copies are dropped and the next read starts on the following
// line.
const ReadCase read_cases[] = {
    {"blanks", "1 2 3\nnext", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
    {"tabs", "1\t2\t\t3\nnext", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
    {"commas", "1,2,3\nnext", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
    {"mixed separators", " 1 , 2\t,3 \nnext", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
    {"read spans lines", "1 2\n3\nnext", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
    {"empty lines passed over", "1\n\n  \t\n2\nnext", "ii", ReadStatus::ok, 0, {1, 2}, "next"},
    {"rest of the line discarded", "1 2 3 4\nnext", "ii", ReadStatus::ok, 0, {1, 2}, "next"},
    {"junk after the last value", "5 abc\nnext", "i", ReadStatus::ok, 0, {5}, "next"},
    {"null between commas", "1,,3\nnext", "iii", ReadStatus::ok, 0, {1, unset, 3}, "next"},
    {"null before the first comma", ",2\nnext", "ii", ReadStatus::ok, 0, {unset, 2}, "next"},
    {"null across a line end", "1,\n,3\nnext", "iii", ReadStatus::ok, 0, {1, unset, 3}, "next"},
    {"comma after a line end", "1\n,2\nnext", "ii", ReadStatus::ok, 0, {1, 2}, "next"},
    {"slash ends the read", "1 2 / 3\nnext", "iii", ReadStatus::ok, 0, {1, 2, unset}, "next"},
    {"slash after a value", "1/\n2\n", "ii", ReadStatus::ok, 0, {1, unset}, "2"},
    {"repeat", "3*7 1\nnext", "iiii", ReadStatus::ok, 0, {7, 7, 7, 1}, "next"},
    {"null repeat", "2* 5\nnext", "iii", ReadStatus::ok, 0, {unset, unset, 5}, "next"},
    {"repeat beyond the targets", "5*2\nnext", "ii", ReadStatus::ok, 0, {2, 2}, "next"},
    {"repeat over both kinds", "2*4\nnext", "if", ReadStatus::ok, 0, {4, 4}, "next"},
    {"real forms",
     "1 1. .5 2.5E3 2.5D3 1.5-3 -1.5+2 2.5e-1 7d0 +.25 -0.0\n",
     "fffffffffff",
     ReadStatus::ok,
     0,
     {1, 1, 0.5, 2500, 2500, 1.5E-3f, -150, 0.25, 7, 0.25, 0},
     nullptr},
    {"integer forms",
     "+5 -0 -2147483648 2147483647",
     "iiii",
     ReadStatus::ok,
     0,
     {5, 0, -2147483648.0, 2147483647},
     nullptr},
    {"float range ends",
     "3.4028235E38 1e-50 1.4e-45",
     "fff",
     ReadStatus::ok,
     0,
     {std::numeric_limits<float>::max(), 0, std::numeric_limits<float>::denorm_min()},
     nullptr},
    {"integer holding 1.0", "1.0\nnext", "i", ReadStatus::wrong_kind, 1, {unset}, "next"},
    {"integer holding 1e3", "1e3", "i", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"integer out of range", "2147483648", "i", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"second value wrong", "1 x", "ii", ReadStatus::wrong_kind, 2, {1, unset}, nullptr},
    {"real without exponent digits", "1.5E", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"lone point", ".", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"infinity is no real", "inf", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"nan is no real", "nan", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"hexadecimal is no real", "0x10", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"overflow", "1e50", "f", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"just above the largest float",
     "3.4028236E38",
     "f",
     ReadStatus::wrong_kind,
     1,
     {unset},
     nullptr},
    {"repeat of a bad value", "2*x", "ii", ReadStatus::wrong_kind, 1, {unset, unset}, nullptr},
    {"repeat count 0", "0*5", "i", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"repeat without count", "*5", "i", ReadStatus::wrong_kind, 1, {unset}, nullptr},
    {"end of file inside a read",
     "1 2\n",
     "iii",
     ReadStatus::end_of_file,
     3,
     {1, 2, unset},
     nullptr},
    {"end of file at the start", "", "i", ReadStatus::end_of_file, 1, {unset}, nullptr, 0},
    {"end of file after empty lines",
     "\n \n",
     "i",
     ReadStatus::end_of_file,
     1,
     {unset},
     nullptr,
     0},
    {"first item after empty lines",
     "\n \t\n1,2\nnext",
     "ii",
     ReadStatus::ok,
     0,
     {1, 2},
     "next",
     3},
    {"null as the first item", "\n,2\nnext", "ii", ReadStatus::ok, 0, {unset, 2}, "next", 2},
    {"slash as the first item", "\n/\nnext", "i", ReadStatus::ok, 0, {unset}, "next", 2},
    {"no targets consume one line", "1 2 3\nnext", "", ReadStatus::ok, 0, {}, "next", 0},
    {"no targets consume an empty line", "\nnext", "", ReadStatus::ok, 0, {}, "next", 0},
    {"no targets at the end", "", "", ReadStatus::end_of_file, 0, {}, nullptr, 0},
    {"CR LF line ends", "1 2\r\n3\r\nnext\r\n", "iii", ReadStatus::ok, 0, {1, 2, 3}, "next"},
};

TEST(FreeForm, ReadsFromFileByTheRules) {
  const TestDir dir("freeform_test");
  for (const ReadCase& c : read_cases) {
    InputFile file;
    ASSERT_TRUE(file.open(write_temp_file(dir, c.contents)));
    Targets targets(c.kinds);
    const ReadResult result = read_free(file, targets.list);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.start_line, c.start_line) << c.what;
    // The target number is compared only for failures; rows that succeed carry a 0 that is not
    // checked.
    if (c.status != ReadStatus::ok) {
      EXPECT_EQ(result.target, c.target) << c.what;
    }
    // Must hold before the loop below, which indexes the targets by the length of expected.
    ASSERT_EQ(c.expected.size(), targets.kinds.size()) << c.what;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      if (targets.kinds[i] == 'i') {
        EXPECT_EQ(targets.integers[i], static_cast<int>(c.expected[i])) << c.what << " #" << i;
      } else {
        // The comparison is by value, so the "-0.0" entry matches an expected 0 whatever its sign;
        // the bitwise test further down covers signs of zero.
        EXPECT_EQ(targets.reals[i], static_cast<float>(c.expected[i])) << c.what << " #" << i;
      }
    }
    std::string line;
    if (c.next == nullptr) {
      EXPECT_FALSE(file.read_line(line)) << c.what << ": " << line;
    } else {
      EXPECT_TRUE(file.read_line(line)) << c.what;
      EXPECT_EQ(line, c.next) << c.what;
    }
  }
}

TEST(FreeForm, WrongKindNamesTheText) {
  const TestDir dir("freeform_test");
  InputFile file;
  ASSERT_TRUE(file.open(write_temp_file(dir, "12 3.5\n")));
  Targets targets("ii");
  const ReadResult result = read_free(file, targets.list);
  EXPECT_EQ(result.status, ReadStatus::wrong_kind);
  EXPECT_EQ(result.target, 2);
  // The whole item is reported, not just the part from which it stopped being an integer.
  EXPECT_EQ(result.text, "3.5");
  EXPECT_EQ(file.line_number(), 1);
}

TEST(FreeForm, RealsConvertStraightToFloat) {
  // 1.00000005960464477539062500001 lies just above the midpoint between 1 and the next float;
  // rounding through double would land on the midpoint and then go to 1.
  const TestDir dir("freeform_test");
  InputFile file;
  ASSERT_TRUE(file.open(write_temp_file(dir, "1.00000005960464477539062500001 0.1 0.3\n")));
  Targets targets("fff");
  ASSERT_EQ(read_free(file, targets.list).status, ReadStatus::ok);
  EXPECT_EQ(targets.reals[0], std::nextafter(1.0f, 2.0f));
  // These literals are rounded to float by the compiler, which gives an expectation independent of
  // the reader.
  EXPECT_EQ(targets.reals[1], 0.1f);
  EXPECT_EQ(targets.reals[2], 0.3f);
}

struct TextCase {
  const char* text;
  const char* kinds;
  ReadStatus status;
  std::vector<double> expected;
};

// Missing values and skipped ones differ: "1 1 0" over five targets fills the last two with 0,
// whereas a null or a slash leaves 99 in place. After the wrong kind in "1 1.0" the second target
// keeps 99 too.
TEST(FreeForm, ReadsFromTextWithMissingValuesAsZero) {
  const TextCase cases[] = {
      {"   1   1   0   0   0", "iiiii", ReadStatus::ok, {1, 1, 0, 0, 0}},
      {"   1   1   0", "iiiii", ReadStatus::ok, {1, 1, 0, 0, 0}},
      {"", "ii", ReadStatus::ok, {0, 0}},
      {"1 -1 2.5", "iif", ReadStatus::ok, {1, -1, 2.5}},
      {"1,,1", "iii", ReadStatus::ok, {1, unset, 1}},
      {"1 / 2", "iii", ReadStatus::ok, {1, unset, unset}},
      {"1 1.0", "ii", ReadStatus::wrong_kind, {1, unset}},
      {"anything", "", ReadStatus::ok, {}},
  };
  for (const TextCase& c : cases) {
    Targets targets(c.kinds);
    EXPECT_EQ(read_free_text(c.text, targets.list).status, c.status) << c.text;
    // No size check precedes this loop, so a row's expected list must not be longer than its
    // kinds.
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(targets.value(i), c.expected[i]) << c.text << " #" << i;
    }
  }
}

// With the arithmetic traps of a run enabled, conversions beyond the float range must not trap
// and must leave the traps in force.
TEST(FreeForm, OutOfRangeRealsDoNotTrap) {
  with_arithmetic_trap([] {
    // The largest float is about 3.4028235e38, so the third text is only just too big; the
    // exponent of the last does not even fit a 32-bit int.
    const char* texts[] = {"1e50", "-1e39", "3.4028236e38", "9.9e38", "1e999999999999"};
    for (const char* text : texts) {
      float value = 0.0f;
      // The braces build a one-element list whose ReadTarget points at value, so the read writes
      // straight into the local variable.
      EXPECT_EQ(read_free_text(text, {value}).status, ReadStatus::wrong_kind) << text;
    }
    // Preset to 1 so that the 0 checked below must have been stored by the read.
    float tiny = 1.0f;
    EXPECT_EQ(read_free_text("1e-50", {tiny}).status, ReadStatus::ok);
    EXPECT_EQ(tiny, 0.0f);
    float largest = 0.0f;
    EXPECT_EQ(read_free_text("3.4028235e38", {largest}).status, ReadStatus::ok);
    EXPECT_EQ(largest, std::numeric_limits<float>::max());
  });
}

// Short decimals take a quicker conversion than long ones; every form must still give the float
// that the correctly rounding conversion of the same text gives, bit for bit: digits either side
// of the point, up to nine digits (beyond 2^24 too), exponents in all three forms, both signs.
TEST(FreeForm, ShortDecimalsConvertLikeTheLibrary) {
  // A fixed seed makes every run generate the same texts, so a failure can be repeated.
  unsigned seed = 2024u;
  auto next = [&seed](unsigned range) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat with short periods, so they are shifted out before
    // the remainder gives a number from 0 to range - 1.
    return (seed >> 8) % range;
  };
  for (int trial = 0; trial < 200000; ++trial) {
    const unsigned digits = 1 + next(9);
    std::string mantissa;
    for (unsigned k = 0; k < digits; ++k) mantissa += static_cast<char>('0' + next(10));
    // With digits "123" the draw is 0 to 4: 0 gives ".123", 3 gives "123." and 4 gives "123".
    const unsigned point = next(digits + 2);  // digits + 1: no point at all
    std::string text =
        (next(2) != 0 ? "-" : "") +
        (point <= digits ? mantissa.substr(0, point) + "." + mantissa.substr(point) : mantissa);
    // Same number in a spelling strtof accepts, which knows neither the D exponent nor one without
    // a letter.
    std::string standard = text;
    const unsigned form = next(4);
    if (form != 0) {
      // From -12 to 12. With at most nine digits, nonzero values lie between 1e-21 and 1e21, well
      // inside the normal float range, so each text must read as ok.
      const int exponent = static_cast<int>(next(25)) - 12;
      const std::string number = std::to_string(exponent);
      // The form without a letter needs its sign: "1.5" followed by a bare 3 would read as 1.53.
      const std::string signed_number = exponent < 0 ? number : "+" + number;
      text += form == 1 ? "E" + number : form == 2 ? "D" + number : signed_number;
      standard += "E" + number;
    }
    float value = 7.0f;
    ASSERT_EQ(read_free_text(text, {value}).status, ReadStatus::ok) << text;
    const float expected = std::strtof(standard.c_str(), nullptr);
    // Comparing bytes also tells -0 from 0, which == would treat as equal; texts such as "-0." do
    // come up.
    ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0)
        << text << " gives " << value << ", not " << expected;
  }
}

}  // namespace
