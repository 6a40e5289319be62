#include "platform/KwProcess.h"

#include <dirent.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

extern char** environ;

int32_t KwProcessId() { return static_cast<int32_t>(::getpid()); }

uint32_t KwThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

bool KwProcessIsRoot() { return ::geteuid() == 0; }

namespace {

// Spawns args[0] (PATH lookup without a slash), no shell between; `output` empty keeps the
// caller's standard streams, else standard output and error append to that file and
// standard input reads nothing. The process id, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& workFolder, const std::string* output) {
  if (args.empty()) return -1;
  std::vector<std::string> owned(args);
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  if (output) {
    posix_spawn_file_actions_addopen(&actions, 1, output->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace

int32_t KwProcessStart(const std::vector<std::string>& args, const std::string& workFolder) {
  return static_cast<int32_t>(Spawn(args, workFolder, nullptr));
}

KwProcessRunResult KwProcessRun(const std::vector<std::string>& args, const std::string& workFolder,
                                const std::string& outputPath, int64_t timeoutMs, bool lowPriority) {
  KwProcessRunResult result;
  const std::string out = outputPath.empty() ? std::string("/dev/null") : outputPath;
  const pid_t pid = Spawn(args, workFolder, &out);
  if (pid < 0) return result;
  result.started = true;
  if (lowPriority) ::setpriority(PRIO_PROCESS, id_t(pid), 10);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.exitCode = WIFEXITED(status) ? uint32_t(WEXITSTATUS(status)) : uint32_t(128 + WTERMSIG(status));
      return result;
    }
    if (r < 0 && errno != EINTR) {
      result.exitCode = 255;
      return result;
    }
    if (timeoutMs > 0 && std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      result.timedOut = true;
      return result;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

std::string KwFindProgram(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : std::string(".");
    const std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
    start = end + 1;
  }
  return {};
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
