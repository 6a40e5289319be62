#pragma once
// Processes and threads as the kernel gives them: this process's ids, starting a program
// and collecting its exit code, the executables of running processes, and a thread with a
// stack of a chosen size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

int32_t KwProcessId();
// The calling thread's id as the kernel numbers threads.
uint32_t KwThreadId();
// True for a process running with the administrator's rights (effective user root).
bool KwProcessIsRoot();

// Starts the program args[0] (looked up on PATH when it has no slash) with the arguments,
// no shell between, in `workFolder` (empty: the current folder). The process id, or -1
// when the program could not be started.
int32_t KwProcessStart(const std::vector<std::string>& args, const std::string& workFolder);

// What a waited run of an outside program gave.
struct KwProcessRunResult {
  bool started = false;   // false: the program could not be started
  bool timedOut = false;  // the time limit passed and the process was killed
  uint32_t exitCode = 0;  // exit status, or 128 + the signal that ended it
  bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};
// Runs the program args[0] (looked up on PATH when it has no slash) with the arguments, no
// shell between, in `workFolder` (empty: the current folder), its standard output and
// error appended to `outputPath` (empty: discarded), and waits for it at most `timeoutMs`
// (0 or less: no limit). A run past the limit is killed and reaped. `lowPriority` starts
// it at a lower scheduling priority.
KwProcessRunResult KwProcessRun(const std::vector<std::string>& args, const std::string& workFolder,
                                const std::string& outputPath, int64_t timeoutMs, bool lowPriority = false);
// The full path of a program name as PATH finds it (a name with a slash is taken as it
// is when that file is executable); empty when there is none.
std::string KwFindProgram(const std::string& name);

// What KwProcessPollExit found.
enum KwProcessPoll : int32_t { kKwProcessRunning = 0, kKwProcessEnded = 1, kKwProcessQueryFailed = -1 };
// Asks, without waiting, whether a started process has ended. When it has, `exitCode` is
// its exit status, or 128 + the signal that ended it, and the process is reaped.
KwProcessPoll KwProcessPollExit(int32_t pid, uint32_t& exitCode);
// Reaps a started process on a background thread, whenever it ends.
void KwProcessReapLater(int32_t pid);

// The executable of a process, empty when it cannot be read.
std::string KwProcessExecutable(int32_t pid);
// The ids of running processes in the order the system lists them, at most `limit`.
std::vector<int32_t> KwProcessIds(size_t limit);

// Runs `work` on a new thread with a stack of `stackBytes` and waits for it to finish.
// False, with `work` not run, when no such thread can be had.
bool KwRunOnThreadWithStack(size_t stackBytes, const std::function<void()>& work);
