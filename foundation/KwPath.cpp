#include "foundation/KwPath.h"

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "foundation/KwCharClass.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwTextSearch.h"
#include "platform/KwFormat.h"
#include "platform/KwProcess.h"

namespace {

constexpr size_t kMaxPart = 4095;
constexpr size_t kLongPath = 260;

std::atomic<int32_t> g_pathFlags{-1};

struct PathState {
  std::mutex lock;
  std::vector<KwString> searchFolders;
  KwString modulePath;
};
PathState& State() {
  static PathState state;
  return state;
}

bool HasDriveLetter(KwStringView p) {
  return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}
bool IsUncLike(KwStringView p) { return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\'; }

KwString Cut(KwStringView s) { return KwString(s.substr(0, std::min(s.size(), kMaxPart))); }

// Folds "." and ".." in the part after `rootLength`, joining with `sep`.
KwString FoldDots(KwStringView root, KwStringView rest, char16_t sep) {
  std::vector<KwString> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = i;
    while (j < rest.size() && !KwIsPathSeparator(rest[j])) ++j;
    const KwStringView part = rest.substr(i, j - i);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  KwString out(root);
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0 || out.empty() || !KwIsPathSeparator(out.back())) out += sep;
    out += parts[k];
  }
  const bool trailing = !rest.empty() && KwIsPathSeparator(rest.back()) && !parts.empty();
  if (trailing) out += sep;
  if (out.empty()) out = KwString(1, sep);
  return out;
}

KwString LongPathPrefix(const KwString& full) {
  if (full.size() < kLongPath) return full;
  if (IsUncLike(full)) return u"\\\\?\\UNC" + full.substr(1);
  return u"\\\\?\\" + full;
}

KwString CurrentFolder() {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) return u"/";
  return KwUtf8ToUtf16(buf);
}

KwString ProgramPath() { return KwUtf8ToUtf16(KwProcessExecutable(KwProcessId())); }

// The path as the operating system knows it, or empty.
KwString NativeForm(KwStringView candidate) {
  const std::string native = KwToNativePath(candidate);
  return native.empty() ? KwString() : KwUtf8ToUtf16(native);
}

KwString Join(const std::vector<KwString>& pieces, size_t from, size_t to) {
  KwString s;
  for (size_t i = from; i < to; ++i) s += pieces[i];
  return s;
}

// Step 5 of the combination: the base's pieces less its trailing one, with each ".."
// of the path's pieces taking one of them away.
void FoldPieces(KwStringView baseFolder, KwStringView pathFolder, KwString& baseOut, KwString& pathOut) {
  std::vector<KwString> basePieces, pathPieces;
  KwSplitFolderList(baseFolder, basePieces);
  KwSplitFolderList(pathFolder, pathPieces);
  if (!basePieces.empty()) basePieces.pop_back();
  for (size_t i = pathPieces.size(); i-- > 0 && !basePieces.empty();) {
    const KwString& piece = pathPieces[i];
    if (piece == u".." || (piece.size() == 3 && KwIsPathSeparator(piece[0]) && piece.substr(1) == u"..")) {
      pathPieces.erase(pathPieces.begin() + static_cast<long>(i));
      basePieces.pop_back();
    }
  }
  baseOut = Join(basePieces, 0, basePieces.size());
  pathOut = Join(pathPieces, 0, pathPieces.size());
  // A path that does not begin with ".." ("img\x.png") needs its own separator after
  // the base, or the two folder names would run together.
  if (!baseOut.empty() && !pathOut.empty() && !KwIsPathSeparator(pathOut[0]))
    pathOut.insert(pathOut.begin(), KwPathSeparatorFor(baseOut));
}

struct Parts {
  KwString drive, folder, name, ext;
};
Parts SplitBoth(KwStringView path, bool runtime) {
  Parts p;
  if (runtime)
    KwWSplitPath(path, &p.drive, &p.folder, &p.name, &p.ext);
  else
    KwSplitPathW(path, &p.drive, &p.folder, &p.name, &p.ext);
  return p;
}

