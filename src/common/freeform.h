#pragma once
#include <string>
#include <vector>

#include "common/text_file.h"

// One variable of a free-form read: an integer or a single-precision real.
struct ReadTarget {
  ReadTarget(int& value) : integer(&value) {}
  ReadTarget(float& value) : real(&value) {}
  int* integer = nullptr;
  float* real = nullptr;
};

enum class ReadStatus { ok, end_of_file, wrong_kind };

// The outcome of a read: its status and, when it failed, the number of the target (from 1) that
// was due and the offending text; start_line is the line of its first item (a value, a null or a
// slash), for read_free the file's line number and for read_free_text 1, or 0 when it met none.
struct ReadResult {
  ReadStatus status = ReadStatus::ok;
  int target = 0;
  std::string text;
  int start_line = 0;
};

// Reads the targets free-form from the next unread lines: separators are blanks, TABs, commas and
// line ends; empty lines are passed over; the rest of the line of the last value is discarded; a
// read of no targets consumes one line. Two commas (or a comma at the start of the read) leave a
// target unchanged, a slash ends the read, r*v stands for r copies of v and r* for r nulls.
// Integers are a sign and digits only, within int; reals 1, 1., .5, 2.5E3, 2.5D3 or 1.5-3,
// converted straight to the nearest float (beyond the float range: wrong_kind; below it: 0 or a
// subnormal). No floating-point trap fires on any text. The end of the file before the last
// target is end_of_file; a read of no targets at the end of the file is end_of_file too. Targets
// read before a failure keep their new values.
ReadResult read_free(InputFile& file, const std::vector<ReadTarget>& targets);

// Reads the targets free-form from one text, by the same rules; targets beyond its end read as 0
// (never end_of_file).
ReadResult read_free_text(const std::string& text, const std::vector<ReadTarget>& targets);
