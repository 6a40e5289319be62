// The program's command line: any text splits into tokens and sets only the flags and the
// file the switches name; the data folder changes only to an existing folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/shell/CTrHound2App.h"
#include "foundation/KwDirectory.h"
#include "fuzz/FuzzSupport.h"
#include "platform/KwString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const KwString text = KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  CTrHound2App app(u"/opt/trhound2/trhound2");
  CCommandLineInfo info;
  app.ParseCommandLine(text, info);
  // A file to open is never empty, and the flags are 0 or 1.
  if (info.shellCommand == CCommandLineInfo::FileOpen && info.fileName.empty()) __builtin_trap();
  if ((app.SetupFlag() | app.UninstallFlag()) > 1) __builtin_trap();
  // The data folder, when a switch set it, is a folder that exists.
  if (!app.GetDataFolder().empty() && !KwIsDirectory(app.GetDataFolder())) __builtin_trap();
  return 0;
}