// Case-insensitive lookup of a native path, one component at a time.
class CaseResolver {
 public:
  KwString Resolve(KwStringView candidate) {
    const std::string native = KwToNativePath(candidate);
    if (native.empty()) return {};
    std::string current = native[0] == '/' ? "/" : ".";
    std::string out = native[0] == '/' ? "" : ".";
    size_t i = 0;
    while (i < native.size()) {
      size_t j = native.find('/', i);
      if (j == std::string::npos) j = native.size();
      const std::string part = native.substr(i, j - i);
      i = j + 1;
      if (part.empty()) continue;
      const std::string exact = (current == "/" ? "/" : current + "/") + part;
      std::string chosen;
      if (part == "." || part == ".." || access(exact.c_str(), F_OK) == 0) {
        chosen = part;
      } else {
        for (const std::string& name : List(current))
          if (KwAsciiEqualNoCase(name, part)) {
            chosen = name;
            break;
          }
        if (chosen.empty()) return {};
      }
      current = (current == "/" ? "/" : current + "/") + chosen;
      out = current;
    }
    return KwUtf8ToUtf16(out);
  }

 private:
  const std::vector<std::string>& List(const std::string& folder) {
    auto it = m_cache.find(folder);
    if (it != m_cache.end()) return it->second;
    std::vector<std::string>& names = m_cache[folder];
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
      closedir(d);
      std::sort(names.begin(), names.end());
    }
    return names;
  }
  std::map<std::string, std::vector<std::string>> m_cache;
};

class Resolver {
 public:
  Resolver(KwPathTried& tried, KwString& result) : m_tried(tried), m_result(result) {}

  // True when the candidate is new and exists; the result is then its native form.
  bool Try(const KwString& candidate) {
    m_result = candidate;
    if (m_tried.seen.count(candidate)) return false;
    if (KwPathExists(candidate)) {
      m_result = NativeForm(candidate);
      return true;
    }
    m_tried.seen.insert(candidate);
    m_tried.order.push_back(candidate);
    return false;
  }

 private:
  KwPathTried& m_tried;
  KwString& m_result;
};

KwString TrimLeadingSeparator(const KwString& folder) {
  return !folder.empty() && KwIsPathSeparator(folder[0]) ? folder.substr(1) : folder;
}

}  // namespace

std::string KwToNativePath(KwStringView path) {
  if (path.empty() || HasDriveLetter(path) || IsUncLike(path)) return {};
  KwString p(path);
  std::replace(p.begin(), p.end(), u'\\', u'/');
  return KwUtf16ToUtf8(p);
}

KwString KwResolveLinks(KwStringView path) {
  const std::string native = KwToNativePath(path);
  if (native.empty()) return {};
  if (char* real = ::realpath(native.c_str(), nullptr)) {
    KwString out = KwUtf8ToUtf16(real);
    std::free(real);
    return out;
  }
  const size_t slash = native.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  if (out.empty() || out.back() != '/') out += '/';
  return KwUtf8ToUtf16(out + name);
}

char16_t KwPathSeparatorFor(KwStringView path) {
  if (HasDriveLetter(path) || IsUncLike(path)) return u'\\';
  if (path.find(u'/') == KwStringView::npos && path.find(u'\\') != KwStringView::npos) return u'\\';
  return u'/';
}

bool KwPathIsRelative(KwStringView path) {
  if (path.empty()) return true;
  if (KwIsPathSeparator(path[0]) || HasDriveLetter(path)) return false;
  const KwString s(path);
  return KwUrlScheme(s.c_str()) < 2;
}

KwString KwGetFullPath(KwStringView path) {
  if (path.empty()) return {};
  if (KwAsciiStartsNoCase(path, u"\\\\?") || KwAsciiStartsNoCase(path, u"\\UNC")) return KwString(path);
  if (HasDriveLetter(path)) {
    if (path.size() < 3 || !KwIsPathSeparator(path[2])) return KwString(path);  // drive-relative: no meaning here
    return LongPathPrefix(FoldDots(KwString(path.substr(0, 2)) + u"\\", path.substr(3), u'\\'));
  }
  if (IsUncLike(path)) {
    KwString drive;
    KwSplitPathW(path, &drive, nullptr, nullptr, nullptr);
    return LongPathPrefix(FoldDots(drive, path.substr(drive.size()), u'\\'));
  }
  if (KwUrlScheme(KwString(path).c_str()) >= 2) return KwString(path);
  const KwString absolute = KwIsPathSeparator(path[0]) ? KwString(path) : CurrentFolder() + u"/" + KwString(path);
  return FoldDots(u"/", KwStringView(absolute).substr(1), u'/');
}

