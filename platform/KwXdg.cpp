#include "platform/KwXdg.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeUtf8() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return home;
}

// An XDG variable counts only when it holds an absolute path.
KwString BaseFolder(const char* variable, const char* fallback) {
  std::string v = Env(variable);
  if (v.empty() || v[0] != '/') v = HomeUtf8() + fallback;
  while (v.size() > 1 && v.back() == '/') v.pop_back();
  return KwUtf8ToUtf16(v);
}

bool IsFolder(const std::string& p) {
  struct stat st{};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

KwString KwHomeFolder() { return KwUtf8ToUtf16(HomeUtf8()); }
KwString KwXdgConfigHome() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }
KwString KwXdgCacheHome() { return BaseFolder("XDG_CACHE_HOME", "/.cache"); }
KwString KwXdgDataHome() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }

KwString KwXdgRuntimeDir() {
  const std::string v = Env("XDG_RUNTIME_DIR");
  return (!v.empty() && v[0] == '/' && IsFolder(v)) ? KwUtf8ToUtf16(v) : KwString();
}

KwString KwXdgUserDir(const std::string& name) {
  const std::string home = HomeUtf8();
  std::ifstream in(KwUtf16ToUtf8(KwXdgConfigHome()) + "/user-dirs.dirs");
  const std::string wanted = "XDG_" + name + "_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(wanted, 0) != 0) continue;
    std::string value = line.substr(wanted.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') continue;
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return KwUtf8ToUtf16(value);
  }
  return KwUtf8ToUtf16(name == "DESKTOP" ? home + "/Desktop" : home);
}

KwString KwAppFolderIn(const KwString& base, bool create) {
  KwString folder = base + u"/TrHound2";
  if (!create) return folder;
  const std::string utf8 = KwUtf16ToUtf8(folder);
  std::error_code ec;
  if (IsFolder(utf8)) return folder;
  // Parents are made with the usual mode; the program's own folder is private.
  std::filesystem::create_directories(std::filesystem::path(utf8).parent_path(), ec);
  if (mkdir(utf8.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsFolder(utf8) ? folder : KwString();
}
