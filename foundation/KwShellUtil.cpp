#include "foundation/KwShellUtil.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "platform/KwFormat.h"
#include "platform/KwIniFile.h"
#include "platform/KwProcess.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwXdg.h"

namespace fs = std::filesystem;

namespace {

std::string Native(const char16_t* path) { return path ? KwToNativePath(path) : std::string(); }

KwString FromNative(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

KwString WithSlash(KwString path) {
  if (!path.empty() && !KwIsPathSeparator(path.back())) path += u'/';
  return path;
}

// A value of a .desktop file: line breaks and the escape character are written escaped.
std::string DesktopValue(const KwString& text) {
  std::string out;
  for (char c : KwUtf16ToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out.push_back(c);
  }
  return out;
}

// One argument of an Exec line: quoted, with the characters the format reserves escaped,
// and "%" doubled so no field code is read into it.
std::string ExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  return out + "\"";
}

int32_t Spawn(const char16_t* commandLine) {
  std::vector<std::string> args;
  for (const KwString& a : KwSplitCommandLine(commandLine ? commandLine : u"")) args.push_back(KwUtf16ToUtf8(a));
  return KwProcessStart(args, KwToNativePath(KwGetTempFolder()));
}

int32_t ReportCopy(KwProgress* progress, uint64_t done, uint64_t size) {
  if (progress->m_unitTotal < 1)
    return progress->SetPos(static_cast<int32_t>(static_cast<uint32_t>(done)), static_cast<int32_t>(static_cast<uint32_t>(size)));
  return progress->SetPos(KwCopyUnits(done) + progress->m_unitOffset, progress->m_unitTotal);
}

// 1 copied, 2 cancelled, 0 failed. The bytes go to a sibling that replaces the target.
int CopyOnce(const std::string& source, const std::string& target, KwProgress* progress) {
  bool cancelled = false;
  std::function<bool(uint64_t, uint64_t)> report;
  if (progress) report = [progress](uint64_t done, uint64_t size) { return ReportCopy(progress, done, size) != 0; };
  if (KwReplaceFileCopy(source, target, report, &cancelled)) return 1;
  return cancelled ? 2 : 0;
}

}  // namespace

// ---- attributes ----

