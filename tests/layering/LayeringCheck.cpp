#include "layering/LayeringCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layering {

namespace {

std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == sep) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The words of a rule line (blanks and tabs apart).
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool UnderPrefix(std::string_view path, std::string_view prefix) {
  return path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix && path[prefix.size()] == '/';
}

// The folder of a file inside its library, or empty for a file at the library's top.
std::string FolderOf(const std::vector<std::string>& parts) { return parts.size() >= 3 ? parts[1] : std::string(); }

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c" || ext == ".inc";
}

// True when the folder's CMakeLists.txt makes a library of the program.
bool MakesLibrary(const fs::path& folder) {
  std::ifstream in(folder / "CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("trh_library(") != std::string::npos;
}

}  // namespace

std::string Rules::Parse(std::istream& in) {
  std::map<std::string, int> nextFolderRank;
  int nextLibraryRank = 0;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const std::vector<std::string> w = Words(line.substr(0, line.find('#')));
    if (w.empty()) continue;
    const std::string at = "line " + std::to_string(lineNo) + ": ";
    if (w[0] == "library" && w.size() >= 2) {
      for (size_t i = 1; i < w.size(); ++i)
        if (!libraryRank.emplace(w[i], nextLibraryRank).second) return at + w[i] + " is ranked twice";
      ++nextLibraryRank;
    } else if (w[0] == "folder" && w.size() >= 3) {
      int& rank = nextFolderRank[w[1]];
      for (size_t i = 2; i < w.size(); ++i)
        if (!folderRank[w[1]].emplace(w[i], rank).second) return at + w[1] + "/" + w[i] + " is ranked twice";
      ++rank;
    } else if (w[0] == "shared" && w.size() == 3) {
      shared[w[1]] = w[2];
    } else if (w[0] == "no-wx" && w.size() >= 2) {
      noWx.insert(noWx.end(), w.begin() + 1, w.end());
    } else {
      return at + "not a rule: " + line;
    }
  }
  for (const auto& [lib, folders] : folderRank)
    if (!libraryRank.count(lib)) return "folders of " + lib + ", which has no library rank";
  return {};
}

std::string CheckInclude(const Rules& rules, std::string_view from, const Include& target) {
  const std::vector<std::string> src = Split(from, '/');
  if (src.empty()) return {};
  if (target.wx) {
    for (const std::string& prefix : rules.noWx)
      if (UnderPrefix(from, prefix)) return prefix + " never includes wx headers";
    return {};
  }
  const std::vector<std::string> dst = Split(target.path, '/');
  if (dst.empty()) return {};
  const auto srcLib = rules.libraryRank.find(src[0]);
  const auto dstLib = rules.libraryRank.find(dst[0]);
  if (srcLib == rules.libraryRank.end()) return {};  // not library code
  if (dstLib == rules.libraryRank.end()) return "library code never includes " + dst[0] + "/";
  if (dstLib->second > srcLib->second) return src[0] + " lies below " + dst[0];
  if (src[0] != dst[0]) return {};

  const std::string srcFolder = FolderOf(src), dstFolder = FolderOf(dst);
  if (srcFolder.empty() || dstFolder.empty() || srcFolder == dstFolder) return {};
  if (const auto order = rules.folderRank.find(src[0]); order != rules.folderRank.end()) {
    const auto s = order->second.find(srcFolder), d = order->second.find(dstFolder);
    if (s == order->second.end()) return "no rank for " + src[0] + "/" + srcFolder;
    if (d == order->second.end()) return "no rank for " + src[0] + "/" + dstFolder;
    if (d->second > s->second) return src[0] + "/" + srcFolder + " lies below " + src[0] + "/" + dstFolder;
  }
  if (const auto one = rules.shared.find(src[0]); one != rules.shared.end() && dstFolder != one->second)
    return src[0] + "/" + srcFolder + " includes no folder of " + src[0] + " but " + src[0] + "/" + one->second;
  return {};
}

std::vector<Finding> CheckTree(const Rules& rules, const fs::path& root) {
  std::vector<Finding> findings;
  std::vector<std::string> libraries;
  for (const auto& [lib, rank] : rules.libraryRank)
    if (fs::is_directory(root / lib)) libraries.push_back(lib);
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !rules.libraryRank.count(name) && MakesLibrary(entry.path()))
      findings.push_back({name + "/CMakeLists.txt", 1, "library " + name, "no rank in layering.rules"});
  }

  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<fs::path> files;
  for (const std::string& lib : libraries)
    for (const auto& entry : fs::recursive_directory_iterator(root / lib))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    const std::string from = fs::relative(file, root).generic_string();
    std::ifstream in(file);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      if (line.find("include") == std::string::npos) continue;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string name = m[2].str();
      Include target;
      if (m[1].str() == "<") {
        if (name.rfind("wx/", 0) == 0)
          target.wx = true;
        else if (rules.libraryRank.count(Split(name, '/').front()))
          target.path = name;
        else
          continue;  // a system or outside library header
      } else if (const auto parts = Split(name, '/'); parts.size() > 1 && parts.front() != ".." &&
                                                      parts.front() != "." && fs::is_directory(root / parts.front())) {
        target.path = name;
      } else if (fs::exists(file.parent_path() / name)) {
        target.path = fs::relative(file.parent_path() / name, root).lexically_normal().generic_string();
      } else {
        continue;  // found through an outside library's include folder
      }
      std::string rule = CheckInclude(rules, from, target);
      if (!rule.empty()) findings.push_back({from, lineNo, m[0].str().substr(m[0].str().find('#')), std::move(rule)});
    }
  }
  return findings;
}

std::string ToString(const Finding& f) { return f.file + ":" + std::to_string(f.line) + ": " + f.text + ": " + f.rule; }

}  // namespace layering
