#include "platform/KwSystemQuery.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
  return line;
}

std::string ReadAll(const char* path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The status line "VmRSS:   1234 kB" of the process, in bytes.
uint64_t ProcStatusBytes(const std::string& status, const char* key) {
  const size_t at = status.find(key);
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + std::strlen(key), nullptr, 10) * 1024;
}

}  // namespace

int32_t KwQueryProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int32_t>(n) : 1;
}

int32_t KwQueryUsableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int32_t online = KwQueryProcessorCount();
  if (sched_getaffinity(0, sizeof set, &set) != 0) return online;  // a set larger than cpu_set_t: all online
  return std::clamp<int32_t>(CPU_COUNT(&set), 1, online);
}

int32_t KwComputeThreadCount(int32_t wanted) { return std::clamp(wanted, 1, KwQueryUsableProcessorCount()); }

std::string KwQueryMachine() {
  utsname un{};
  return uname(&un) == 0 ? un.machine : "";
}

std::map<std::string, std::string> KwQueryCpuFields() {
  std::map<std::string, std::string> fields;
  std::istringstream in(ReadAll("/proc/cpuinfo"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) break;  // the end of the first processor's block
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    fields.emplace(std::move(name), std::move(value));  // the first of a repeated name counts
  }
  return fields;
}

bool KwQueryFirmware(std::string& product, std::string& maker) {
  if (access("/sys/class/dmi/id", R_OK) != 0) return false;
  product = ReadFirstLine("/sys/class/dmi/id/product_name");
  maker = ReadFirstLine("/sys/class/dmi/id/sys_vendor");
  return true;
}

KwMemoryFigures KwQueryMemory() {
  KwMemoryFigures m;
  struct sysinfo si {};
  if (sysinfo(&si) == 0) {
    const uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    m.machineKnown = true;
    m.totalRam = si.totalram * unit;
    m.freeRam = (si.freeram + si.bufferram) * unit;
    m.totalSwap = si.totalswap * unit;
    m.freeSwap = si.freeswap * unit;
  }
  const std::string status = ReadAll("/proc/self/status");
  m.processKnown = !status.empty();
  m.resident = ProcStatusBytes(status, "VmRSS:");
  m.peakResident = ProcStatusBytes(status, "VmHWM:");
  m.addressSpaceUsed = ProcStatusBytes(status, "VmSize:");
  rlimit limit{};
  m.addressSpaceLimit =
      (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ? limit.rlim_cur : (uint64_t{1} << 47);
  return m;
}

bool KwQueryCpuTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user) {
  std::ifstream in("/proc/stat");
  std::string line;
  if (!in || !std::getline(in, line) || line.rfind("cpu ", 0) != 0) return false;
  std::istringstream fields(line.substr(4));
  uint64_t v[8] = {};  // user nice system idle iowait irq softirq steal
  for (auto& x : v) fields >> x;
  const long hz = 100;  // USER_HZ of the kernel's statistics
  const uint64_t ticksPerJiffy = 10000000ull / hz;
  idle = (v[3] + v[4]) * ticksPerJiffy;
  user = (v[0] + v[1]) * ticksPerJiffy;
  kernel = (v[2] + v[5] + v[6] + v[7]) * ticksPerJiffy + idle;
  return true;
}
