#include "foundation/KwUnzip.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include "foundation/KwCodePage.h"
#include "foundation/KwCharClass.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwTempFile.h"
#include "foundation/KwUrlFile.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uLong kUtf8NameFlag = 0x800;  // general purpose bit 11
constexpr uint32_t kCopyChunk = 0x10000;

unzFile Archive(void* handle) { return static_cast<unzFile>(handle); }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The name as presented: drive prefixes, leading separators, a leading "../" and
// everything up to the last "/../" are cut off, repeatedly.
KwString CutDangerousPrefixes(KwString name) {
  for (bool changed = true; changed;) {
    changed = false;
    if (name.size() >= 2 && name[1] == u':') {
      name.erase(0, 2);
      changed = true;
    }
    while (!name.empty() && IsSeparator(name[0])) {
      name.erase(0, 1);
      changed = true;
    }
    if (name.size() >= 3 && name[0] == u'.' && name[1] == u'.' && IsSeparator(name[2])) {
      name.erase(0, 3);
      changed = true;
    }
    for (size_t i = name.size(); i-- > 0;) {
      if (i + 3 < name.size() && IsSeparator(name[i]) && name[i + 1] == u'.' && name[i + 2] == u'.' &&
          IsSeparator(name[i + 3])) {
        name.erase(0, i + 4);
        changed = true;
        break;
      }
    }
  }
  return name;
}

// The relative path to extract an entry to, with '/' separators, or empty when the
// stored name could reach outside the folder (a drive, an absolute path, a ".." segment).
KwString SafeRelativePath(const KwString& stored) {
  if (stored.empty() || IsSeparator(stored[0]) || (stored.size() >= 2 && stored[1] == u':')) return {};
  KwString path;
  size_t start = 0;
  while (start <= stored.size()) {
    size_t end = start;
    while (end < stored.size() && !IsSeparator(stored[end])) ++end;
    const KwStringView segment(stored.data() + start, end - start);
    if (segment == u".." || segment.find(u'\0') != KwStringView::npos) return {};
    if (!segment.empty() && segment != u".") {
      if (!path.empty()) path += u'/';
      path += segment;
    }
    if (end == stored.size()) break;
    start = end + 1;
  }
  if (!stored.empty() && IsSeparator(stored.back()) && !path.empty()) path += u'/';
  return path;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Deletes a file there, clearing its write protection first.
void DeleteExisting(const std::string& path) {
  KwDeleteFile(KwUtf8ToUtf16(path), kKwDeleteOutright | kKwDeleteClearReadOnly);
}

void ClearReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
}

// True when `target` lies inside `folder` once both are resolved (links included).
bool InsideFolder(const fs::path& folder, const fs::path& target) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path resolved = fs::weakly_canonical(target, ec);
  if (ec) return false;
  auto b = base.begin(), r = resolved.begin();
  for (; b != base.end(); ++b, ++r) {
    if (b->empty() && std::next(b) == base.end()) break;  // trailing separator
    if (r == resolved.end() || *b != *r) return false;
  }
  return true;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace

// The budget of a top-level extraction: the settings cap, and no more than the archive's
// real size could expand to at each level it may descend. A nested reader shares the
// outer reader's budget instead.
class KwUnzip::BudgetScope {
 public:
  BudgetScope(KwUnzip& unzip, int32_t depth) : m_unzip(unzip) {
    unzip.m_overLimit = false;
    if (unzip.m_budget) return;
    const uint64_t levels = static_cast<uint64_t>(std::clamp(depth, 0, 16)) + 1;
    const uint64_t real = SaturatingMul(SaturatingMul(unzip.m_archiveSize, kKwDeflateMaxRatio), levels);
    unzip.m_ownBudget = std::min(KwGetSizeLimit(kKwLimitUnzipTotalKey, kKwLimitUnzipTotalDefault), real);
    unzip.m_budget = &unzip.m_ownBudget;
    m_own = true;
  }
  ~BudgetScope() {
    if (m_own) m_unzip.m_budget = nullptr;
  }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  KwUnzip& m_unzip;
  bool m_own = false;
};

