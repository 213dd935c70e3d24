#include "common/freeform.h"

#include "common/fail.h"

ReadResult read_free(InputFile& file, const std::vector<ReadTarget>&) {
  fail("free-form reading not built: " + file.path());
}

ReadResult read_free_text(const std::string&, const std::vector<ReadTarget>&) {
  fail("free-form reading not built");
}
