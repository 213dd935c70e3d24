/*
 * Stops a run whose output names would overwrite an input or one another. Names are paired with
 * their setting and resolved once to an identity; outputs are then compared with the inputs, and
 * after that among themselves. The first match ends the run through fail, so a clash with an input
 * is reported ahead of one between outputs. The check has to come before the first output is
 * opened for writing.
 */
#include "driver/file_clash.h"

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "common/fail.h"
#include "common/text_file.h"
#include "report/plot_factors.h"

namespace {

// What makes two names the same file: the (device, inode) pair of a file that exists, the
// canonical path of one that does not yet.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string canonical;

  // An existing file never equals one that does not exist yet. The device is compared as well
  // because inode numbers are unique only within one file system.
  bool operator==(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : canonical == other.canonical;
  }
};

FileIdentity identity_of(const std::string& path) {
  FileIdentity identity;
  struct stat status;
  // stat follows symbolic links, so a link gets the identity of its target. Any failure of stat,
  // not just an absent file, leads to the comparison by path.
  if (::stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
  }
  std::error_code error;
  // Resolves the leading part of the path that exists and normalises the rest as text, so out.dat
  // and sub/../out.dat agree before either is created.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  if (error) canonical = std::filesystem::absolute(path, error).lexically_normal();
  identity.canonical = canonical.string();
  return identity;
}

struct NamedFile {
  std::string setting;
  std::string path;
  FileIdentity identity;
};

NamedFile named_file(const std::string& setting, const std::string& path) {
  return {setting, path, identity_of(path)};
}

std::string same_file_text(const NamedFile& a, const NamedFile& b) {
  return a.path == b.path ? a.path : a.path + " (as " + b.path + ")";
}

}  // namespace

void check_file_clashes(const RunSettings& s, const std::string& control_path) {
  const std::vector<NamedFile> inputs = {
      named_file("the control file", control_path),
      named_file("obs_cal_file", trim_trailing_blanks(s.obs_cal_file)),
      named_file("obs_val_file", trim_trailing_blanks(s.obs_val_file)),
      named_file("model_cal_file", trim_trailing_blanks(s.model_cal_file)),
      named_file("model_val_file", trim_trailing_blanks(s.model_val_file)),
  };
  std::vector<NamedFile> outputs = {
      named_file("corrected_cal_file", trim_trailing_blanks(s.corrected_cal_file)),
      named_file("corrected_val_file", trim_trailing_blanks(s.corrected_val_file)),
      named_file("stats_raw_cal_file", trim_trailing_blanks(s.stats_raw_cal_file)),
      named_file("stats_raw_val_file", trim_trailing_blanks(s.stats_raw_val_file)),
      named_file("stats_corrected_cal_file", trim_trailing_blanks(s.stats_corrected_cal_file)),
      named_file("stats_corrected_val_file", trim_trailing_blanks(s.stats_corrected_val_file)),
  };
  // These names come from no setting, but a setting can still collide with one, for example by
  // naming P3_fact.plt.
  for (int number = 1; number <= 4; ++number) {
    const std::string name = plot_factor_file_name(number);
    outputs.push_back(named_file("the plot factor file " + name, name));
  }

  for (const NamedFile& output : outputs) {
    for (const NamedFile& input : inputs) {
      if (output.identity == input.identity) {
        fail("the output " + output.setting + " names the input " + input.setting + ", " +
             same_file_text(output, input) + "; writing it would destroy the input");
      }
    }
  }
  for (std::size_t a = 0; a < outputs.size(); ++a) {
    // Starting after a compares each pair once and never an output with itself.
    for (std::size_t b = a + 1; b < outputs.size(); ++b) {
      if (outputs[a].identity == outputs[b].identity) {
        fail("the outputs " + outputs[a].setting + " and " + outputs[b].setting +
             " name the same file, " + same_file_text(outputs[a], outputs[b]) +
             "; each output needs a file of its own");
      }
    }
  }
}
