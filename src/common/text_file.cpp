#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool InputFile::open(const std::string& path) {
  path_ = path;
  contents_.clear();
  position_ = last_start_ = 0;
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
  // The whole file is read at once, straight into the buffer that the lines are taken from: first
  // its size and one byte more (so that a file that did not grow ends in the first read), then in
  // further chunks while it is still growing.
  constexpr std::size_t growth = 1 << 20;
  std::size_t chunk = static_cast<std::size_t>(status.st_size) + 1;
  std::size_t size = 0;
  for (;; chunk = growth) {
    contents_.resize(size + chunk);
    const std::size_t got = std::fread(contents_.data() + size, 1, chunk, file);
    size += got;
    if (got < chunk) break;
  }
  contents_.resize(size);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) fail("cannot read " + path);
  return true;
}

void InputFile::open_or_fail(const std::string& path, const std::string& what) {
  if (!open(path)) fail("cannot open " + what + " " + path + ": " + error_);
}

bool InputFile::read_line(std::string& line) {
  if (position_ >= contents_.size()) return false;
  last_start_ = position_;
  const char* begin = contents_.data() + position_;
  const void* newline = std::memchr(begin, '\n', contents_.size() - position_);
  const std::size_t end =
      newline == nullptr
          ? contents_.size()
          : static_cast<std::size_t>(static_cast<const char*>(newline) - contents_.data());
  std::size_t stop = end;
  if (stop > position_ && contents_[stop - 1] == '\r') --stop;
  line.assign(begin, stop - position_);
  position_ = end < contents_.size() ? end + 1 : end;
  ++line_number_;
  return true;
}

void InputFile::step_back() {
  if (position_ == last_start_) return;
  position_ = last_start_;
  --line_number_;
}

void InputFile::close() {
  contents_.clear();
  contents_.shrink_to_fit();
  position_ = last_start_ = 0;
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
