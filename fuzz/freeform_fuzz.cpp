// The free-form reader on any text. Setting bytes: the number of targets (0 to 15) and, by bits,
// which of them are integers; the rest is the file, read until it ends (or 200 reads), and read
// once more as one text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/freeform.h"
#include "common/text_file.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t prefix_length = 3;
constexpr int max_reads = 200;

void check_reals(const std::vector<float>& reals) {
  for (const float x : reals) fuzz::check(std::isfinite(x), "a real read is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Input input(data, size, prefix_length);
  const int n = input.setting(0, 16);
  const int kinds = input.setting(1, 256) | input.setting(2, 256) << 8;
  static const std::string path = fuzz::work_path("free.txt");
  fuzz::write_file(path, input.file());
  fuzz::run_reader([&] {
    std::vector<int> integers(n, 0);
    std::vector<float> reals(n, 0.0f);
    std::vector<ReadTarget> targets;
    for (int k = 0; k < n; ++k) {
      if ((kinds >> k & 1) != 0) {
        targets.emplace_back(integers[k]);
      } else {
        targets.emplace_back(reals[k]);
      }
    }
    InputFile file;
    file.open_or_fail(path);
    for (int read = 0; read < max_reads; ++read) {
      const ReadResult result = read_free(file, targets);
      check_reals(reals);
      fuzz::check(
          result.status != ReadStatus::wrong_kind || (result.target >= 1 && result.target <= n),
          "a failed read names no target that was due");
      if (result.status == ReadStatus::end_of_file) break;
    }
    file.close();
    const ReadResult whole = read_free_text(input.file(), targets);
    check_reals(reals);
    fuzz::check(whole.status != ReadStatus::end_of_file, "a read of one text met an end of file");
  });
  return 0;
}