void KwSplitPathW(KwStringView path, KwString* drive, KwString* folder, KwString* name, KwString* extension) {
  size_t restStart = 0;
  if (path.size() >= 2 && path[1] == u':') {
    restStart = 2;
  } else if (path.size() > 2 && IsUncLike(path)) {
    // The drive runs to the backslash that ends the share name.
    size_t i = 2;
    int found = 0;
    restStart = path.size();
    while (i < path.size()) {
      if (path[i] == u'\\' && ++found == 2) {
        restStart = i;
        break;
      }
      i += (KwIsHighSurrogate(path[i]) && i + 1 < path.size()) ? 2 : 1;
    }
  }
  const KwStringView rest = path.substr(restStart);
  size_t afterSep = 0, lastDot = KwStringView::npos;
  for (size_t i = 0; i < rest.size(); i += (KwIsHighSurrogate(rest[i]) && i + 1 < rest.size()) ? 2 : 1) {
    if (KwIsPathSeparator(rest[i])) afterSep = i + 1;
    if (rest[i] == u'.') lastDot = i;
  }
  if (drive) *drive = Cut(path.substr(0, restStart));
  if (folder) *folder = Cut(rest.substr(0, afterSep));
  const bool hasExt = lastDot != KwStringView::npos && lastDot >= afterSep;
  if (name) *name = Cut(rest.substr(afterSep, (hasExt ? lastDot : rest.size()) - afterSep));
  if (extension) *extension = hasExt ? Cut(rest.substr(lastDot)) : KwString();
}

void KwWSplitPath(KwStringView path, KwString* drive, KwString* folder, KwString* name, KwString* extension) {
  size_t restStart = path.size() >= 2 && path[1] == u':' ? 2 : 0;
  const KwStringView rest = path.substr(restStart);
  size_t afterSep = 0, lastDot = KwStringView::npos;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (KwIsPathSeparator(rest[i])) afterSep = i + 1;
    if (rest[i] == u'.') lastDot = i;
  }
  auto cut255 = [](KwStringView s) { return KwString(s.substr(0, std::min<size_t>(s.size(), 255))); };
  if (drive) *drive = KwString(path.substr(0, restStart));
  if (folder) *folder = cut255(rest.substr(0, afterSep));
  const bool hasExt = lastDot != KwStringView::npos && lastDot >= afterSep;
  if (name) *name = cut255(rest.substr(afterSep, (hasExt ? lastDot : rest.size()) - afterSep));
  if (extension) *extension = hasExt ? cut255(rest.substr(lastDot)) : KwString();
}

void KwSplitPath::Split(KwStringView path, int useRuntime) {
  if (useRuntime == 1)
    KwWSplitPath(path, &drive, &folder, &name, &extension);
  else
    KwSplitPathW(path, &drive, &folder, &name, &extension);
}

KwString KwSplitPath::MakePath(const char16_t* newExtension) const {
  return KwFormat(u"%s%s%s%s", drive, folder, name, newExtension ? newExtension : u"");
}

bool KwAddBackslash(KwString& text) {
  if (text.empty() || KwIsPathSeparator(text.back())) return false;
  text += KwPathSeparatorFor(text);
  return true;
}

char16_t* KwAppendBackslash(char16_t* buffer) {
  if (!buffer || !*buffer) return buffer;
  const size_t n = KwStringView(buffer).size();
  const bool pairAtEnd = n >= 2 && KwIsHighSurrogate(buffer[n - 2]);
  if (pairAtEnd || !KwIsPathSeparator(buffer[n - 1])) {
    buffer[n] = KwPathSeparatorFor(KwStringView(buffer, n));
    buffer[n + 1] = 0;
  }
  return buffer;
}

int KwSplitFolders(KwStringView path, std::vector<KwString>& parts) {
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && KwIsPathSeparator(path[i])) ++i;
    if (i >= path.size()) break;
    const size_t start = i;
    while (i < path.size() && !KwIsPathSeparator(path[i])) i += (KwIsHighSurrogate(path[i]) && i + 1 < path.size()) ? 2 : 1;
    parts.emplace_back(path.substr(start, i - start));
  }
  return static_cast<int>(parts.size());
}

int KwSplitFolderList(KwStringView path, std::vector<KwString>& pieces) {
  pieces.clear();
  size_t start = 0;
  for (size_t i = 1; i < path.size(); i += (KwIsHighSurrogate(path[i]) && i + 1 < path.size()) ? 2 : 1) {
    if (KwIsPathSeparator(path[i])) {
      pieces.push_back(Cut(path.substr(start, i - start)));
      start = i;
    }
  }
  if (start < path.size()) pieces.push_back(Cut(path.substr(start)));
  return static_cast<int>(pieces.size());
}