KwUnzip::KwUnzip(int32_t flag) : m_flag(flag) {}

KwUnzip::~KwUnzip() {
  Close();
  if (!m_removeOnDestroy) return;
  std::string temp = KwUtf16ToUtf8(KwGetTempFolder());
  while (!temp.empty() && temp.back() == '/') temp.pop_back();
  for (auto it = m_recorded.rbegin(); it != m_recorded.rend(); ++it) {
    std::string path = KwUtf16ToUtf8(*it);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::rmdir(path.c_str());  // fails harmlessly when not empty
      continue;
    }
    ::unlink(path.c_str());
    // Then the folders the file was in, deepest first, never the temporary folder itself.
    for (fs::path parent = fs::path(path).parent_path(); !parent.empty(); parent = parent.parent_path()) {
      const std::string p = parent.string();
      if (p.size() <= temp.size() || p.compare(0, temp.size(), temp) != 0) break;
      if (::rmdir(p.c_str()) != 0) break;
    }
  }
}

void KwUnzip::Close() {
  if (m_archive) unzClose(Archive(m_archive));
  m_archive = nullptr;
  m_entries.clear();
}

int32_t KwUnzip::Open(const KwString& path, const char* password) {
  m_path = path;
  return OpenArchive(KwUtf16ToUtf8(path), password);
}

int32_t KwUnzip::OpenHandle(int fd, const char* password) {
  // The archive is read through its own descriptor, so the caller's position is untouched.
  return OpenArchive("/proc/self/fd/" + std::to_string(fd), password);
}

int32_t KwUnzip::OpenArchive(const std::string& nativePath, const char* password) {
  Close();
  unzFile zip = unzOpen64(nativePath.c_str());
  if (!zip) return 0;
  struct stat archiveStat {};
  m_archiveSize = ::stat(nativePath.c_str(), &archiveStat) == 0 ? static_cast<uint64_t>(archiveStat.st_size) : 0;
  std::vector<Entry> entries;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string raw(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    const KwString stored = (info.flag & kUtf8NameFlag) ? KwUtf8ToUtf16(raw) : KwSjisToString(raw);
    Entry entry;
    entry.name = CutDangerousPrefixes(stored);
    entry.path = SafeRelativePath(stored);
    entry.folder = !stored.empty() && IsSeparator(stored.back());
    // Links are stored by Unix archivers as a file type in the high half of the attributes.
    const uLong type = (info.external_fa >> 16) & S_IFMT;
    entry.link = (info.version >> 8) == 3 && type == S_IFLNK;
    entry.size = info.uncompressed_size;
    entry.compressedSize = info.compressed_size;
    unz64_file_pos pos{};
    unzGetFilePos64(zip, &pos);
    entry.posInDir = pos.pos_in_zip_directory;
    entry.numFile = pos.num_of_file;
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) {
    unzClose(zip);
    return 0;
  }
  m_archive = zip;
  m_entries = std::move(entries);
  m_hasPassword = password != nullptr;
  m_password = password ? password : "";
  return static_cast<int32_t>(m_entries.size());
}

int32_t KwUnzip::GetEntryNames(std::vector<KwString>& names) {
  if (!m_archive) return 0;
  for (const Entry& e : m_entries) names.push_back(e.name);
  return static_cast<int32_t>(m_entries.size());
}

const KwUnzip::Entry* KwUnzip::Find(const KwString& name) const {
  for (const Entry& e : m_entries)
    if (KwAsciiEqualNoCase(e.name, name)) return &e;
  return nullptr;
}

bool KwUnzip::Believable(const Entry& entry) {
  // Compressed data lies inside the archive, and inflating it cannot give more than the
  // deflate ratio allows (the slack covers tiny entries and stored headers).
  const uint64_t most = SaturatingMul(entry.compressedSize, kKwDeflateMaxRatio) + 1024;
  if (entry.compressedSize <= m_archiveSize && entry.size <= most) return true;
  m_overLimit = true;
  KwSetLastError(kKwErrTooLarge, KwFormat(u"The archive entry '%s' declares %I64u bytes, more than its %I64u "
                                          u"compressed bytes can hold.",
                                          entry.name, entry.size, entry.compressedSize));
  return false;
}

