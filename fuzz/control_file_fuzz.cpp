// The control file reader on any text: the input is the whole control file.
#include <cstddef>
#include <cstdint>

#include "common/settings.h"
#include "driver/control_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Input input(data, size, 0);
  static const std::string path = fuzz::work_path("basic.dat");
  fuzz::write_file(path, input.file());
  fuzz::run_reader([] {
    RunSettings settings;
    settings.months_per_year = 12;  // as the run driver fixes it
    read_control_file(path, settings);
  });
  return 0;
}
