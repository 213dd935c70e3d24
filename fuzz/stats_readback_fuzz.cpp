// The read-back of a statistics file by the plot factor step, on any text. Setting bytes: 0: bit 0
// monthly data; 1: the number of variables less 1 (0 to 29). The rest is the statistics file.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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
  fuzz::run_reader([&] {
    SCALE_STAT(path, nvar, 1, max_vars, data_kind);
    // No NaN or infinity reaches the plot factor file.
    std::ifstream plot(plot_factor_file_name(1));
    std::string text((std::istreambuf_iterator<char>(plot)), std::istreambuf_iterator<char>());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    fuzz::check(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos,
                "the plot factor file holds a value that is not finite");
  });
  if (chdir(home.c_str()) != 0) std::abort();
  return 0;
}
