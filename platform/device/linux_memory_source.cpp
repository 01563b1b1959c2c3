/*
 * Parses what Linux shows in /proc and in the cgroup control files, read afresh below root_ on
 * each call, into a footprint and a tightest memory limit. Small text helpers (trimming, line and
 * field splitting, strict number parsing) feed two functions. footprintFromStatus adds two status
 * entries; cgroupLocations matches the process's cgroup paths against the cgroup mounts.
 * limitInCgroup walks each found folder up to its mount, keeping the smallest limit.
 * LinuxMemorySource adds the resource limits to that and takes off the footprint. A missing or
 * unparsable file means no figure rather than an error.
 */
#include "platform/device/linux_memory_source.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace device {

namespace {

// cgroup v1 shows "no limit" as the largest page-aligned counter (9223372036854771712); nothing
// this large is a real limit.
constexpr std::uint64_t kNoLimitV1Threshold = std::uint64_t{1} << 62;

// Reads the whole file. A missing or unreadable file answers none, and so does an empty one, since
// inserting no characters sets the failbit.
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
  // The whole trimmed text must be one number: 12x, an empty text, an out-of-range value and v2's
  // max all give none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  // A trailing newline adds no empty last line, but an empty line in the middle is kept.
  while (!text.empty()) {
    const auto end = text.find('\n');
    result.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  // Unlike lines, empty pieces are kept: a,,b gives three pieces, and an empty text gives one
  // empty piece.
  while (at <= text.size()) {
    const auto end = std::min(text.find(separator, at), text.size());
    result.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return result;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  // Only spaces separate fields, and a run of them counts as one.
  for (auto part : split(line, ' ')) {
    if (!part.empty()) result.push_back(part);
  }
  return result;
}

// "RssAnon:     156 kB" -> 159744.
std::optional<std::int64_t> statusBytes(std::string_view status, std::string_view key) {
  for (auto line : lines(status)) {
    // The key must end at the colon, so RssAnon does not match RssAnonymous; the first matching
    // line decides.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
    auto value = trimmed(line.substr(key.size() + 1));
    if (!value.ends_with(" kB")) return std::nullopt;
    const auto kilobytes = number<std::int64_t>(value.substr(0, value.size() - 3));
    // Refused above max / 1024 kilobytes, where the bytes would overflow int64.
    if (!kilobytes || *kilobytes < 0 || *kilobytes > std::numeric_limits<std::int64_t>::max() / 1024) return std::nullopt;
    return *kilobytes * 1024;
  }
  return std::nullopt;
}

// "/a/b/./" and "/a/b/" -> "/a/b", so that walking up with parent_path() meets the mount point.
std::filesystem::path normalFolder(const std::filesystem::path& path) {
  auto normal = path.lexically_normal();
  // lexically_normal leaves a trailing separator as an empty filename, and parent_path drops it.
  // The root / has no relative path and stays as it is.
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  return normal;
}

std::filesystem::path below(const std::filesystem::path& root, const std::filesystem::path& path) {
  // relative_path drops the leading /, because joining an absolute path would replace root instead
  // of going below it.
  return root / path.relative_path();
}

bool hasMemoryController(std::string_view list) {
  const auto names = split(list, ',');
  return std::find(names.begin(), names.end(), "memory") != names.end();
}

std::optional<std::uint64_t> tighter(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b) {
  // None means unlimited, so the other side wins.
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

// The physical footprint is the memory the process alone is charged for and cannot give back
// without losing data: its dirty private pages, whether resident or pushed out. On Linux that is
// the anonymous resident set (RssAnon) plus what of it was swapped out (VmSwap); file-backed
// pages are left out because the kernel can drop and re-read them.
std::optional<std::int64_t> footprintFromStatus(std::string_view status) {
  const auto anonymous = statusBytes(status, "RssAnon");
  if (!anonymous) return std::nullopt;
  // A missing VmSwap line counts as nothing swapped, while RssAnon is required.
  const auto swapped = statusBytes(status, "VmSwap").value_or(0);
  return *anonymous + swapped;
}

std::vector<CgroupLocation> cgroupLocations(std::string_view procCgroup, std::string_view mountinfo) {
  // /proc/self/cgroup: "hierarchy-id:controllers:path"; v2 is "0::path".
  std::optional<std::string_view> unifiedPath;
  std::optional<std::string_view> memoryPath;
  for (auto line : lines(procCgroup)) {
    const auto first = line.find(':');
    const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
    // Lines without two colons are skipped; the path keeps any colons after the second one.
    if (second == std::string_view::npos) continue;
    const auto id = line.substr(0, first);
    const auto controllers = line.substr(first + 1, second - first - 1);
    const auto path = line.substr(second + 1);
    // A later line of the same kind replaces an earlier one.
    if (id == "0" && controllers.empty()) unifiedPath = path;
    if (hasMemoryController(controllers)) memoryPath = path;
  }
  std::vector<CgroupLocation> locations;
  // mountinfo: "id parent major:minor root mount-point options [optional...] - type source super".
  for (auto line : lines(mountinfo)) {
    const auto parts = fields(line);
    const auto separator = std::find(parts.begin(), parts.end(), "-");
    // Needs the root and mount-point fields, and a type after the separator.
    if (parts.size() < 5 || separator == parts.end() || separator + 1 == parts.end()) continue;
    const auto type = *(separator + 1);
    std::optional<CgroupLocation::Version> version;
    std::optional<std::string_view> path;
    // For v1 the memory controller shows in the super options, three fields past the separator
    // (type, source, options).
    if (type == "cgroup2" && unifiedPath) {
      version = CgroupLocation::Version::V2;
      path = unifiedPath;
    } else if (type == "cgroup" && memoryPath && separator + 3 < parts.end() &&
               hasMemoryController(*(separator + 3))) {
      version = CgroupLocation::Version::V1;
      path = memoryPath;
    }
    if (!version) continue;
    // Only the first mount of each version is used.
    if (std::any_of(locations.begin(), locations.end(), [&](const auto& l) { return l.version == *version; })) continue;
    const std::filesystem::path mountRoot(parts[3]);
    const std::filesystem::path mountPoint(parts[4]);
    const auto relative = std::filesystem::path(*path).lexically_relative(mountRoot);
    // A path outside the mounted root starts with .., as /other does under mount root /job. Equal
    // paths give ., which normalFolder folds into the mount point itself.
    if (relative.empty() || *relative.begin() == "..") continue;
    locations.push_back({*version, normalFolder(mountPoint), normalFolder(mountPoint / relative)});
  }
  return locations;
}

std::optional<std::uint64_t> limitInCgroup(const CgroupLocation& location, const std::filesystem::path& root) {
  const auto top = normalFolder(location.mountPoint);
  auto directory = normalFolder(location.directory);
  const auto inside = directory.lexically_relative(top);
  // The folder must lie at or below the mount, else the walk up would never meet it.
  if (inside.empty() || *inside.begin() == "..") return std::nullopt;
  const char* file = location.version == CgroupLocation::Version::V2 ? "memory.max" : "memory.limit_in_bytes";
  std::optional<std::uint64_t> least;
  for (;; directory = directory.parent_path()) {
    const auto text = readFile(below(root, directory / file));
    // A missing file or a non-number leaves this level without a limit.
    auto limit = text ? number<std::uint64_t>(*text) : std::nullopt;  // v2 "max": none
    if (limit && location.version == CgroupLocation::Version::V1 && *limit >= kNoLimitV1Threshold) limit.reset();
    least = tighter(least, limit);
    // The mount point is read last: for /m/x/y under /m, the files of /m/x/y, /m/x and /m are
    // read.
    if (directory == top) break;
  }
  return least;
}

std::optional<std::uint64_t> LinuxMemorySource::processResourceLimit(int resource) {
  rlimit limit{};
  // A failing getrlimit counts as no limit, the same as RLIM_INFINITY.
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

LinuxMemorySource::LinuxMemorySource(std::filesystem::path root, ResourceLimit resourceLimit)
    : root_(std::move(root)), resourceLimit_(std::move(resourceLimit)) {}

int LinuxMemorySource::taskVmInfo(TaskVmInfo& info) const {
  const auto status = readFile(root_ / "proc/self/status");
  const auto footprint = status ? footprintFromStatus(*status) : std::nullopt;
  // info is left unchanged on failure.
  if (!footprint) return kKernFailure;
  info.physicalFootprint = *footprint;
  return kKernSuccess;
}

std::optional<std::uint64_t> LinuxMemorySource::tightestLimit() const {
  std::optional<std::uint64_t> least = tighter(resourceLimit_(RLIMIT_AS), resourceLimit_(RLIMIT_DATA));
  const auto procCgroup = readFile(root_ / "proc/self/cgroup");
  const auto mountinfo = readFile(root_ / "proc/self/mountinfo");
  // Without both files, only the resource limits count.
  if (procCgroup && mountinfo) {
    for (const auto& location : cgroupLocations(*procCgroup, *mountinfo)) least = tighter(least, limitInCgroup(location, root_));
  }
  return least;
}

std::uint64_t LinuxMemorySource::availableMemory() const {
  const auto limit = tightestLimit();
  if (!limit) return 0;
  TaskVmInfo info;
  // Without a footprint nothing is available, even under a limit.
  if (taskVmInfo(info) != kKernSuccess) return 0;
  const auto footprint = static_cast<std::uint64_t>(info.physicalFootprint);
  // For example, a 1073741824-byte limit and a 102400000-byte footprint leave 971341824. A
  // footprint at or over the limit leaves 0 instead of wrapping.
  return *limit > footprint ? *limit - footprint : 0;
}

}  // namespace device