int KwUrlScheme(const char16_t* path) {
  if (!path || !*path) return 0;
  const KwStringView p(path);
  auto longer = [&](KwStringView prefix) { return p.size() > prefix.size() && KwAsciiStartsNoCase(p, prefix); };
  if (longer(u"http:") || longer(u"https:")) return 2;
  if (longer(u"ftp:")) return 3;
  if (longer(u"file:")) return 4;
  return 1;
}

void KwSetPathFlags(int32_t flags) { g_pathFlags = flags; }
int32_t KwGetPathFlags() { return g_pathFlags; }

void KwAddSearchFolder(KwStringView folder) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().searchFolders.emplace_back(folder);
}

void KwClearSearchFolders() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().searchFolders.clear();
}

bool KwResolvePath(KwStringView pathView, KwStringView base, KwString& result, KwPathTried& tried) {
  const KwString path(pathView);
  const bool relative = KwPathIsRelative(path);
  if (!relative && (KwUrlScheme(path.c_str()) >= 2 || KwPathExists(path))) {
    result = KwUrlScheme(path.c_str()) >= 2 ? KwGetFullPath(path) : NativeForm(KwGetFullPath(path));
    if (result.empty()) result = KwGetFullPath(path);
    return true;
  }
  KwString stripped = path;
  if (stripped.size() >= 2 && stripped.front() == u'"' && stripped.back() == u'"') stripped = stripped.substr(1, stripped.size() - 2);
  result = stripped;
  const int32_t flags = KwGetPathFlags();
  if (base.empty() || flags == 0) return false;

  const KwString b = KwGetFullPath(base);
  const char16_t sep = KwPathSeparatorFor(b);
  KwString candidate;
  Resolver r(tried, candidate);
  auto finish = [&](bool found) {
    result = candidate;
    return found;
  };
  const Parts bw = SplitBoth(b, false), br = SplitBoth(b, true);
  const Parts pw = SplitBoth(stripped, false), pr = SplitBoth(stripped, true);

  auto relativeJoins = [&]() {
    if (r.Try(bw.drive + bw.folder + TrimLeadingSeparator(pw.folder) + pw.name + pw.ext)) return true;
    if (r.Try(br.drive + br.folder + TrimLeadingSeparator(pr.folder) + pr.name + pr.ext)) return true;
    if (!br.folder.empty() && !pr.folder.empty()) {
      KwString basePart, pathPart;
      FoldPieces(br.folder, pr.folder, basePart, pathPart);
      if (r.Try(br.drive + basePart + pathPart + pr.name + pr.ext)) return true;
    }
    return false;
  };

  if (relative || flags == 256) {
    if (relativeJoins()) return finish(true);
    if (flags == 256) return finish(false);
  }
  if ((flags & 0x1) && relativeJoins()) return finish(true);
  if (flags & 0x2) {
    if (r.Try(bw.drive + (pw.folder.empty() ? KwString(1, sep) : pw.folder) + pw.name + pw.ext)) return finish(true);
    if (r.Try(br.drive + pr.folder + pr.name + pr.ext)) return finish(true);
  }
  if (flags & 0x4) {
    if (r.Try(bw.drive + bw.folder + pw.name + pw.ext)) return finish(true);
    if (r.Try(br.drive + br.folder + pr.name + pr.ext)) return finish(true);
  }
  if (flags & 0x8) {
    for (const bool runtime : {false, true}) {
      const Parts& bp = runtime ? br : bw;
      const Parts& pp = runtime ? pr : pw;
      std::vector<KwString> a, p;
      KwSplitFolderList(bp.folder, a);
      KwSplitFolderList(pp.folder, p);
      // A native base has no drive letter: its root is always there.
      const bool baseReady = bp.drive.empty() ? (!bp.folder.empty() && bp.folder[0] == u'/') : KwIsDriveReady(bp.drive.c_str());
      const bool pathReady = !pp.drive.empty() && KwIsDriveReady(pp.drive.c_str());
      const KwString file = pp.name + pp.ext;
      for (size_t n = 0; n < a.size(); ++n)
        for (size_t i = 0; i <= n; ++i) {
          const KwString rr = Join(a, i, n);
          for (size_t k = 0; k < p.size(); ++k)
            for (size_t l = 0; l <= k; ++l) {
              const KwString q = Join(p, l, k);
              if (baseReady) {
                const bool direct = rr.empty() || q.empty() || KwIsPathSeparator(q[0]);
                if (r.Try(direct ? bp.drive + rr + q + sep + file : bp.drive + rr + sep + q + sep + file)) return finish(true);
                if (r.Try(bp.drive + q + rr + sep + file)) return finish(true);
              }
              if (pathReady) {
                if (r.Try(pp.drive + rr + q + sep + file)) return finish(true);
                if (r.Try(pp.drive + q + rr + sep + file)) return finish(true);
              }
            }
        }
    }
  }
  if (flags & 0x10) {
    // Names stored on a system that ignores case: the same candidates, matched by name
    // without regard to case.
    CaseResolver caseResolver;
    for (const KwString& tried1 : tried.order) {
      KwString found = caseResolver.Resolve(tried1);
      if (!found.empty()) {
        result = found;
        return true;
      }
    }
  }
  result = path;
  return false;
}

