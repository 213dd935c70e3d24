/*
 * Compares escaped texts with their expected spelling, then checks where long tokens are cut.
 */
#include "common/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Printable, EscapesEveryByteOutsidePrintableAscii) {
  // The literal is split after \x01 because a hexadecimal escape would swallow the b as a digit.
  // Texts holding a zero byte need an explicit length.
  const struct {
    std::string text, shown;
  } rows[] = {
      {"12.5x", "12.5x"},
      {std::string("a\x01"
                   "b",
                   3),
       "a\\x01b"},
      {std::string("\0\t\r\n", 4), "\\x00\\x09\\x0d\\x0a"},
      {"\x7f\x80\xff", "\\x7f\\x80\\xff"},
      {"~ !", "~ !"},
  };
  for (const auto& row : rows) EXPECT_EQ(printable(row.text), row.shown) << row.shown;
}

TEST(Printable, TokensAreCutAfterTheirEscapes) {
  EXPECT_EQ(printable_token(std::string(40, 'a')), std::string(40, 'a'));
  EXPECT_EQ(printable_token(std::string(41, 'a')), std::string(40, 'a') + "...");
  // The limit counts input bytes: three are kept, though they show as six characters.
  EXPECT_EQ(printable_token("ab\x02"
                            "cd",
                            3),
            "ab\\x02...");
}

}  // namespace
