#pragma once
// Helpers every test executable can use.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trh_test {

// tests/data of the checkout the tests were built from (small fixtures kept in the tree).
std::filesystem::path TestDataDir();

// A fresh private folder under the system temporary folder, removed with its contents
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// Sets the process locale to one that writes numbers with a decimal comma, when the
// machine has one; restores the previous locale on destruction. `active()` tells
// whether such a locale was found.
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  bool active() const { return m_active; }

 private:
  std::string m_previous;
  bool m_active = false;
};

// Sets an environment variable for the object's lifetime; the previous value (or its
// absence) comes back on destruction.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

// Points fontconfig at a configuration that lists only the packaged DejaVu and Noto CJK fonts
// (with its cache in a private folder), before Pango or the toolkit first uses fonts in this
// process. Later calls do nothing.
void PinTestFonts();

// Reads a whole file as bytes (tests only).
std::string ReadFileBytes(const std::filesystem::path& p);
// Writes bytes to a file, replacing it (tests only).
void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes);

// True when the system's python3 (where Debian's packaged test oracles live) imports `module`.
bool HaveSystemPythonModule(const std::string& module);
// Runs a Python script with the system's python3 on an input text (the script finds the
// input file's path in sys.argv[1]); answers what it printed, or nothing when it failed.
std::optional<std::string> RunSystemPython(const std::string& script, const std::string& input);

// Runs `body` in a forked child process whose files cannot grow past `limitBytes` (a
// write past it fails with EFBIG, as on a full disk, whoever runs the tests). True when
// the child ran to its end and `body` returned true.
bool InChildWithFileSizeLimit(size_t limitBytes, const std::function<bool()>& body);

// Runs a command line through the shell (tests run checking tools this way) and returns
// what it wrote on its standard output.
std::string Shell(const std::string& command);

}  // namespace trh_test
