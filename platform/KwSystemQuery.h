#pragma once
// Facts about the machine and this process that the kernel publishes: processors, the
// processor table, the firmware's names, memory and processor times. Each call reads them
// afresh; none fails loudly, an unreadable fact reads as absent.
#include <cstdint>
#include <map>
#include <string>

// Processors online, at least 1.
int32_t KwQueryProcessorCount();
// Processors the calling thread may run on (its CPU affinity, which taskset, cgroups and
// container limits narrow), at least 1; never more than are online.
int32_t KwQueryUsableProcessorCount();
// How many threads to give work that keeps each busy computing: `wanted`, but no more
// than the processors the calling thread may run on, and at least 1. Every such count is
// chosen here, so that a process confined to fewer processors does not start threads
// that only wait for one another.
int32_t KwComputeThreadCount(int32_t wanted);
// The machine's hardware name ("x86_64"), empty when unknown.
std::string KwQueryMachine();
// The first processor's "name : value" fields of the processor table ("vendor_id",
// "model name", "cpu family", "model", "stepping", "cpu MHz", ...); empty when unreadable.
std::map<std::string, std::string> KwQueryCpuFields();
// The product and maker names of the firmware tables; false, both untouched, when the
// tables cannot be read.
bool KwQueryFirmware(std::string& product, std::string& maker);

// Memory figures in bytes.
struct KwMemoryFigures {
  bool machineKnown = false;           // the four machine figures were read
  uint64_t totalRam = 0, freeRam = 0;  // free counts the buffers, which the kernel gives back
  uint64_t totalSwap = 0, freeSwap = 0;
  bool processKnown = false;  // the three process figures were read
  uint64_t resident = 0, peakResident = 0, addressSpaceUsed = 0;
  // The address space the process may use: its limit, else the user half of 47 bits.
  uint64_t addressSpaceLimit = 0;
};
KwMemoryFigures KwQueryMemory();

// Idle, kernel (idle included, as the original platform counts it) and user time of all
// processors since boot, in 100-nanosecond ticks; false when unreadable.
bool KwQueryCpuTimes(uint64_t& idle, uint64_t& kernel, uint64_t& user);
