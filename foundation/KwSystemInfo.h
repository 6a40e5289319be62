#pragma once
// Facts about the machine and small services against the operating system: version and
// edition answers, the facts collected once at start-up, date and time texts, the property
// text (a small store of key-and-value lines), byte buffers, unique ids, time spans and
// process lookup. Facts that exist only on the original platform get the answers of a
// current one ("Windows 10 or later", no server edition, no 32-bit emulation).
#include <cstdint>
#include <string>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// ---- versions: the fixed answers of a current system ----
inline int32_t IsWindows10OrLater() { return 1; }
inline int32_t KwIsWindows81OrGreater() { return 1; }
inline int32_t KwIsWindowsServer() { return 0; }

// The facts KwInitSystemInfo collects; all zero and empty before.
struct KwSystemFacts {
  int32_t collected = 0;
  int32_t vistaOrLater = 0, win7OrLater = 0, win8OrLater = 0, win81OrLater = 0, win10OrLater = 0;
  int32_t server = 0, win11 = 0, wow64 = 0, elevated = 0;
  KwString browserVersion;
  int32_t processorCount = 0;
  KwString cpuIdentifier, cpuVendor, cpuName;
  int32_t cpuMhz = 0;
  int32_t shellVersion[4] = {0, 0, 0, 0};
  KwString biosProduct, biosManufacturer;
};
// The facts of the current Runtime (all zero without one).
const KwSystemFacts& KwGetSystemFacts();
// Collects the facts (start-up, main thread).
void KwInitSystemInfo();

int32_t KwIsElevated();                  // 1 for a process running as root
int32_t KwGetProcessorCount();
// From /proc/cpuinfo; each output is set only when its value was found.
void KwGetCpuInfo(KwString& identifier, KwString& vendor, KwString& name, int32_t& mhz);
// From the firmware tables the kernel exposes; set only when they can be read.
void KwGetBiosInfo(KwString& product, KwString& manufacturer);
// 1 when the user's language is Japanese (LC_ALL, LC_MESSAGES, LANG); fixed at the first call.
int32_t KwIsJapanese();
inline int32_t KwIsJapanese2() { return KwIsJapanese(); }

// A memory snapshot: the machine's figures and the process's own.
class KwMemoryStatus {
 public:
  KwMemoryStatus();
  int32_t Result() const { return m_result; }
  uint64_t GetAvailPageFile() const { return m_availPageFile; }
  uint64_t GetAvailVirtual() const { return m_availVirtual; }
  uint32_t m_memoryLoad = 0;  // percent of physical memory in use
  uint64_t m_totalPhys = 0, m_availPhys = 0, m_totalPageFile = 0, m_availPageFile = 0;
  uint64_t m_totalVirtual = 0, m_availVirtual = 0;
  uint64_t m_workingSet = 0, m_peakWorkingSet = 0;

 private:
  int32_t m_result = 0;
};

// ---- date and time texts ----
// The date in the long date format ("DATEFORMAT"/"FMT", default "yyyy'年'M'月'd'日'"),
// at most 255 characters; empty when the date cannot be shown. "DATEFORMAT"/"CAL" is read
// and passed on as flags; no flag changes the result here.
KwString& KwGetLongDateText(KwString& out, DATE date);
// The time as "H:mm:ss", empty when it cannot be shown.
KwString& KwGetTimeText(KwString& out, DATE date);
// A date picture of the system's form (d dd ddd dddd M MM MMM MMMM y yy yyyy, H HH h hh m mm
// s ss tt, 'quoted text') applied to a calendar time, with Japanese names.
KwString KwFormatDatePicture(KwStringView picture, const SYSTEMTIME& st);

// ---- document types: shared-mime-info and a desktop entry in the per-user data folder ----
// Registers the extension as the document type "application/x-<type>" opened by the program
// (null or empty = the running program). 1 on success; on failure `error` receives
// "registration database update failed for key '%s'" and the result is 0.
int32_t KwRegisterFileType(const char16_t* typeName, const char16_t* extension, int32_t iconIndex,
                           const char16_t* programPath, int32_t flags, KwString& error);
// Removes what KwRegisterFileType wrote; 1.
int32_t KwUnregisterFileType(const char16_t* typeName, const char16_t* extension);

// ---- property text: lines of a key (with its own separator, "a=") and a value ----
int32_t KwPropTextFind(const char16_t* key, const char16_t* text, KwString& value);
int32_t KwPropTextRemove(const char16_t* key, KwString& text);
KwString& KwPropTextGet(KwString& out, const char16_t* key, const char16_t* text, const char16_t* def);
int32_t KwPropTextGetInt(const char16_t* key, const char16_t* text, int32_t def);
void KwPropTextSet(const char16_t* key, const char16_t* value, KwString& text);
void KwPropTextSetInt(const char16_t* key, int32_t value, KwString& text);
void KwPropTextSetDouble(const char16_t* key, double value, KwString& text);

// ---- buffers, ids, time spans ----
struct KwBuffer {
  void* data = nullptr;
  uint64_t size = 0;
  // Size 0: null and the record unchanged; else the block (zero-filled with the flag), or
  // null when it cannot be had.
  void* Alloc(uint64_t bytes, int32_t zero);
  void* AllocArray(uint64_t count, uint64_t elementSize);
  // Resizes; with the flag, bytes beyond the old size are zero-filled.
  void* Realloc(uint64_t bytes, int32_t zero);
  void Free();
  void Reset();
};
inline int32_t KwIsNonNull(const void* p, int, int) { return p ? 1 : 0; }
// Standard Base64 into `out`; the output length.
uint64_t KwBase64Encode(const void* bytes, uint64_t length, std::string& out);
// A number that no other call of this process returns and that differs between processes:
// a per-process random base from the system's random device and an atomic counter.
uint64_t KwMakeUniqueId();
// Whole seconds of a span in days, rounded half away from zero.
double KwSecondsOfDay(double days);
int64_t KwTimeToQuarterHour(DATE a, DATE b);

// ---- processes ----
// The executable of a process, empty when it cannot be read.
KwString& KwGetProcessPath(KwString& out, int32_t processId);
// How many running processes' executables contain the text (lower case); at most 1024 looked at.
int32_t KwIsProcessRunning(const char16_t* name);
