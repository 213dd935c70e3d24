#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/fail.h"

namespace {
std::string reason() { return std::strerror(errno); }
}  // namespace

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::open(const std::string& path) {
  if (file_ != nullptr) close();
  path_ = path;
  // Opening a FIFO for writing would wait for a reader without end.
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    fail("cannot open " + path + " for writing: it is a FIFO, not a regular file");
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) fail("cannot open " + path + " for writing: " + reason());
  // Lines go out in blocks of the buffer's size rather than of the file system's block.
  buffer_.resize(1 << 18);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

void OutputFile::write_line(const std::string& line) {
  if (file_ == nullptr) fail("write to " + path_ + ", which is not open");
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
      std::fwrite("\r\n", 1, 2, file_) != 2) {
    fail("cannot write to " + path_ + ": " + reason());
  }
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fail("cannot close " + path_ + ": " + reason());
}

InputFile::~InputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool InputFile::open(const std::string& path) {
  close();
  path_ = path;
  line_number_ = 0;
  error_.clear();
  // Opened without waiting, so that a FIFO or device in place of the file is refused rather than
  // blocking the run; for a regular file the flag changes nothing.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    error_ = reason();
    return false;
  }
  struct stat status;
  if (::fstat(descriptor, &status) != 0) {
    error_ = reason();
    ::close(descriptor);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error_ = S_ISDIR(status.st_mode) ? "it is a directory, not a regular file"
                                     : "it is not a regular file";
    ::close(descriptor);
    return false;
  }
  std::FILE* file = fdopen(descriptor, "rb");
  if (file == nullptr) {
    error_ = reason();
    ::close(descriptor);
    return false;
  }
  file_ = file;
  // A block as large as the file and one byte more (a file that did not grow ends in its first
  // block), at least 4 KiB and at most 1 MiB.
  const std::size_t one_more = static_cast<std::size_t>(status.st_size) + 1;
  block_ = std::min<std::size_t>(std::max<std::size_t>(one_more, 1 << 12), 1 << 20);
  return true;
}

bool InputFile::read_block() {
  if (file_ == nullptr) return false;
  // Lines before the one last read are never given again.
  if (last_start_ > 0) {
    std::copy(contents_.begin() + static_cast<long>(last_start_),
              contents_.begin() + static_cast<long>(size_), contents_.begin());
    size_ -= last_start_;
    position_ -= last_start_;
    last_start_ = 0;
  }
  if (contents_.size() < size_ + block_) contents_.resize(size_ + block_);
  const std::size_t got = std::fread(contents_.data() + size_, 1, block_, file_);
  size_ += got;
  if (got < block_) {
    const bool failed = std::ferror(file_) != 0;
    std::fclose(file_);
    file_ = nullptr;
    if (failed) fail("cannot read " + path_);
  }
  return got > 0;
}

void InputFile::open_or_fail(const std::string& path, const std::string& what) {
  if (!open(path)) fail("cannot open " + what + " " + path + ": " + error_);
}

bool InputFile::read_line(std::string& line) {
  // The line last read (from last_start_) stays in the buffer until this one is found, so that a
  // step back after the end of the file gives it again.
  const void* newline = nullptr;
  std::size_t searched = position_;
  for (;;) {
    if (searched < size_) {
      newline = std::memchr(contents_.data() + searched, '\n', size_ - searched);
    }
    if (newline != nullptr) break;
    searched = size_;
    const std::size_t dropped = last_start_;  // read_block moves the buffer down by this
    if (!read_block()) break;
    searched -= dropped;
  }
  if (position_ >= size_) return false;
  last_start_ = position_;
  const char* begin = contents_.data() + position_;
  const std::size_t end =
      newline == nullptr
          ? size_
          : static_cast<std::size_t>(static_cast<const char*>(newline) - contents_.data());
  std::size_t stop = end;
  if (stop > position_ && contents_[stop - 1] == '\r') --stop;
  line.assign(begin, stop - position_);
  position_ = end < size_ ? end + 1 : end;
  ++line_number_;
  return true;
}

void InputFile::step_back() {
  if (position_ == last_start_) return;
  position_ = last_start_;
  --line_number_;
}

void InputFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  contents_.clear();
  contents_.shrink_to_fit();
  size_ = position_ = last_start_ = 0;
  line_number_ = 0;
}

std::string text_field(const std::string& line, int first, int width) {
  std::string field;
  if (first - 1 < static_cast<int>(line.size())) field = line.substr(first - 1, width);
  field.resize(width, ' ');
  return field;
}

std::string trim_trailing_blanks(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string pad_to(const std::string& text, int width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}
