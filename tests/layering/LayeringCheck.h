#pragma once
// The layering rules of the program's libraries (read from layering.rules) and the check
// of every #include of the library code against them.
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct Rules {
  std::map<std::string, int> libraryRank;                        // library -> rank from the bottom
  std::map<std::string, std::map<std::string, int>> folderRank;  // library -> folder -> rank
  std::map<std::string, std::string> shared;                     // library -> its shared folder
  std::vector<std::string> noWx;                                 // path prefixes

  // Reads the rule table; the text of the first fault, or empty when it read whole.
  std::string Parse(std::istream& in);
};

// What an include names: a file of the repository (path from its root) or a wx header.
struct Include {
  std::string path;
  bool wx = false;
};

// The rule the include of `target` by the file `from` (both from the repository root)
// breaks, or empty when it keeps them all.
std::string CheckInclude(const Rules& rules, std::string_view from, const Include& target);

struct Finding {
  std::string file;  // from the repository root
  int line = 0;
  std::string text;  // the include as written, or what is wrong with a library
  std::string rule;
};

// Every include of the library code under `root` that breaks a rule, and every library
// (a top folder whose CMakeLists.txt makes one) that has no rule; in file order.
std::vector<Finding> CheckTree(const Rules& rules, const std::filesystem::path& root);

// "file:line: text: rule".
std::string ToString(const Finding& finding);

}  // namespace layering