bool KwUnzip::Admit(const Entry& entry) {
  if (!Believable(entry)) return false;
  if (!m_budget) return true;
  if (entry.size > *m_budget) {
    m_overLimit = true;
    KwSetLastError(kKwErrTooLarge,
                   KwFormat(u"Extracting '%s' would write more than the extraction limit allows "
                            u"(setting \"%s\" / \"%s\").",
                            entry.name, kKwLimitsSection, kKwLimitUnzipTotalKey));
    return false;
  }
  *m_budget -= entry.size;
  return true;
}

bool KwUnzip::ExtractToBuffer(const Entry& entry, uint8_t* buffer, uint64_t size) {
  unzFile zip = Archive(m_archive);
  unz64_file_pos pos{entry.posInDir, entry.numFile};
  if (unzGoToFilePos64(zip, &pos) != UNZ_OK) return false;
  if (unzOpenCurrentFilePassword(zip, m_hasPassword ? m_password.c_str() : nullptr) != UNZ_OK) return false;
  uint64_t done = 0;
  bool ok = true;
  while (done < size) {
    const unsigned ask = static_cast<unsigned>(std::min<uint64_t>(kCopyChunk, size - done));
    const int n = unzReadCurrentFile(zip, buffer + done, ask);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<uint64_t>(n);
  }
  uint8_t extra;
  if (ok && unzReadCurrentFile(zip, &extra, 1) != 0) ok = false;  // more data than the header said
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;             // a CRC mismatch shows here
  return ok;
}

