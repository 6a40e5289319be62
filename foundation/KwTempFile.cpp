#include "foundation/KwTempFile.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/KwCharClass.h"
#include "foundation/KwFile.h"
#include "platform/KwFormat.h"
#include "platform/KwProcess.h"

namespace {

// The private folder of this process: made on first use with mode 0700 and removed with
// everything in it when the process ends (only by the process that made it).
class PrivateTempFolder {
 public:
  ~PrivateTempFolder() {
    if (!m_path.empty() && m_owner == KwProcessId()) {
      std::error_code ec;
      std::filesystem::remove_all(m_path, ec);
    }
  }
  KwString Get() {
    std::lock_guard guard(m_lock);
    if (!m_override.empty()) return m_override;
    if (m_path.empty() || m_owner != KwProcessId()) Make();
    return m_path.empty() ? KwString() : KwUtf8ToUtf16(m_path) + u"/";
  }
  void SetOverride(const KwString& folder) {
    std::lock_guard guard(m_lock);
    m_override = folder;
    if (!m_override.empty() && m_override.back() != u'/') m_override += u'/';
  }

 private:
  void Make() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "trhound2-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();  // mkdtemp makes it 0700
    m_owner = KwProcessId();
  }
  std::mutex m_lock;
  std::string m_path;
  int32_t m_owner = 0;
  KwString m_override;
};

PrivateTempFolder& TempFolder() {
  static PrivateTempFolder folder;
  return folder;
}

bool Exists(const KwString& name) {
  struct stat st {};
  return ::lstat(KwUtf16ToUtf8(name).c_str(), &st) == 0;
}

bool IsFree(const KwString& name) { return !Exists(name) && !Exists(name + u"-"); }

bool EqualNoCase(KwStringView a, KwStringView b) {
  return KwCompareLoose(KwString(a).c_str(), KwString(b).c_str(), kCmpOrdinal | kCmpIgnoreCase) == 0;
}

// Creates the named temporary file by the keep rule, or falls back to memory.
std::unique_ptr<CFile> CreateByKeepRule(KwString& name, int32_t keep) {
  if (!name.empty()) {
    std::unique_ptr<KwFile> file = keep < 0 ? KwCreateTempFileAt(name) : KwCreateFile(name);
    if (file) return file;
  }
  name.clear();
  return std::make_unique<KwMemFile>(true);
}

}  // namespace

KwString KwGetTempFolder() { return TempFolder().Get(); }

void KwSetTempFolderForTesting(const KwString& folder) { TempFolder().SetOverride(folder); }

uint32_t KwTempNameSeed() {
  return static_cast<uint32_t>(KwProcessId()) + KwThreadId();
}

KwString& KwMakeTempName(KwString& name, const char16_t* folder, const char16_t* prefix, const char16_t* extension) {
  KwString dir = (folder && *folder) ? KwString(folder) : KwGetTempFolder();
  if (!dir.empty() && dir.back() != u'/') dir += u'/';
  const KwString stem = KwFormat(u"%s%u", prefix ? prefix : u"vlt", KwTempNameSeed());
  const KwString ext = extension ? extension : u".tmp";
  name.clear();
  if (!stem.empty() && !ext.empty()) {
    KwString candidate = dir + stem + ext;
    if (IsFree(candidate)) return name = candidate;
  }
  for (int i = 0; i < 10000; ++i) {
    KwString candidate = KwFormat(u"%s%s%05d%s", dir, stem, i, ext);
    if (IsFree(candidate)) return name = candidate;
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> digits(0, 9999);
  for (int i = 0; i < 10000; ++i) {
    KwString candidate = KwFormat(u"%s%s%05d%05d%s", dir, stem, digits(random), digits(random), ext);
    if (IsFree(candidate)) return name = candidate;
  }
  return name;
}

KwString& KwMakeTempNameDefault(KwString& name, const char16_t* prefix, const char16_t* extension) {
  return KwMakeTempName(name, nullptr, prefix, extension);
}

std::unique_ptr<CFile> KwCreateNamedTempFile(const char16_t* prefix, const char16_t* extension, KwString& name,
                                             int32_t keep) {
  KwMakeTempNameDefault(name, prefix, extension);
  return CreateByKeepRule(name, keep);
}

bool KwMakeUniqueTempFile(KwString& name) {
  name.clear();
  const KwString folder = KwGetTempFolder();
  if (folder.empty()) return false;
  std::string pattern = KwUtf16ToUtf8(folder) + "VLTXXXXXX.TMP";
  const int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) return false;
  ::close(fd);
  name = KwUtf8ToUtf16(pattern);
  return true;
}

std::unique_ptr<CFile> KwCreateTempFileNamed(KwString& name, int32_t keep) {
  KwMakeUniqueTempFile(name);
  return CreateByKeepRule(name, keep);
}

std::unique_ptr<KwFile> KwCreateTempFileAt(const KwString& path) {
  auto file = std::make_unique<KwFile>(KwFile::kPlain);
  const uint32_t flags = CFile::osDeleteOnClose | CFile::typeBinary | CFile::modeCreate | CFile::shareExclusive |
                         CFile::modeReadWrite;
  if (!file->Open(path, flags)) return nullptr;
  return file;
}

bool KwIsTempFile(const KwString& path) {
  if (path.empty()) return false;
  const size_t slash = path.rfind(u'/');
  const size_t dot = path.rfind(u'.');
  if (dot != KwString::npos && (slash == KwString::npos || dot > slash) &&
      EqualNoCase(KwStringView(path).substr(dot), u".tmp"))
    return true;
  if (slash == KwString::npos) return false;
  const KwString folder = KwGetTempFolder();
  return !folder.empty() && EqualNoCase(KwStringView(path).substr(0, slash + 1), folder);
}

void KwDeleteFileAndClose(std::unique_ptr<CFile> file, const char16_t* path) {
  if (file) {
    try {
      file->Close();
    } catch (const CFileException&) {
      // The file is being thrown away; its pending bytes no longer matter.
    }
    file.reset();
  }
  if (path && *path) ::unlink(KwUtf16ToUtf8(path).c_str());
}
