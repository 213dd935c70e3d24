#pragma once
#include <string>

#include "common/settings.h"

// Ends the run when one of the ten output files of a run (the two corrected series files, the
// four statistics files and their four plot factor files) is the control file at control_path or
// one of the four series files, or is the file of another output. Names are compared as files:
// for a file that exists, by device and inode (so another spelling, a link or a hard link is the
// same file); for one that does not, by its canonical path. The message names both settings and
// the file. Nothing is opened or written.
void check_file_clashes(const RunSettings& settings, const std::string& control_path);
