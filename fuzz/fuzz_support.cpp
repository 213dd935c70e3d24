#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/fail.h"

namespace fuzz {

namespace {

// The console of the readers goes nowhere: the fuzzer reports on standard error.
bool console_silenced = [] {
  // Flushed first, so text already buffered still reaches the real standard output. Replacing the
  // descriptor silences C and C++ output alike.
  std::fflush(stdout);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  return true;
}();

bool printable_line(const std::string& text) {
  bool one_line = !text.empty();
  for (const char c : text) one_line = one_line && c >= ' ' && c <= '~';
  return one_line;
}

// A warning of a reader is checked as a run-ending message is, and kept out of the fuzzer's log.
void check_warning(const std::string& line) {
  check(printable_line(line), "a warning is not one line of printable text: \"" + line + "\"");
}

bool warnings_checked = [] {
  set_warning_sink(check_warning);
  return true;
}();

void remove_work_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(work_dir(), ignored);
}

}  // namespace

const std::string& work_dir() {
  // Never destroyed, so that the exit handler that removes the directory still finds its name.
  static const std::string& dir = *new std::string([] {
    // Memory-backed when the machine has it: each input is written to a file and read back.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    // An unset TMPDIR lets /dev/shm take over; one set to empty text stays with /tmp.
    if (tmp == nullptr && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    std::string pattern = base + "/halvet_fuzz_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }());
  // Registered once, after the directory exists. abort() skips exit handlers, so a finding leaves
  // the directory behind.
  static const bool removed_at_exit = std::atexit(remove_work_dir) == 0;
  (void)removed_at_exit;
  return dir;
}

std::string work_path(const std::string& name) { return work_dir() + "/" + name; }

void write_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // fclose is checked too, because buffered bytes may fail to reach the file until then.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

Input::Input(const uint8_t* data, std::size_t size, std::size_t prefix_length) {
  const char* bytes = reinterpret_cast<const char*>(data);
  // An input shorter than the prefix is all settings: 2 bytes with a prefix of 3 leave an empty
  // file.
  const std::size_t taken = size < prefix_length ? size : prefix_length;
  prefix_.assign(bytes, taken);
  file_.assign(bytes + taken, size - taken);
}

int Input::setting(std::size_t i, int range) const {
  // Without the unsigned cast, byte 255 would be -1 where char is signed, and the remainder could
  // be negative. As it is, 255 with range 16 gives 15. The range must be above 0.
  const int byte = i < prefix_.size() ? static_cast<unsigned char>(prefix_[i]) : 0;
  return byte % range;
}

void check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

void run_reader(const std::function<void()>& reader) {
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  try {
    reader();
  } catch (const RunEnded& ended) {
    fedisableexcept(FE_ALL_EXCEPT);
    const std::string& message = ended.message();
    check(printable_line(message),
          "the run-ending message is not one line of printable text: \"" + message + "\"");
    return;
  }
  fedisableexcept(FE_ALL_EXCEPT);
}

}  // namespace fuzz
