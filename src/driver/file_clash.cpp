#include "driver/file_clash.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/fail.h"
#include "common/text_file.h"
#include "report/plot_factors.h"

namespace {

namespace fs = std::filesystem;

// The most symbolic links the system follows in a row before it gives up with ELOOP.
constexpr int max_link_chain = 40;

// What makes two names the same file: the (device, inode) pair of a file that exists, the
// absolute path a file that does not exist yet will be created at.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;  // the type of an existing file, links followed
  std::string created_path;

  bool operator==(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode
                  : created_path == other.created_path;
  }
};

enum class Role { input, corrected_series, statistics, plot_factors };

struct NamedFile {
  std::string setting;
  std::string path;
  Role role;
  FileIdentity identity;
};

[[noreturn]] void fail_link_loop(const std::string& setting, const std::string& path) {
  fail("cannot follow the symbolic links of " + setting + ", " + path +
       ": they form a loop or too long a chain");
}

// Where opening a name that does not exist would create the file: in the canonical form of its
// directory, which the file system resolves (a "dir/.." follows dir when it is a link), under its
// last component. A name whose directory does not exist or that ends in no file name cannot be
// created; it is compared by its weakly canonical path.
std::string created_path_of(const fs::path& name) {
  const fs::path leaf = name.filename();
  std::error_code error;
  if (!leaf.empty() && leaf != "." && leaf != "..") {
    const fs::path parent = name.parent_path();
    const fs::path directory = fs::canonical(parent.empty() ? fs::path(".") : parent, error);
    if (!error) return (directory / leaf).string();
  }
  fs::path canonical = fs::weakly_canonical(name, error);
  if (error) canonical = fs::absolute(name, error).lexically_normal();
  return canonical.string();
}

FileIdentity identity_of(const std::string& setting, const std::string& path) {
  FileIdentity identity;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.mode = status.st_mode;
    return identity;
  }
  if (errno == ELOOP) fail_link_loop(setting, path);
  // A dangling symbolic link in place of the name is followed as opening it for writing follows
  // it: a relative target from the link's directory, through a chain of links.
  fs::path name = path;
  for (int links = 0;; ++links) {
    struct stat link_status;
    if (::lstat(name.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) break;
    if (links == max_link_chain) fail_link_loop(setting, path);
    std::error_code error;
    const fs::path target = fs::read_symlink(name, error);
    if (error) break;
    name = target.is_absolute() ? target : name.parent_path() / target;
  }
  identity.created_path = created_path_of(name);
  return identity;
}

// Names in the settings are blank-padded as the control file leaves them.
NamedFile named_file(const std::string& setting, const std::string& padded_path, Role role) {
  const std::string path = trim_trailing_blanks(padded_path);
  return {setting, path, role, identity_of(setting, path)};
}

std::string same_file_text(const NamedFile& a, const NamedFile& b) {
  return a.path == b.path ? a.path : a.path + " (as " + b.path + ")";
}

// Writing the corrected series into a character device such as /dev/null loses nothing, however
// many of them name it.
bool may_share(const NamedFile& a, const NamedFile& b) {
  return a.role == Role::corrected_series && b.role == Role::corrected_series &&
         a.identity.exists && S_ISCHR(a.identity.mode);
}

}  // namespace

void check_file_clashes(const RunSettings& s, const std::string& control_path) {
  const std::vector<NamedFile> inputs = {
      named_file("the control file", control_path, Role::input),
      named_file("obs_cal_file", s.obs_cal_file, Role::input),
      named_file("obs_val_file", s.obs_val_file, Role::input),
      named_file("model_cal_file", s.model_cal_file, Role::input),
      named_file("model_val_file", s.model_val_file, Role::input),
  };
  std::vector<NamedFile> outputs = {
      named_file("corrected_cal_file", s.corrected_cal_file, Role::corrected_series),
      named_file("corrected_val_file", s.corrected_val_file, Role::corrected_series),
      named_file("stats_raw_cal_file", s.stats_raw_cal_file, Role::statistics),
      named_file("stats_raw_val_file", s.stats_raw_val_file, Role::statistics),
      named_file("stats_corrected_cal_file", s.stats_corrected_cal_file, Role::statistics),
      named_file("stats_corrected_val_file", s.stats_corrected_val_file, Role::statistics),
  };
  for (int number = 1; number <= 4; ++number) {
    const std::string name = plot_factor_file_name(number);
    outputs.push_back(named_file("the plot factor file " + name, name, Role::plot_factors));
  }

  for (const NamedFile& output : outputs) {
    for (const NamedFile& input : inputs) {
      if (output.identity == input.identity) {
        fail("the output " + output.setting + " names the input " + input.setting + ", " +
             same_file_text(output, input) + "; writing it would destroy the input");
      }
    }
  }
  for (const NamedFile& output : outputs) {
    if (output.role == Role::statistics && output.identity.exists &&
        !S_ISREG(output.identity.mode)) {
      fail("the output " + output.setting + ", " + output.path +
           ", must be a regular file: a statistics file is read back after it is written");
    }
  }
  for (std::size_t a = 0; a < outputs.size(); ++a) {
    for (std::size_t b = a + 1; b < outputs.size(); ++b) {
      if (outputs[a].identity == outputs[b].identity && !may_share(outputs[a], outputs[b])) {
        fail("the outputs " + outputs[a].setting + " and " + outputs[b].setting +
             " name the same file, " + same_file_text(outputs[a], outputs[b]) +
             "; each output needs a file of its own");
      }
    }
  }
}
