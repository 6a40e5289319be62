#include "foundation/KwSystemInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "foundation/KwCryptEx.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwShellUtil.h"
#include "platform/KwFormat.h"
#include "platform/KwIniFile.h"
#include "platform/KwProcess.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwSystemQuery.h"
#include "platform/KwXdg.h"
#include "platform/Runtime.h"

namespace {

constexpr const char16_t* kDayShort[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
constexpr const char16_t* kDayLong[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

// ---- facts ----

const KwSystemFacts& KwGetSystemFacts() {
  static const KwSystemFacts kNone;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<KwSystemFacts>() : kNone;
}

void KwInitSystemInfo() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return;
  KwSystemFacts& f = runtime->Get<KwSystemFacts>();
  f.collected = 1;
  f.vistaOrLater = f.win7OrLater = f.win8OrLater = 1;
  f.win81OrLater = KwIsWindows81OrGreater();
  f.win10OrLater = IsWindows10OrLater();
  f.server = KwIsWindowsServer();
  f.win11 = 0;
  f.wow64 = 0;
  f.elevated = KwIsElevated();
  f.processorCount = KwGetProcessorCount();
  KwGetCpuInfo(f.cpuIdentifier, f.cpuVendor, f.cpuName, f.cpuMhz);
  KwGetBiosInfo(f.biosProduct, f.biosManufacturer);
}

int32_t KwIsElevated() { return KwProcessIsRoot() ? 1 : 0; }

int32_t KwGetProcessorCount() { return KwQueryProcessorCount(); }

void KwGetCpuInfo(KwString& identifier, KwString& vendor, KwString& name, int32_t& mhz) {
  const std::map<std::string, std::string> cpu = KwQueryCpuFields();
  const auto field = [&cpu](const char* key) {
    const auto it = cpu.find(key);
    return it == cpu.end() ? std::string() : it->second;
  };
  const std::string machine = KwQueryMachine();
  const std::string family = field("cpu family");
  if (!family.empty() && !machine.empty()) {
    identifier = KwUtf8ToUtf16(machine + " Family " + family + " Model " + field("model") + " Stepping " +
                               field("stepping"));
  } else if (!machine.empty()) {
    identifier = KwUtf8ToUtf16(machine);
  }
  if (const std::string v = field("vendor_id"); !v.empty()) vendor = KwUtf8ToUtf16(v);
  if (const std::string v = field("model name"); !v.empty()) name = KwUtf8ToUtf16(v);
  if (const std::string v = field("cpu MHz"); !v.empty()) mhz = static_cast<int32_t>(std::atof(v.c_str()));
}

void KwGetBiosInfo(KwString& product, KwString& manufacturer) {
  std::string p, m;
  if (!KwQueryFirmware(p, m)) return;
  product = KwUtf8ToUtf16(p);
  manufacturer = KwUtf8ToUtf16(m);
}

int32_t KwIsJapanese() {
  static std::atomic<int32_t> answer{0};
  if (answer == 0) {
    const char* lang = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      if (v && *v) {
        lang = v;
        break;
      }
    }
    int32_t expected = 0;
    answer.compare_exchange_strong(expected, lang && std::strncmp(lang, "ja", 2) == 0 ? 1 : -1);
  }
  return answer == 1 ? 1 : 0;
}

KwMemoryStatus::KwMemoryStatus() {
  const KwMemoryFigures m = KwQueryMemory();
  if (m.machineKnown) {
    m_totalPhys = m.totalRam;
    m_availPhys = m.freeRam;
    m_totalPageFile = m.totalRam + m.totalSwap;
    m_availPageFile = m.freeRam + m.freeSwap;
    m_memoryLoad = m_totalPhys ? static_cast<uint32_t>(100 - m_availPhys * 100 / m_totalPhys) : 0;
  }
  m_workingSet = m.resident;
  m_peakWorkingSet = m.peakResident;
  m_totalVirtual = m.addressSpaceLimit;
  m_availVirtual = m_totalVirtual > m.addressSpaceUsed ? m_totalVirtual - m.addressSpaceUsed : 0;
  m_result = m.machineKnown && m.processKnown ? 1 : 0;
}

// ---- dates ----

KwString KwFormatDatePicture(KwStringView picture, const SYSTEMTIME& st) {
  KwString out;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      // Quoted text runs to the next lone quote; a doubled quote stands for one.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] != u'\'') {
          out.push_back(picture[i]);
        } else if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
          out.push_back(u'\'');
          ++i;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const auto number = [&](int v, size_t width) { out += KwFormat(width >= 2 ? u"%02d" : u"%d", v); };
    switch (c) {
      case u'd':
        if (run <= 2) number(st.wDay, run);
        else out += run == 3 ? kDayShort[st.wDayOfWeek % 7] : kDayLong[st.wDayOfWeek % 7];
        break;
      case u'M':
        if (run <= 2) number(st.wMonth, run);
        else out += KwFormat(u"%d月", st.wMonth);
        break;
      case u'y':
        if (run <= 2) number(st.wYear % 100, run);
        else out += KwFormat(u"%d", st.wYear);
        break;
      case u'H': number(st.wHour, run); break;
      case u'h': number(st.wHour % 12 == 0 ? 12 : st.wHour % 12, run); break;
      case u'm': number(st.wMinute, run); break;
      case u's': number(st.wSecond, run); break;
      case u't': out += st.wHour < 12 ? u"午前" : u"午後"; break;
      default: out.append(run, c);
    }
    i += run;
  }
  return out;
}

