#include "app/shell/AppSetup.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/KwShellUtil.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "platform/KwReplaceFile.h"

namespace fs = std::filesystem;

namespace {

bool IsAutorunName(const std::string& name) {
  const std::string lower = KwAsciiLower(name);
  for (const char* n : {"autorun.inf", "start.bat", "start.cmd", "install.exe", "install.ini"})
    if (lower == n) return true;
  return false;
}

// A relative path that stays below its folder: no root, no "." or ".." part, no empty part.
bool IsSafeRelative(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Written beside the target and renamed over it only when whole.
bool WriteWhole(const fs::path& path, const std::string& text) {
  KwReplaceFile out(path.string());
  return out.Open() && out.Write(text) && out.Commit();
}

std::string Utf8(const KwString& s) { return KwUtf16ToUtf8(s); }

}  // namespace

std::optional<std::vector<std::string>> AppReadManifest(std::string_view text) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  bool header = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!header) {
      if (line != kAppManifestHeader) return std::nullopt;
      header = true;
      continue;
    }
    if (IsSafeRelative(line) && seen.insert(std::string(line)).second) out.emplace_back(line);
  }
  if (!header) return std::nullopt;
  return out;
}

std::string AppWriteManifest(const std::vector<std::string>& entries) {
  std::string text = std::string(kAppManifestHeader) + "\n";
  for (const std::string& e : entries)
    if (IsSafeRelative(e)) text += e + "\n";
  return text;
}

