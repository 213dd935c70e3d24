// The read-back of a statistics file by the plot factor step, on any text. Setting bytes: 0: bit 0
// monthly data; 1: the number of variables less 1 (0 to 29). The rest is the statistics file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/dimension.h"
#include "fuzz_support.h"
#include "report/plot_factors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Input input(data, size, 2);
  const int data_kind = input.setting(0, 2);
  const int nvar = input.setting(1, max_vars) + 1;
  static const std::string path = fuzz::work_path("stats.txt");
  fuzz::write_file(path, input.file());
  // The plot factor file is written in the working directory: the target's own while it runs.
  static const std::string home = [] {
    char* here = getcwd(nullptr, 0);
    const std::string dir = here != nullptr ? here : ".";
    std::free(here);
    return dir;
  }();
  if (chdir(fuzz::work_dir().c_str()) != 0) std::abort();
  fuzz::run_reader([&] { SCALE_STAT(path, nvar, 1, max_vars, data_kind); });
  if (chdir(home.c_str()) != 0) std::abort();
  return 0;
}
