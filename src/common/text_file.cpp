#include "common/text_file.h"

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
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // The whole file is read at once, straight into the buffer that the lines are taken from.
  constexpr std::size_t chunk = 1 << 20;
  std::size_t size = 0;
  for (;;) {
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

void InputFile::open_or_fail(const std::string& path) {
  if (!open(path)) fail("cannot open input file " + path + ": " + reason());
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
