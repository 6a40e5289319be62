#include "platform/KwTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace {

// The record's Path= value: percent-encoded except for unreserved characters and "/".
std::string TrashUrl(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string LocalDeletionDate() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return buf;
}

}  // namespace

std::string KwTrashFolder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.local/share/Trash";
}

bool KwTrashMove(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  const std::string trash = KwTrashFolder();
  if (trash.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(trash + "/files", ec);
  std::filesystem::create_directories(trash + "/info", ec);
  const std::string base = path.substr(path.find_last_of('/') + 1);
  if (base.empty()) return false;
  for (int i = 1; i < 10000; ++i) {
    const std::string entry = i == 1 ? base : base + "." + std::to_string(i);
    const std::string info = trash + "/info/" + entry + ".trashinfo";
    const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    struct stat existing;
    const std::string target = trash + "/files/" + entry;
    if (lstat(target.c_str(), &existing) == 0) {  // a stray file without its info: pass it by
      close(fd);
      unlink(info.c_str());
      continue;
    }
    const bool written =
        WriteAll(fd, "[Trash Info]\nPath=" + TrashUrl(path) + "\nDeletionDate=" + LocalDeletionDate() + "\n");
    close(fd);
    if (written && rename(path.c_str(), target.c_str()) == 0) return true;
    unlink(info.c_str());
    return false;
  }
  return false;
}
