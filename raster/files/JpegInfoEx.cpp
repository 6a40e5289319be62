#include "raster/files/JpegInfoEx.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "foundation/KwDirectory.h"
#include "foundation/KwCharClass.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "platform/KwProcess.h"
#include "platform/KwReplaceFile.h"
#include "raster/image/VltImage.h"

std::vector<std::string> SplitCommandOptions(KwStringView text) {
  std::vector<std::string> args;
  std::istringstream in(KwUtf16ToUtf8(text));
  for (std::string word; in >> word;) args.push_back(word);
  return args;
}

JpegInfoEx::JpegInfoEx(const KwString* path) {
  KwString configured;
  KwGetProfileString(configured, u"exiftool", u"Path", u"exiftool");
  const std::string found = KwFindProgram(KwToNativePath(configured));
  m_found = !found.empty();
  m_program = KwUtf8ToUtf16(found);
  KwGetProfileString(m_options, u"exiftool", u"Cmd", u"-t ");
  if (path) Run(*path);
}

std::vector<std::string> JpegInfoEx::CommandLine(const KwString& photo) const {
  std::vector<std::string> args{KwUtf16ToUtf8(m_program)};
  for (std::string& a : SplitCommandOptions(m_options)) args.push_back(std::move(a));
  // The photo is never taken for an option.
  args.push_back("--");
  args.push_back(KwToNativePath(photo));
  return args;
}

int JpegInfoEx::TakeOutput(std::string_view text) {
  int taken = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, std::min<size_t>(end - start, 1024));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view value = line.substr(tab + 1);
    if (const size_t next = value.find('\t'); next != std::string_view::npos) value = value.substr(0, next);
    const KwString name = KwUtf8ToUtf16(line.substr(0, tab));
    m_names.push_back(name);
    m_tags.emplace(name, KwUtf8ToUtf16(value));
    ++taken;
  }
  return taken;
}

int JpegInfoEx::Run(const KwString& path) {
  m_tags.clear();
  m_names.clear();
  if (!m_found || path.empty()) return 0;
  KwString output, copy;
  KwMakeTempNameDefault(output, u"ExIf", u".txt");
  // Paths with full-width characters go to the program as a copy of the photo.
  KwString photo = path;
  if (std::any_of(path.begin(), path.end(), KwIsFullWidth)) {
    KwString drive, folder, title, ext;
    KwSplitPathW(path, &drive, &folder, &title, &ext);
    KwMakeTempNameDefault(copy, u"ExIf", ext.c_str());
    if (!KwReplaceFileCopy(KwToNativePath(path), KwToNativePath(copy))) {
      KwDeleteFile(copy, kKwDeleteOutright);
      return 0;
    }
    photo = copy;
  }
  const int64_t timeout = int64_t(KwGetProfileInt(u"exiftool", u"Timeout", 30)) * 1000;
  const std::string outPath = KwToNativePath(output);
  KwDeleteFile(output, kKwDeleteOutright);
  const KwProcessRunResult run =
      KwProcessRun(CommandLine(photo), KwToNativePath(KwGetTempFolder()), outPath, timeout > 0 ? timeout : 30000);
  int taken = 0;
  if (run.started && !run.timedOut) {
    std::ifstream in(outPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    taken = TakeOutput(text);
  }
  KwDeleteFile(output, kKwDeleteOutright);
  if (!copy.empty()) KwDeleteFile(copy, kKwDeleteOutright);
  return taken;
}

int JpegInfoEx::SetKeys(VltImage& image) const {
  int count = 0;
  for (const KwString& name : m_names) {
    const auto it = m_tags.find(name);
    if (it == m_tags.end()) continue;
    image.SetKey(name.c_str(), it->second.c_str());
    ++count;
  }
  return count;
}
