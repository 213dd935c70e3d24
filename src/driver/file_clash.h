#pragma once
#include <string>

#include "common/settings.h"

// Ends the run when one of the ten output files of a run (the two corrected series files, the
// four statistics files and their four plot factor files) is the control file at control_path or
// one of the four series files, or is the file of another output. Every name is resolved to the
// file it will be: a file that exists by device and inode (so another spelling, a link or a hard
// link is the same file); one that does not by the canonical path of its directory and its last
// component, after following any symbolic link, dangling or not, in its place. The two corrected
// series may share a character device (such as /dev/null), which loses nothing. Also ends the run
// when a name is a loop or too long a chain of symbolic links, and when a statistics file exists
// and is not a regular file, since each is read back after it is written. The message names the
// settings and the files. Nothing is opened or written.
void check_file_clashes(const RunSettings& settings, const std::string& control_path);
