#pragma once

// One run of the host executable: its arguments, its standard output and error read to the end,
// and its exit status.

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct HostRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

HostRun runHost(const std::filesystem::path& executable, const std::vector<std::string>& arguments);

}  // namespace e2e
