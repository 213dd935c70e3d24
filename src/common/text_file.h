#pragma once
#include <cstdio>
#include <string>
#include <vector>

// A text file written line by line. open() creates or empties the file; every line ends with
// CR LF, the last one too. A failed open, write or close ends the run naming the file.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void open(const std::string& path);
  void write_line(const std::string& line);
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;  // the stream's buffer, kept until the file is closed
};

// A text file read line by line; lines may end with CR LF or LF alone (the ending is not part
// of the line). step_back() makes the next read_line() give the line last read again. The file
// is read a block at a time, so that a long file is never held whole; a failed read ends the run
// naming the file.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens the file; false when it cannot be opened or is not a regular file (a FIFO or device
  // is refused without waiting on it), with the reason in open_error().
  bool open(const std::string& path);
  // Opens the file or ends the run with "cannot open <what> <path>: <reason>".
  void open_or_fail(const std::string& path, const std::string& what = "input file");
  const std::string& open_error() const { return error_; }
  // Gives the next line; false at end of file.
  bool read_line(std::string& line);
  void step_back();
  // The number (from 1) of the line last read; 0 before the first.
  int line_number() const { return line_number_; }
  const std::string& path() const { return path_; }
  void close();

 private:
  // Reads the next block onto the end of contents_ (what lies before last_start_ is dropped
  // first); false at the end of the file.
  bool read_block();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
  std::size_t block_ = 1 << 20;  // bytes read at a time, fixed when the file is opened
  std::vector<char> contents_;   // the unread part of the file read so far, from last_start_
  std::size_t size_ = 0;         // bytes of contents_ in use
  std::size_t position_ = 0;
  std::size_t last_start_ = 0;
  int line_number_ = 0;
};

// A fixed-width text field read from a line as "(a)" or "(A12,A80)" read it: columns first to
// first + width - 1 of the line, filled up with blanks.
std::string text_field(const std::string& line, int first, int width);

// The text without its trailing blanks (a stored name becomes a path).
std::string trim_trailing_blanks(const std::string& text);

// The text filled up with blanks, or cut, to exactly width characters.
std::string pad_to(const std::string& text, int width);