bool KwUnzip::ExtractTo(const Entry& entry, const std::string& target) {
  unzFile zip = Archive(m_archive);
  unz64_file_pos pos{entry.posInDir, entry.numFile};
  if (unzGoToFilePos64(zip, &pos) != UNZ_OK) return false;
  std::error_code ec;
  const fs::path parent = fs::path(target).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (unzOpenCurrentFilePassword(zip, m_hasPassword ? m_password.c_str() : nullptr) != UNZ_OK) return false;
  KwReplaceFile out(target);  // a failed entry never leaves a half file over a good one
  bool ok = out.Open();
  std::vector<uint8_t> chunk(kCopyChunk);
  uint64_t written = 0;
  while (ok) {
    const int n = unzReadCurrentFile(zip, chunk.data(), kCopyChunk);
    if (n < 0) ok = false;
    if (n <= 0) break;
    written += static_cast<uint64_t>(n);
    if (written > entry.size) ok = false;  // never more than the size the budget was charged
    if (ok) ok = out.Write(chunk.data(), static_cast<size_t>(n));
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  if (!ok) out.Fail();
  return out.Commit();
}

KwString KwUnzip::TempTarget(const Entry& entry) const { return KwGetTempFolder() + m_subFolder + entry.path; }

KwString KwUnzip::NestedFolder(const KwString& relativePath) const {
  KwString base = relativePath;
  const size_t dot = base.rfind(u'.');
  if (dot != KwString::npos && base.find(u'/', dot) == KwString::npos) base.resize(dot);
  const KwString temp = KwGetTempFolder();
  auto taken = [&](const KwString& name) {
    if (Exists(KwUtf16ToUtf8(temp + name))) return true;
    for (const Entry& e : m_entries) {
      const KwString path = m_subFolder + e.path;
      if (path == name || (path.size() > name.size() && path.compare(0, name.size(), name) == 0 &&
                           path[name.size()] == u'/'))
        return true;
    }
    return false;
  };
  KwString name = base;
  for (int n = 1; taken(name) && n < 100000; ++n) name = base + KwFormat(u"-%d", n);
  return name + u'/';
}

int32_t KwUnzip::ExtractEntryToTemp(const KwString& entryName, KwString& outPath) {
  if (!m_archive) return 0;
  const Entry* entry = Find(entryName);
  if (!entry || entry->link || entry->path.empty()) return 0;
  const KwString folder = KwGetTempFolder();
  KwString target = TempTarget(*entry);
  if (!InsideFolder(KwUtf16ToUtf8(folder), KwUtf16ToUtf8(target))) return 0;
  if (entry->folder) {
    std::error_code ec;
    fs::create_directories(KwUtf16ToUtf8(target), ec);
    if (ec) return 0;
    m_recorded.push_back(target);
    outPath = target;
    return 1;
  }
  BudgetScope budget(*this, 0);
  if (!Admit(*entry)) return 0;
  std::string native = KwUtf16ToUtf8(target);
  DeleteExisting(native);
  if (Exists(native)) {
    // Still there (in use): the first free "name-n.ext" beside it.
    const fs::path p(native);
    const std::string stem = (p.parent_path() / p.stem()).string();
    const std::string ext = p.extension().string();
    for (int n = 1; n <= 9999; ++n) {
      native = KwFormatA("%s-%d%s", stem, n, ext);
      if (!Exists(native)) break;
    }
    target = KwUtf8ToUtf16(native);
  }
  if (!ExtractTo(*entry, native) || !InsideFolder(KwUtf16ToUtf8(folder), native)) return 0;
  ClearReadOnly(native);
  m_recorded.push_back(target);
  outPath = target;
  return 1;
}

int32_t KwUnzip::ExtractEntry(const KwString& entryName, const KwString& targetPath) {
  if (!m_archive) return 0;
  const Entry* entry = Find(entryName);
  if (!entry || entry->link || entry->folder || entry->path.empty()) return 0;
  BudgetScope budget(*this, 0);
  if (!Admit(*entry)) return 0;
  const std::string native = KwUtf16ToUtf8(targetPath);
  if (!ExtractTo(*entry, native)) return 0;
  ClearReadOnly(native);
  return 1;
}

int32_t KwUnzip::ExtractToTemp(std::vector<KwString>& paths, int32_t depth) {
  if (!m_archive) return 0;
  BudgetScope budget(*this, depth);
  const KwString folder = KwGetTempFolder();
  const std::string nativeFolder = KwUtf16ToUtf8(folder);
  for (const Entry& entry : m_entries) {
    if (entry.link) continue;  // never recreated: a link could point anywhere
    if (entry.path.empty()) return 0;
    const KwString target = TempTarget(entry);
    const std::string native = KwUtf16ToUtf8(target);
    if (!InsideFolder(nativeFolder, native)) return 0;
    if (entry.folder) {
      std::error_code ec;
      fs::create_directories(native, ec);
      if (ec) return 0;
    } else {
      if (!Admit(entry)) return 0;
      DeleteExisting(native);
      if (!ExtractTo(entry, native)) return 0;
      ClearReadOnly(native);
    }
    paths.push_back(target);
    m_recorded.push_back(target);
    const KwString ext = KwUtf8ToUtf16(fs::path(native).extension().string());
    if (depth > 0 && !entry.folder && KwAsciiEqualNoCase(ext, u".zip")) {
      // Each nested archive gets a folder of its own, so its entries never overwrite the
      // outer archive's or another nested archive's entries of the same name; it spends
      // the same budget.
      KwUnzip nested;
      if (nested.Open(target) > 0) {
        nested.m_subFolder = NestedFolder(m_subFolder + entry.path);
        nested.m_budget = m_budget;
        std::vector<KwString> inner;
        const int32_t nestedDone = nested.ExtractToTemp(inner, depth - 1);
        paths.insert(paths.end(), inner.begin(), inner.end());
        // The nested files live as long as this reader, like the others.
        m_recorded.insert(m_recorded.end(), nested.m_recorded.begin(), nested.m_recorded.end());
        nested.m_recorded.clear();
        if (!nestedDone && nested.m_overLimit) {
          m_overLimit = true;
          return 0;
        }
      }
    }
  }
  return 1;
}

std::unique_ptr<CFile> KwUnzip::ExtractToMemFile(const KwString& archivePath, const char* password) {
  const int32_t count = Open(archivePath, password);
  if (count == 0) return nullptr;
  if (count > 1) {
    Close();
    return nullptr;
  }
  const Entry entry = m_entries.front();
  m_overLimit = false;
  if (!Believable(entry)) {
    Close();
    return nullptr;
  }
  // Memory holds what is small enough; a larger entry streams to a temporary file.
  const uint64_t inMemory = KwGetSizeLimit(kKwLimitUnzipToMemoryKey, kKwLimitUnzipToMemoryDefault);
  if (entry.size > 0 && entry.size <= inMemory && !entry.link && !entry.path.empty()) {
    if (auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(entry.size) + 1))) {
      if (ExtractToBuffer(entry, block, entry.size))
        return std::make_unique<KwMemFile>(block, static_cast<size_t>(entry.size), 0, true);
      std::free(block);
    }
  }
  KwString extracted;
  if (ExtractEntryToTemp(entry.name, extracted)) {
    if (std::unique_ptr<CFile> file = KwOpenFile(extracted)) return file;
  }
  Close();
  return nullptr;
}

