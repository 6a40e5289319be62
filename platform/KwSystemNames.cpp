#include "platform/KwSystemNames.h"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

KwString KwGetLoginName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return {};
  return KwUtf8ToUtf16(found->pw_name);
}

KwString KwGetComputerName() {
  char name[1024] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return KwUtf8ToUtf16(name);
}