int32_t KwSetFileAttributeBits(const char16_t* path, uint32_t clear, uint32_t set) {
  const std::string p = Native(path);
  struct stat st{};
  if (p.empty() || lstat(p.c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return 1;  // a link has no permissions of its own
  uint32_t attributes = (st.st_mode & S_IWUSR) ? 0 : kKwFileAttributeReadOnly;
  if (S_ISDIR(st.st_mode)) attributes |= kKwFileAttributeDirectory;
  attributes = (attributes & ~clear) | set;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kKwFileAttributeReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                 : (mode | S_IWUSR);
  if (mode == (st.st_mode & 07777)) return 1;
  return chmod(p.c_str(), mode) == 0 ? 1 : 0;
}

void KwSetFolderAttributeBits(const char16_t* folder, uint32_t clear, uint32_t set, int32_t recurse) {
  std::error_code ec;
  for (fs::directory_iterator it(Native(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const KwString entry = FromNative(it->path());
    KwSetFileAttributeBits(entry.c_str(), clear, set);
    if (recurse && it->is_directory(ec) && !it->is_symlink(ec)) KwSetFolderAttributeBits(entry.c_str(), clear, set, recurse);
  }
}

// ---- shortcuts ----

bool KwCreateShortcut(const char16_t* target, const char16_t* linkPath, const char16_t* description,
                      const char16_t* arguments, const char16_t* iconFile, int32_t /*iconIndex*/,
                      const char16_t* workFolder) {
  const std::string targetPath = Native(target);
  std::string link = Native(linkPath);
  if (targetPath.empty() || link.empty()) return false;
  if (link.size() > 4 && KwIniSameName(KwUtf8ToUtf16(link.substr(link.size() - 4)), u".lnk")) link.resize(link.size() - 4);
  if (link.size() < 8 || link.compare(link.size() - 8, 8, ".desktop") != 0) link += ".desktop";
  const KwString name = description && *description ? KwString(description) : KwSplitPath(target).name;
  std::string text = "[Desktop Entry]\nVersion=1.0\nName=" + DesktopValue(name) + "\n";
  struct stat st{};
  const bool program = stat(targetPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
  if (program) {
    text += "Type=Application\nExec=" + ExecArgument(targetPath);
    for (const KwString& arg : KwSplitCommandLine(arguments ? arguments : u"")) text += " " + ExecArgument(KwUtf16ToUtf8(arg));
    text += "\nTerminal=false\n";
  } else {
    text += "Type=Link\nURL=file://" + DesktopValue(KwUtf8ToUtf16(targetPath)) + "\n";
  }
  if (iconFile && *iconFile) text += "Icon=" + DesktopValue(KwUtf8ToUtf16(Native(iconFile))) + "\n";
  if (workFolder && *workFolder) text += "Path=" + DesktopValue(KwUtf8ToUtf16(Native(workFolder))) + "\n";
  // Desktops start only launchers that are marked executable.
  return KwReplaceFileContents(link, text, 0755, true);
}

bool KwCreateFileTypeLauncher(const char16_t* program, const char16_t* linkPath, const char16_t* name,
                              const std::string& mimeType) {
  const std::string programPath = Native(program);
  const std::string link = Native(linkPath);
  if (programPath.empty() || link.empty()) return false;
  const std::string text = "[Desktop Entry]\nVersion=1.0\nName=" + DesktopValue(name ? name : u"") +
                           "\nType=Application\nExec=" + ExecArgument(programPath) + " %f\nTerminal=false\nMimeType=" +
                           mimeType + ";\nNoDisplay=true\n";
  return KwReplaceFileContents(link, text, 0755, true);
}

bool KwCreateDesktopShortcut(const char16_t* target, const char16_t* name) {
  if (!name || !*name) return false;
  const KwString link = KwXdgUserDir("DESKTOP") + u"/" + name + u".desktop";
  return KwCreateShortcut(target, link.c_str(), name, nullptr, nullptr, 0, nullptr);
}

// ---- processes ----

std::vector<KwString> KwSplitCommandLine(KwStringView line) {
  std::vector<KwString> args;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    KwString arg;
    bool quoted = false;
    for (; i < line.size(); ++i) {
      const char16_t c = line[i];
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'\\') {
        size_t run = 0;
        while (i + run < line.size() && line[i + run] == u'\\') ++run;
        if (i + run < line.size() && line[i + run] == u'"') {
          arg.append(run / 2, u'\\');
          if (run % 2) arg.push_back(u'"');
          else quoted = !quoted;
          i += run;
        } else {
          arg.append(run, u'\\');
          i += run - 1;
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg.push_back(u'"');
          ++i;
        } else {
          quoted = !quoted;
        }
      } else {
        arg.push_back(c);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

int32_t KwRunProcessPolling(const char16_t* commandLine, uint32_t* exitCode, int32_t intervalMs, int32_t tries) {
  const int32_t pid = Spawn(commandLine);
  if (pid < 0) return 0;
  if (!exitCode) {
    KwProcessReapLater(pid);
    return 1;
  }
  for (int32_t attempt = 0; attempt < tries; ++attempt) {
    const KwProcessPoll state = KwProcessPollExit(pid, *exitCode);
    if (state == kKwProcessEnded) return 1;
    if (state == kKwProcessQueryFailed) {
      *exitCode = 0;
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
  }
  KwProcessReapLater(pid);
  return 1;
}

int32_t KwRunProcess(const char16_t* commandLine, int32_t /*waitIdle*/, int32_t /*idleTimeoutMs*/, uint32_t* exitCode) {
  // Waiting for a program to become idle for input has no counterpart here; only the wait
  // for an exit code remains.
  return KwRunProcessPolling(commandLine, exitCode, 25, 1000);
}

// ---- registry values in the per-user store ----

KwString KwOpenSoftwareKey(const char16_t* keyName, const char16_t* subKeyName) {
  if (!keyName || !*keyName || !subKeyName || !*subKeyName) return {};
  return KwFormat(u"Software\\%s\\%s", keyName, subKeyName);
}

KwString KwOpenAppKey(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName) {
  const KwString key = KwOpenSoftwareKey(keyName, subKeyName);
  if (key.empty() || !thirdName || !*thirdName) return {};
  return key + u"\\" + thirdName;
}

int32_t KwRegWriteString(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName,
                         const char16_t* valueName, const char16_t* text) {
  const KwString key = thirdName && *thirdName ? KwOpenAppKey(keyName, subKeyName, thirdName)
                                               : KwOpenSoftwareKey(keyName, subKeyName);
  if (key.empty() || !valueName || !*valueName || !text) return 0;
  return KwWriteProfileString(key.c_str(), valueName, text, kKwProfileReg) == 1 ? 1 : 0;
}

int32_t KwRegWriteValue(const char16_t* keyName, const char16_t* subKeyName, const char16_t* thirdName,
                        const char16_t* valueName, uint32_t value) {
  return KwRegWriteString(keyName, subKeyName, thirdName, valueName, KwFormat(u"%u", value).c_str());
}

void KwRegDeleteKeyTree2(const char16_t* subKeyPath) { KwRegistryStoreDeleteTree(subKeyPath); }

// ---- folders ----

int32_t KwCreateSharedFolder(const char16_t* path) {
  if (!path || !*path) return 0;
  std::string p = Native(path);
  if (p.empty()) return 0;  // a drive letter or share: no such place here
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  for (size_t i = 1; i < p.size(); ++i) {
    if (p[i] != '/' || (i + 1 < p.size() && (p[i + 1] == '/' || p[i + 1] == '.'))) continue;
    if (mkdir(p.substr(0, i).c_str(), 0777) != 0 && errno == ENOENT) return 0;
  }
  return (mkdir(p.c_str(), 0777) == 0 || errno != ENOENT) ? 1 : 0;
}

int32_t KwIsAutorunFile(const char16_t* path) {
  if (!path) return 0;
  const KwString name = KwSplitPath(path).GetFileName();
  for (const char16_t* autorun : {u"AutoRun.inf", u"Start.bat", u"Start.cmd", u"Install.exe", u"Install.ini"})
    if (KwIniSameName(name, autorun)) return 1;
  return 0;
}

int32_t KwCopyUnits(uint64_t bytes) { return static_cast<int32_t>(static_cast<uint32_t>(bytes) / 65536 + 1); }

int32_t KwCopyFileProgress(const char16_t* source, const char16_t* target, const char16_t* targetFolder,
                           KwProgress* progress) {
  if (KwIsAutorunFile(source)) return 1;
  if (progress) progress->SetStatusText(source ? source : u"");
  const std::string from = Native(source), to = Native(target);
  if (from.empty() || to.empty()) return 0;
  int result = CopyOnce(from, to, progress);
  if (result == 0 && targetFolder && *targetFolder) {
    KwCreateSharedFolder(targetFolder);
    result = CopyOnce(from, to, progress);
  }
  return result != 0 ? 1 : 0;
}

int32_t KwCopyFolderProgress(const char16_t* source, const char16_t* target, KwProgress* progress,
                             KwCopyFilter filter, int32_t depth) {
  std::error_code ec;
  const KwString from = WithSlash(source ? source : u""), to = WithSlash(target ? target : u"");
  for (fs::directory_iterator it(KwToNativePath(from), ec), end; !ec && it != end; it.increment(ec)) {
    const KwString name = KwUtf8ToUtf16(it->path().filename().string());
    if (it->is_symlink(ec)) continue;  // a copy never leaves the tree through a link
    if (it->is_regular_file(ec)) {
      const KwString sourcePath = from + name;
      if (filter && !filter(sourcePath.c_str())) continue;
      if (!KwCopyFileProgress(sourcePath.c_str(), (to + name).c_str(), to.c_str(), progress)) return 0;
      if (progress) {
        progress->m_unitOffset += KwCopyUnits(it->file_size(ec));
        if (progress->SetPos(progress->m_unitOffset, progress->m_unitTotal)) return 1;
      }
    } else if (it->is_directory(ec) && depth > 0) {
      const KwString sub = to + name + u"/";
      KwCreateSharedFolder(sub.c_str());
      if (!KwCopyFolderProgress((from + name + u"/").c_str(), sub.c_str(), progress, filter, depth - 1)) return 0;
    }
  }
  return 1;
}

int32_t KwCountFolderUnits(const char16_t* folder, int32_t& units, KwCopyFilter filter, int32_t depth) {
  std::error_code ec;
  const KwString from = WithSlash(folder ? folder : u"");
  for (fs::directory_iterator it(KwToNativePath(from), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec)) continue;
    const KwString path = from + KwUtf8ToUtf16(it->path().filename().string());
    if (it->is_regular_file(ec)) {
      if (!filter || filter(path.c_str())) units += KwCopyUnits(it->file_size(ec));
    } else if (it->is_directory(ec) && depth > 0) {
      KwCountFolderUnits(path.c_str(), units, filter, depth - 1);
    }
  }
  return 1;
}

int32_t KwCopyFolder(const char16_t* source, const char16_t* target, KwProgress* progress, KwCopyFilter filter,
                     int32_t depth) {
  if (!source || !*source || !target || !*target) return 0;
  KwString from(source), to(target);
  KwAddBackslash(from);
  KwAddBackslash(to);
  KwCreateSharedFolder(to.c_str());
  if (progress) {
    int32_t units = 0;
    KwCountFolderUnits(from.c_str(), units, filter, depth);
    progress->m_unitTotal = units;
    progress->m_unitOffset = 0;
  }
  return KwCopyFolderProgress(from.c_str(), to.c_str(), progress, filter, depth);
}

int32_t KwDeleteFolderTree(const char16_t* folder) { return folder && KwDeleteDirectory(folder) ? 1 : 0; }

int32_t KwDeleteFolder(const char16_t* folder) {
  if (!folder || !*folder) return 0;
  KwString path(folder);
  KwAddBackslash(path);
  return KwDeleteFolderTree(path.c_str());
}

// ---- special folders ----

namespace {

// A user folder that the user-dirs file does not name falls back to the home folder, which
// is the profile folder, not a music or documents folder.
KwString UserDir(const char* name) {
  const KwString dir = KwXdgUserDir(name);
  return dir == KwHomeFolder() ? KwString() : dir;
}

}  // namespace

KwString KwGetSpecialFolderPath(int32_t csidl) {
  switch (csidl) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory: return KwXdgUserDir("DESKTOP");
    case kCsidlPrograms:
    case kCsidlStartMenu: return KwXdgDataHome() + u"/applications";
    case kCsidlPersonal: return UserDir("DOCUMENTS");
    case kCsidlMyMusic: return UserDir("MUSIC");
    case kCsidlMyVideo: return UserDir("VIDEOS");
    case kCsidlFonts: return KwXdgDataHome() + u"/fonts";
    case kCsidlTemplates: return UserDir("TEMPLATES");
    case kCsidlCommonPrograms: return u"/usr/share/applications";
    case kCsidlAppData: return KwXdgConfigHome();
    case kCsidlLocalAppData: return KwXdgDataHome();
    case kCsidlInternetCache: return KwXdgCacheHome();
    case kCsidlCommonAppData: return u"/usr/share";
    case kCsidlWindows: return u"/";
    case kCsidlSystem: return u"/usr/bin";
    case kCsidlProgramFiles: return u"/usr";
    case kCsidlMyPictures: return UserDir("PICTURES");
    case kCsidlProfile: return KwHomeFolder();
    case kCsidlProgramFilesX86: return u"/opt";
    default: return {};
  }
}

int32_t KwGetSpecialFolderId(const char16_t* path) {
  if (!path || !*path) return -1;
  const KwString wanted = WithSlash(path);
  static constexpr int32_t kOrder[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 5,  13, 14, 16, 17,
                                       18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                       34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 47, 48};
  for (int32_t csidl : kOrder) {
    const KwString folder = KwGetSpecialFolderPath(csidl);
    if (folder.empty() || !KwIsDirectory(folder)) continue;
    if (KwIniSameName(WithSlash(folder), wanted)) return csidl;
  }
  return -1;
}
