#include "platform/device/linux_memory_source.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace device {

namespace {

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  if (!(in && content << in.rdbuf())) return std::nullopt;
  return content.str();
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

template <class Number>
std::optional<Number> number(std::string_view text) {
  text = trimmed(text);
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    const auto end = text.find('\n');
    result.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const auto end = std::min(line.find(' ', start), line.size());
    result.push_back(line.substr(start, end - start));
    at = end;
  }
  return result;
}

// "RssAnon:     156 kB" -> 159744.
std::optional<std::int64_t> statusBytes(std::string_view status, std::string_view key) {
  for (auto line : lines(status)) {
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
    auto value = trimmed(line.substr(key.size() + 1));
    if (!value.ends_with(" kB")) return std::nullopt;
    const auto kilobytes = number<std::int64_t>(value.substr(0, value.size() - 3));
    if (!kilobytes || *kilobytes < 0 || *kilobytes > std::numeric_limits<std::int64_t>::max() / 1024) return std::nullopt;
    return *kilobytes * 1024;
  }
  return std::nullopt;
}

// "/a/b/./" and "/a/b/" -> "/a/b", so that walking up with parent_path() meets the mount point.
std::filesystem::path normalFolder(const std::filesystem::path& path) {
  auto normal = path.lexically_normal();
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

}  // namespace

// The physical footprint is the memory the process alone is charged for and cannot give back
// without losing data: its dirty private pages, whether resident or pushed out. On Linux that is
// the anonymous resident set (RssAnon) plus what of it was swapped out (VmSwap); file-backed
// pages are left out because the kernel can drop and re-read them.
std::optional<std::int64_t> footprintFromStatus(std::string_view status) {
  const auto anonymous = statusBytes(status, "RssAnon");
  if (!anonymous) return std::nullopt;
  const auto swapped = statusBytes(status, "VmSwap").value_or(0);
  return *anonymous + swapped;
}

std::optional<CgroupLocation> cgroupLocation(std::string_view procCgroup, std::string_view mountinfo) {
  std::optional<std::string_view> path;
  for (auto line : lines(procCgroup)) {
    if (line.starts_with("0::")) path = line.substr(3);
  }
  if (!path) return std::nullopt;
  // mountinfo: "id parent major:minor root mount-point options [optional...] - type source super".
  for (auto line : lines(mountinfo)) {
    const auto parts = fields(line);
    const auto separator = std::find(parts.begin(), parts.end(), "-");
    if (parts.size() < 5 || separator == parts.end() || separator + 1 == parts.end() || *(separator + 1) != "cgroup2") {
      continue;
    }
    const std::filesystem::path root(parts[3]);
    const std::filesystem::path mountPoint(parts[4]);
    const auto relative = std::filesystem::path(*path).lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") continue;
    return CgroupLocation{normalFolder(mountPoint), normalFolder(mountPoint / relative)};
  }
  return std::nullopt;
}

std::uint64_t availableInCgroup(const CgroupLocation& location) {
  const auto top = normalFolder(location.mountPoint);
  auto directory = normalFolder(location.directory);
  const auto below = directory.lexically_relative(top);
  if (below.empty() || *below.begin() == "..") return 0;
  std::optional<std::uint64_t> least;
  for (;; directory = directory.parent_path()) {
    const auto limitText = readFile(directory / "memory.max");
    const auto limit = limitText ? number<std::uint64_t>(*limitText) : std::nullopt;  // "max": none
    const auto usageText = limit ? readFile(directory / "memory.current") : std::nullopt;
    if (const auto usage = usageText ? number<std::uint64_t>(*usageText) : std::nullopt) {
      const std::uint64_t room = *limit > *usage ? *limit - *usage : 0;
      least = least ? std::min(*least, room) : room;
    }
    if (directory == top) break;
  }
  return least.value_or(0);
}

int LinuxMemorySource::taskVmInfo(TaskVmInfo& info) const {
  const auto status = readFile("/proc/self/status");
  const auto footprint = status ? footprintFromStatus(*status) : std::nullopt;
  if (!footprint) return kKernFailure;
  info.physicalFootprint = *footprint;
  return kKernSuccess;
}

std::uint64_t LinuxMemorySource::availableMemory() const {
  const auto procCgroup = readFile("/proc/self/cgroup");
  const auto mountinfo = readFile("/proc/self/mountinfo");
  if (!procCgroup || !mountinfo) return 0;
  const auto location = cgroupLocation(*procCgroup, *mountinfo);
  return location ? availableInCgroup(*location) : 0;
}

}  // namespace device