int32_t KwUnzip::KwZipFileAndDelete(const KwString& source, const KwString& archive) {
  return KwZipFile(source, archive);
}

// ---------------------------------------------------------------------------------------

KwString KwZipEntryName(const KwString& source, const KwString& archive) {
  const fs::path a(KwUtf16ToUtf8(archive));
  const KwString ext = KwUtf8ToUtf16(a.extension().string());
  if (ext.size() > 4 && KwAsciiEqualNoCase(KwStringView(ext).substr(ext.size() - 2), u"zz")) {
    return KwAsciiLower(KwUtf8ToUtf16(a.stem().string()) + ext.substr(0, ext.size() - 2));
  }
  return KwUtf8ToUtf16(fs::path(KwUtf16ToUtf8(source)).filename().string());
}

int32_t KwZipFile(const KwString& source, const KwString& archive) {
  return KwZipFileAs(source, archive, KwZipEntryName(source, archive));
}

int32_t KwZipFileAs(const KwString& source, const KwString& archive, const KwString& name) {
  const std::string sourcePath = KwUtf16ToUtf8(source);
  const std::string archivePath = KwUtf16ToUtf8(archive);
  const int in = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0;

  // Names code page 932 can hold are stored in it, as other readers expect; any other name
  // is stored as UTF-8 with the UTF-8 flag.
  std::string storedName;
  bool usedDefault = false;
  uLong flagBase = 0;
  if (!KwEncodeCodePage(kCp932, name, storedName, false, &usedDefault) || usedDefault ||
      KwSjisToString(storedName) != name) {
    storedName = KwUtf16ToUtf8(name);
    flagBase = kUtf8NameFlag;
  }

  // Written beside the target and moved over it only when complete.
  KwReplaceFile partial(archivePath);
  bool ok = false;
  zipFile zip = partial.Open() ? zipOpen64(partial.TempPath().c_str(), APPEND_STATUS_CREATE) : nullptr;
  if (zip) {
    zip_fileinfo info{};
    struct stat st {};
    if (::fstat(in, &st) == 0) {
      struct tm local {};
      localtime_r(&st.st_mtime, &local);
      info.tmz_date = {static_cast<uInt>(local.tm_sec),  static_cast<uInt>(local.tm_min),
                       static_cast<uInt>(local.tm_hour), static_cast<uInt>(local.tm_mday),
                       static_cast<uInt>(local.tm_mon),  static_cast<uInt>(local.tm_year + 1900)};
    }
    if (zipOpenNewFileInZip4_64(zip, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                0, flagBase, 1) == ZIP_OK) {
      ok = true;
      std::vector<uint8_t> chunk(kCopyChunk);
      for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (zipWriteInFileInZip(zip, chunk.data(), static_cast<unsigned>(n)) != ZIP_OK) {
          ok = false;
          break;
        }
      }
      if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
    }
    if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  }
  ::close(in);
  if (!ok) partial.Fail();
  if (!partial.Commit()) return 0;
  ::unlink(sourcePath.c_str());
  return 1;
}
