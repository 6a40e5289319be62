#pragma once
// Runs the outside program optipng on PNG files the tile export writes. The program works
// on a copy beside the file; the copy replaces the PNG only when optipng ended well within
// "PngOpt"/"Timeout" seconds (default 120), so nobody ever reads a half-rewritten file. A
// call that does not wait hands the run to a background thread.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/KwString.h"

class PngOptimizer {
 public:
  enum : int32_t { kWait = 0x1, kNoCount = 0x2, kLevelGiven = 0x80 };

  // Reads "PngOpt"/"Path" (default: optipng on PATH) and "PngOpt"/"Cmd", tests for the
  // program.
  PngOptimizer();
  ~PngOptimizer();

  // False when the program was not found or could not be started; true with nothing run
  // when the options are "--".
  bool Optimize(const KwString& path, int32_t flags);
  // The argument list of a run on `file` with the flags' level.
  std::vector<std::string> CommandLine(const std::string& file, int32_t flags) const;

  KwString ProgramPath;
  KwString ExtraCmd;
  int32_t ProgramFound = 0;
  int32_t MaxRunning = 16;
};

// The running processes whose program path contains `name`.
int32_t KwCountProcesses(const std::string& name);
