#pragma once
// What every fuzz target shares: a working directory of its own, the input split into a fixed
// prefix of settings bytes and the file text after it, and the check of a reader's outcome.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// A directory of this process's own, made on first use, for the files a target writes and reads.
const std::string& work_dir();

// The path of a file named `name` in work_dir().
std::string work_path(const std::string& name);

// Writes the bytes to the file at path (created or emptied).
void write_file(const std::string& path, const std::string& bytes);

// One fuzz input: its first prefix_length bytes choose the settings (a byte past the end of the
// input reads as 0); the bytes after them are the file.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size, std::size_t prefix_length);
  // Setting byte i (from 0) of the prefix, reduced to 0 .. range - 1.
  int setting(std::size_t i, int range) const;
  const std::string& file() const { return file_; }

 private:
  std::string prefix_;
  std::string file_;
};

// Runs the reader with the arithmetic-fault traps of a run switched on (a trap is a finding, as
// it ends a real run with a message that names no input). A run-ending error is an expected
// outcome, but its message must be one line of printable text, as must every warning (which goes
// nowhere else); anything else aborts, which the fuzzer reports with the input.
void run_reader(const std::function<void()>& reader);

// Aborts with the text when a property of a reader's result does not hold.
void check(bool holds, const std::string& what);

}  // namespace fuzz