std::vector<std::string> AppDistributionFiles(const std::string& sourceFolder, const std::string& programName) {
  const fs::path source(sourceFolder);
  std::vector<std::string> files;
  std::error_code error;
  const auto add = [&](const std::string& relative) {
    if (!IsSafeRelative(relative) || IsAutorunName(fs::path(relative).filename().string())) return;
    if (fs::is_regular_file(source / relative, error)) files.push_back(relative);
  };
  if (auto listed = AppReadManifest(ReadText(source / kAppManifestName)); listed && fs::exists(source / kAppManifestName)) {
    for (const std::string& e : *listed) add(e);
    return files;
  }
  add(programName);
  for (const char* item : {"TrHound.png", "ReadMe.pdf", "ReadMe.txt", "ReadMe.htm", "ReadMe.html"}) add(item);
  if (fs::is_directory(source / "Help", error)) {
    std::vector<std::string> help;
    for (auto it = fs::recursive_directory_iterator(source / "Help", fs::directory_options::none, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_regular_file(error)) help.push_back(fs::relative(it->path(), source, error).generic_string());
    std::sort(help.begin(), help.end());
    for (const std::string& h : help) add(h);
  }
  return files;
}

KwString AppRefuseInstallFolder(const std::string& folder) {
  std::error_code error;
  const fs::path path = fs::weakly_canonical(fs::path(folder), error);
  if (folder.empty() || error) return u"インストール先フォルダを指定してください";
  if (path == path.root_path()) return u"ルートフォルダへのインストールはできません";
  std::set<fs::path> special;
  const char* homeEnv = std::getenv("HOME");
  if (homeEnv && *homeEnv) special.insert(fs::weakly_canonical(homeEnv, error));
  for (const char* name : {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS", "TEMPLATES", "PUBLICSHARE"})
    special.insert(fs::weakly_canonical(Utf8(KwXdgUserDir(name)), error));
  for (const KwString& base : {KwXdgDataHome(), KwXdgConfigHome(), KwXdgCacheHome()})
    special.insert(fs::weakly_canonical(Utf8(base), error));
  for (const char* system : {"/usr", "/usr/local", "/opt", "/bin", "/sbin", "/lib", "/etc", "/var", "/tmp", "/home"})
    special.insert(system);
  if (special.count(path)) return KwUtf8ToUtf16(path.string()) + u" へのインストールはできません";
  return {};
}

bool AppIsSystemFolder(const std::string& folder) {
  std::error_code error;
  const std::string path = fs::weakly_canonical(fs::path(folder), error).string() + "/";
  for (const char* system : {"/usr/", "/opt/", "/bin/", "/sbin/", "/lib/", "/etc/", "/var/", "/srv/"})
    if (path.rfind(system, 0) == 0) return true;
  return false;
}

AppInstallReport AppInstallFiles(const std::string& sourceFolder, const std::string& installFolder,
                                 const std::vector<std::string>& files,
                                 const std::function<bool(const std::string&, size_t, size_t)>& progress) {
  AppInstallReport report;
  const fs::path source(sourceFolder), target(installFolder);
  std::error_code error;
  fs::create_directories(target, error);
  if (error || !fs::is_directory(target)) {
    report.message = KwFormat(u"インストール先フォルダ %s を作成できません", KwUtf8ToUtf16(installFolder));
    return report;
  }
  report.result = AppInstallReport::kInstalled;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& relative = files[i];
    if (!IsSafeRelative(relative)) continue;
    if (progress && progress((source / relative).string(), i, files.size())) {
      report.result = AppInstallReport::kCancelled;
      break;
    }
    const fs::path to = target / relative;
    fs::create_directories(to.parent_path(), error);
    const fs::path part = to.string() + ".part";
    fs::copy_file(source / relative, part, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(part, to, error);
    if (error) {
      fs::remove(part, error);
      report.result = AppInstallReport::kFailed;
      report.message = KwFormat(u"%s から、インストール先フォルダ %s にコピーできませんでした",
                                KwUtf8ToUtf16(sourceFolder), KwUtf8ToUtf16(installFolder));
      break;
    }
    // What the user installed is theirs to change: owner write permission on.
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    report.copied.push_back(relative);
  }
  // The manifest lists what is there, merged with an earlier installation's list.
  std::vector<std::string> entries;
  if (auto earlier = AppReadManifest(ReadText(target / kAppManifestName))) entries = *earlier;
  for (const std::string& c : report.copied)
    if (std::find(entries.begin(), entries.end(), c) == entries.end()) entries.push_back(c);
  if (!WriteWhole(target / kAppManifestName, AppWriteManifest(entries)) && report.result != AppInstallReport::kFailed) {
    report.result = AppInstallReport::kFailed;
    report.message = KwFormat(u"%s から、インストール先フォルダ %s にコピーできませんでした",
                              KwUtf8ToUtf16(sourceFolder), KwUtf8ToUtf16(installFolder));
  }
  return report;
}

AppShortcutFolders AppUserShortcutFolders() {
  return {Utf8(KwXdgUserDir("DESKTOP")), Utf8(KwXdgDataHome()) + "/applications"};
}

AppShortcutFolders AppSystemShortcutFolders() {
  // The desktop of every user has no folder of its own here: the menu is shared.
  return {"", "/usr/share/applications"};
}

namespace {

std::vector<std::pair<std::string, KwString>> EntryNames(const KwString& title, const AppShortcutFolders& f) {
  // The file names carry no blanks; the titles the user sees are the entries' names.
  return {{f.desktop.empty() ? std::string() : f.desktop + "/" + Utf8(title) + ".desktop", title},
          {f.applications.empty() ? std::string() : f.applications + "/" + Utf8(title) + ".desktop", title},
          {f.applications.empty() ? std::string() : f.applications + "/" + Utf8(title) + "-uninstall.desktop",
           u"アンインストール " + title}};
}

}  // namespace

std::vector<std::string> AppWriteDesktopEntries(const std::string& program, const KwString& title,
                                                const AppShortcutFolders& folders, bool desktop, bool menu) {
  std::vector<std::string> written;
  const auto names = EntryNames(title, folders);
  const KwString target = KwUtf8ToUtf16(program);
  std::error_code error;
  const auto write = [&](const std::string& path, const KwString& name, const char16_t* arguments) {
    if (path.empty()) return;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (KwCreateShortcut(target.c_str(), KwUtf8ToUtf16(path).c_str(), name.c_str(), arguments, target.c_str(), 0,
                         nullptr))
      written.push_back(path);
  };
  if (desktop) write(names[0].first, names[0].second, nullptr);
  if (menu) {
    write(names[1].first, names[1].second, nullptr);
    write(names[2].first, names[2].second, u"/UnSetup");
  }
  return written;
}

void AppRemoveDesktopEntries(const KwString& title, const AppShortcutFolders& folders) {
  std::error_code error;
  for (const auto& [path, name] : EntryNames(title, folders))
    if (!path.empty()) fs::remove(path, error);
}

AppUninstallReport AppUninstallFiles(const std::string& installFolder) {
  AppUninstallReport report;
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::path(installFolder), error);
  if (error || !fs::is_directory(folder)) {
    report.message = KwUtf8ToUtf16(installFolder) + u" はインストールフォルダではありません";
    return report;
  }
  const fs::path manifestPath = folder / kAppManifestName;
  const std::string text = ReadText(manifestPath);
  std::optional<std::vector<std::string>> entries =
      fs::is_regular_file(manifestPath, error) ? AppReadManifest(text) : std::nullopt;
  if (!entries) {
    report.message = u"インストールの記録 (" + KwUtf8ToUtf16(std::string(kAppManifestName)) +
                     u") が見つからないため、ファイルは削除されません。（後で手動で削除してください）";
    return report;
  }
  const std::string prefix = folder.string() + "/";
  std::set<fs::path, std::greater<fs::path>> parents;
  for (const std::string& entry : *entries) {
    const fs::path path = folder / entry;
    // The entry's folder, with every link resolved, must still lie inside the install folder;
    // the entry itself is removed as it stands (a link goes, not what it points to).
    const fs::path parent = fs::weakly_canonical(path.parent_path(), error);
    if (error || (parent.string() + "/").rfind(prefix, 0) != 0) {
      report.kept.push_back(path.string());
      continue;
    }
    const fs::file_status status = fs::symlink_status(parent / path.filename(), error);
    if (error || fs::is_directory(status)) {
      report.kept.push_back(path.string());
      continue;
    }
    if (fs::remove(parent / path.filename(), error)) report.removed.push_back((parent / path.filename()).string());
    else if (error) report.kept.push_back(path.string());
    for (fs::path p = parent; p.string().size() > folder.string().size(); p = p.parent_path()) parents.insert(p);
  }
  fs::remove(manifestPath, error);
  // Folders the installation made and that are empty now, deepest first; never the user's.
  for (const fs::path& p : parents)
    if (fs::is_empty(p, error)) fs::remove(p, error);
  if (fs::is_empty(folder, error)) fs::remove(folder, error);
  report.done = true;
  return report;
}