KwString KwMakeFullPath(KwStringView path, KwStringView base) {
  if (IsUncLike(path)) return KwString(path);
  KwPathTried tried;
  KwString first;
  if (KwResolvePath(path, base, first, tried)) return first;
  std::vector<KwString> folders;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    folders = State().searchFolders;
  }
  for (KwString folder : folders) {
    KwAddBackslash(folder);
    KwString result;
    if (KwResolvePath(path, folder, result, tried)) return result;
  }
  return first;
}

KwString KwCombinePath(KwStringView path, KwStringView base) {
  if (path.empty()) return {};
  if (base.empty() || KwAsciiEqualNoCase(path, base) || !KwPathIsRelative(path)) return KwString(path);
  const Parts p = SplitBoth(path, true);
  if (!p.drive.empty() && !p.folder.empty()) return KwString(path);
  const Parts b = SplitBoth(base, true);
  if (b.drive.empty() && b.folder.empty()) return KwString(path);
  KwString candidate = b.drive + b.folder + KwString(path);
  if (p.drive.empty() && b.drive.empty() && !p.folder.empty() && !b.folder.empty()) {
    KwString basePart, pathPart;
    FoldPieces(b.folder, p.folder, basePart, pathPart);
    candidate = basePart + pathPart + p.name + p.ext;
  }
  return KwGetFullPath(candidate);
}

KwString KwResolveExisting(KwStringView path, KwStringView base, bool combineFirst) {
  if (combineFirst) {
    const KwString combined = KwCombinePath(path, base);
    if (KwPathExists(combined)) return combined;
  }
  return KwMakeFullPath(path, base);
}

KwString KwMakeRelativePath(const char16_t* from, bool fromIsFolder, const char16_t* to, bool /*toIsFolder*/) {
  if (!to) return {};
  if (!from || !*from || !*to) return KwString(to);
  const KwString fromFull = KwGetFullPath(from), toFull = KwGetFullPath(to);
  const bool windowsForm = KwPathSeparatorFor(fromFull) == u'\\';
  if (windowsForm != (KwPathSeparatorFor(toFull) == u'\\')) return KwString(to);
  KwString fromDrive, toDrive;
  KwSplitPathW(fromFull, &fromDrive, nullptr, nullptr, nullptr);
  KwSplitPathW(toFull, &toDrive, nullptr, nullptr, nullptr);
  if (!KwAsciiEqualNoCase(fromDrive, toDrive)) return KwString(to);
  std::vector<KwString> fromParts, toParts;
  KwSplitFolders(KwStringView(fromFull).substr(fromDrive.size()), fromParts);
  KwSplitFolders(KwStringView(toFull).substr(toDrive.size()), toParts);
  if (!fromIsFolder && !fromParts.empty()) fromParts.pop_back();
  size_t common = 0;
  while (common < fromParts.size() && common < toParts.size() &&
         (windowsForm ? KwAsciiEqualNoCase(fromParts[common], toParts[common]) : fromParts[common] == toParts[common]))
    ++common;
  KwString rel;
  for (size_t i = common; i < fromParts.size(); ++i) rel += u"..\\";
  for (size_t i = common; i < toParts.size(); ++i) rel += toParts[i] + u"\\";
  if (!rel.empty()) rel.pop_back();
  if (rel.empty()) rel = u".";
  return rel;
}

void KwSetModulePath(const char16_t* path) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().modulePath = path ? path : u"";
}

KwString KwGetModulePath(const char16_t* name, const char16_t* extension, bool useProgram) {
  KwString module;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    module = State().modulePath;
  }
  if (module.empty() || useProgram) module = ProgramPath();
  const KwSplitPath split(module);
  KwString result = KwFormat(u"%s%s%s", split.drive, split.folder, name ? KwString(name) : split.name);
  if (extension) result += extension;
  return result;
}