namespace {

KwString& DateText(KwString& out, DATE date, const KwString& picture) {
  out.clear();
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(date, st)) return out;
  out = KwFormatDatePicture(picture, st);
  if (out.size() > 255) out.resize(255);
  return out;
}

}  // namespace

KwString& KwGetLongDateText(KwString& out, DATE date) {
  KwString picture;
  KwGetProfileString(picture, u"DATEFORMAT", u"FMT", u"yyyy'年'M'月'd'日'");
  KwGetProfileInt(u"DATEFORMAT", u"CAL", 0);
  return DateText(out, date, picture);
}

KwString& KwGetTimeText(KwString& out, DATE date) { return DateText(out, date, u"H:mm:ss"); }

// ---- document types ----

namespace {

// A type name as a file name and MIME subtype: letters, digits, ".", "-" and "_" only.
std::string SafeTypeName(const char16_t* typeName) {
  std::string out;
  for (char c : KwUtf16ToUtf8(typeName ? typeName : u""))
    out.push_back((std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_');
  return out;
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out.push_back(c);
  }
  return out;
}

struct TypeFiles {
  std::string mimeType, mimeFile, desktopFile, mimeFolder, appFolder;
};

TypeFiles FilesOf(const char16_t* typeName) {
  TypeFiles f;
  const std::string safe = SafeTypeName(typeName);
  const std::string lower = KwAsciiLower(safe);
  const std::string data = KwUtf16ToUtf8(KwXdgDataHome());
  f.mimeType = "application/x-" + lower;
  f.mimeFolder = data + "/mime";
  f.mimeFile = f.mimeFolder + "/packages/" + safe + ".xml";
  f.appFolder = data + "/applications";
  f.desktopFile = f.appFolder + "/" + safe + ".desktop";
  return f;
}

// The desktop's caches are refreshed by their own tools when they are installed.
void RefreshDesktopCaches(const TypeFiles& f) {
  uint32_t code = 0;
  KwRunProcess(KwUtf8ToUtf16("update-mime-database \"" + f.mimeFolder + "\"").c_str(), 0, 0, &code);
  KwRunProcess(KwUtf8ToUtf16("update-desktop-database \"" + f.appFolder + "\"").c_str(), 0, 0, &code);
}

}  // namespace

int32_t KwRegisterFileType(const char16_t* typeName, const char16_t* extension, int32_t /*iconIndex*/,
                           const char16_t* programPath, int32_t /*flags*/, KwString& error) {
  error.clear();
  const KwString program = programPath && *programPath ? KwGetFullPath(programPath) : KwGetModulePath(nullptr, u"", true);
  const TypeFiles f = FilesOf(typeName);
  const std::string ext = KwUtf16ToUtf8(extension ? extension : u"");
  if (SafeTypeName(typeName).empty() || ext.size() < 2 || ext[0] != '.' ||
      ext.find_first_of("*?[]/\\\"<>&") != std::string::npos) {
    error = KwFormat(u"registration database update failed for key '%s'", typeName ? typeName : u"");
    return 0;
  }
  const std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                           "  <mime-type type=\"" + f.mimeType + "\">\n"
                           "    <comment>" + XmlText(KwUtf16ToUtf8(typeName)) + "</comment>\n"
                           "    <glob pattern=\"*" + XmlText(ext) + "\"/>\n"
                           "  </mime-type>\n</mime-info>\n";
  std::error_code ec;
  std::filesystem::create_directories(f.mimeFolder + "/packages", ec);
  std::filesystem::create_directories(f.appFolder, ec);
  if (!KwReplaceFileContents(f.mimeFile, mime, 0644, true)) {
    error = KwFormat(u"registration database update failed for key '%s'", KwUtf8ToUtf16(f.mimeFile));
    return 0;
  }
  const KwString desktop = KwUtf8ToUtf16(f.desktopFile);
  // The launcher opens the file it is given and names the document type it handles; it is an
  // application entry even while the program is not installed where it names.
  if (!KwCreateFileTypeLauncher(program.c_str(), desktop.c_str(), typeName, f.mimeType)) {
    error = KwFormat(u"registration database update failed for key '%s'", desktop);
    return 0;
  }
  RefreshDesktopCaches(f);
  return 1;
}

int32_t KwUnregisterFileType(const char16_t* typeName, const char16_t* /*extension*/) {
  const TypeFiles f = FilesOf(typeName);
  if (SafeTypeName(typeName).empty()) return 1;
  unlink(f.mimeFile.c_str());
  unlink(f.desktopFile.c_str());
  RefreshDesktopCaches(f);
  return 1;
}

// ---- property text ----

int32_t KwPropTextFind(const char16_t* key, const char16_t* text, KwString& value) {
  value.clear();
  if (!key || !*key || !text) return 0;
  const KwStringView t(text), k(key);
  for (size_t at = t.find(k); at != KwStringView::npos; at = t.find(k, at + 1)) {
    if (at != 0 && !IsLineBreak(t[at - 1])) continue;
    size_t end = at + k.size();
    while (end < t.size() && !IsLineBreak(t[end]) && end - at - k.size() < 4095) ++end;
    value = KwString(t.substr(at + k.size(), end - at - k.size()));
    return value.empty() ? 0 : 1;
  }
  return 0;
}

int32_t KwPropTextRemove(const char16_t* key, KwString& text) {
  if (!key || !*key) return 0;
  const KwStringView k(key);
  // Only at the start of a line: "b=" must not match inside "ab=1".
  for (size_t at = text.find(k); at != KwString::npos; at = text.find(k, at + 1)) {
    if (at != 0 && !IsLineBreak(text[at - 1])) continue;
    size_t end = at + k.size();
    while (end < text.size() && !IsLineBreak(text[end])) ++end;
    while (end < text.size() && IsLineBreak(text[end])) ++end;
    text.erase(at, end - at);
    return 1;
  }
  return 0;
}

KwString& KwPropTextGet(KwString& out, const char16_t* key, const char16_t* text, const char16_t* def) {
  KwString value;
  if (KwPropTextFind(key, text, value)) return out = value;
  return out.assign(def ? def : u"");
}

int32_t KwPropTextGetInt(const char16_t* key, const char16_t* text, int32_t def) {
  KwString value;
  return KwPropTextFind(key, text, value) ? KwWtol(value) : def;
}

void KwPropTextSet(const char16_t* key, const char16_t* value, KwString& text) {
  while (KwPropTextRemove(key, text)) {
  }
  if (!value || !key || !*key) return;
  // A last line without its line end would otherwise swallow the new key.
  if (!text.empty() && !IsLineBreak(text.back())) text += u"\r\n";
  text += KwString(key) + value + u"\r\n";
}

void KwPropTextSetInt(const char16_t* key, int32_t value, KwString& text) {
  KwPropTextSet(key, KwFormat(u"%d", value).c_str(), text);
}

void KwPropTextSetDouble(const char16_t* key, double value, KwString& text) {
  KwPropTextSet(key, KwFormatDouble(value, 20).c_str(), text);
}

// ---- buffers, ids, spans ----

void* KwBuffer::Alloc(uint64_t bytes, int32_t zero) {
  if (bytes == 0) return nullptr;
  size = bytes;
  data = zero ? std::calloc(1, bytes) : std::malloc(bytes);
  return data;
}

void* KwBuffer::AllocArray(uint64_t count, uint64_t elementSize) {
  if (elementSize != 0 && count > UINT64_MAX / elementSize) return nullptr;
  return Alloc(count * elementSize, 1);
}

void* KwBuffer::Realloc(uint64_t bytes, int32_t zero) {
  void* block = std::realloc(data, bytes ? bytes : 1);
  if (!block) return nullptr;
  if (zero && bytes > size) std::memset(static_cast<uint8_t*>(block) + size, 0, bytes - size);
  data = block;
  size = bytes;
  return data;
}

void KwBuffer::Free() { std::free(data); }

void KwBuffer::Reset() {
  std::free(data);
  data = nullptr;
  size = 0;
}

uint64_t KwBase64Encode(const void* bytes, uint64_t length, std::string& out) {
  out = KwBase64Encode(bytes, static_cast<size_t>(length));
  return out.size();
}

uint64_t KwMakeUniqueId() {
  static const uint64_t base = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  static std::atomic<uint64_t> counter{0};
  // An odd multiplier maps distinct counts to distinct numbers.
  return base + (++counter) * 0x9E3779B97F4A7C15ull;
}

double KwSecondsOfDay(double days) {
  constexpr double kHalfSecond = 5.787037037037037e-6;
  return std::trunc((days + (days < 0 ? -kHalfSecond : kHalfSecond)) * 86400.0);
}

int64_t KwTimeToQuarterHour(DATE a, DATE b) {
  return static_cast<int64_t>(KwSecondsOfDay(a - b)) / 60 / 15;
}

// ---- processes ----

KwString& KwGetProcessPath(KwString& out, int32_t processId) {
  out = KwUtf8ToUtf16(KwProcessExecutable(processId));
  return out;
}

int32_t KwIsProcessRunning(const char16_t* name) {
  if (!name || !*name) return 0;
  const KwString wanted = KwAsciiLower(KwStringView(name));
  int32_t count = 0;
  for (int32_t id : KwProcessIds(1024)) {
    KwString path;
    KwGetProcessPath(path, id);
    path = KwAsciiLower(path);
    if (!path.empty() && path.find(wanted) != KwString::npos) ++count;
  }
  return count;
}
