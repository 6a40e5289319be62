#include "platform/KwProcess.h"

#include <dirent.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;

int32_t KwProcessId() { return static_cast<int32_t>(::getpid()); }

uint32_t KwThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

bool KwProcessIsRoot() { return ::geteuid() == 0; }

int32_t KwProcessStart(const std::vector<std::string>& args, const std::string& workFolder) {
  if (args.empty()) return -1;
  std::vector<std::string> owned(args);
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<int32_t>(pid) : -1;
}

KwProcessPoll KwProcessPollExit(int32_t pid, uint32_t& exitCode) {
  int status = 0;
  const pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    exitCode =
        WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : static_cast<uint32_t>(128 + WTERMSIG(status));
    return kKwProcessEnded;
  }
  return r < 0 ? kKwProcessQueryFailed : kKwProcessRunning;
}

void KwProcessReapLater(int32_t pid) {
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

std::string KwProcessExecutable(int32_t pid) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  // A link that fills the buffer may have been cut short: no answer beats a wrong one.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::vector<int32_t> KwProcessIds(size_t limit) {
  std::vector<int32_t> ids;
  DIR* proc = ::opendir("/proc");
  if (!proc) return ids;
  while (ids.size() < limit) {
    const dirent* entry = ::readdir(proc);
    if (!entry) break;
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    ids.push_back(std::atoi(entry->d_name));
  }
  ::closedir(proc);
  return ids;
}

namespace {

void* RunWork(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

bool KwRunOnThreadWithStack(size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stackBytes);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, RunWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}
