#include "raster/files/PngOptimizer.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "foundation/KwDirectory.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "platform/KwProcess.h"
#include "platform/KwReplaceFile.h"
#include "raster/files/JpegInfoEx.h"

int32_t KwCountProcesses(const std::string& name) {
  int32_t count = 0;
  for (int32_t pid : KwProcessIds(65536))
    if (KwProcessExecutable(pid).find(name) != std::string::npos) ++count;
  return count;
}

PngOptimizer::PngOptimizer() {
  KwString configured;
  KwGetProfileString(configured, u"PngOpt", u"Path", u"optipng");
  const std::string found = KwFindProgram(KwToNativePath(configured));
  ProgramPath = found.empty() ? configured : KwUtf8ToUtf16(found);
  ProgramFound = found.empty() ? 0 : 1;
  KwGetProfileString(ExtraCmd, u"PngOpt", u"Cmd", u"");
}

PngOptimizer::~PngOptimizer() = default;

std::vector<std::string> PngOptimizer::CommandLine(const std::string& file, int32_t flags) const {
  std::vector<std::string> args{KwToNativePath(ProgramPath)};
  if (!ExtraCmd.empty()) {
    for (std::string& a : SplitCommandOptions(ExtraCmd)) args.push_back(std::move(a));
  } else {
    const int level = (flags & kLevelGiven) ? (flags >> 8) & 7 : 2;
    for (const char* a : {"-nb", "-nc", "-np", "-nx"}) args.emplace_back(a);
    args.insert(args.begin() + 1, "-o" + std::to_string(level));
  }
  args.push_back("--");
  args.push_back(file);
  return args;
}

namespace {

// optipng on a copy beside the PNG; the copy replaces it only after a good run.
bool RunOnCopy(std::vector<std::string> args, const std::string& target, const std::string& workFolder,
               int64_t timeoutMs, bool lowPriority) {
  std::string copy = target + ".opt-XXXXXX.png";
  const int fd = ::mkstemps(copy.data(), 4);
  if (fd < 0) return false;
  ::close(fd);
  const KwString copyPath = KwUtf8ToUtf16(copy);
  if (!KwReplaceFileCopy(target, copy)) {
    KwDeleteFile(copyPath, kKwDeleteOutright);
    return false;
  }
  args.back() = copy;
  const KwProcessRunResult run = KwProcessRun(args, workFolder, {}, timeoutMs, lowPriority);
  const bool ok = run.Succeeded() && KwMoveFile(copyPath, KwUtf8ToUtf16(target));
  if (!ok) KwDeleteFile(copyPath, kKwDeleteOutright);
  return run.started;
}

}  // namespace

bool PngOptimizer::Optimize(const KwString& path, int32_t flags) {
  if (!ProgramFound) return false;
  if (ExtraCmd == u"--") return true;
  bool wait = (flags & kWait) != 0;
  if (!(flags & (kWait | kNoCount)) && KwCountProcesses("optipng") > MaxRunning) wait = true;
  const std::string target = KwToNativePath(path);
  std::vector<std::string> args = CommandLine(target, flags);
  int64_t timeout = int64_t(KwGetProfileInt(u"PngOpt", u"Timeout", 120)) * 1000;
  if (timeout <= 0) timeout = 120000;
  const std::string workFolder = KwToNativePath(KwGetTempFolder());
  if (wait) return RunOnCopy(std::move(args), target, workFolder, timeout, false);
  if (::access(target.c_str(), R_OK) != 0 || ::access(args.front().c_str(), X_OK) != 0) return false;
  // The run goes on beside the program; the thread only waits for it and puts the result in place.
  std::thread([args = std::move(args), target, workFolder, timeout]() mutable {
    RunOnCopy(std::move(args), target, workFolder, timeout, true);
  }).detach();
  return true;
}
