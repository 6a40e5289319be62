#include "support/TestSupport.h"

#include <cstdio>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace trh_test {

namespace {
std::string Alias(const char* family, const char* latin, const char* japanese) {
  return std::string("  <alias binding=\"same\"><family>") + family + "</family><prefer><family>" + latin +
         "</family><family>" + japanese + "</family></prefer></alias>\n";
}
}  // namespace

void PinTestFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("trh-test-fonts-" + std::to_string(getuid()));
    fs::create_directories(dir / "cache");
    // Written under a unique name and renamed into place: test programs of other builds may
    // write theirs at the same moment, and fontconfig must never read a half-written file.
    const fs::path conf = dir / "fonts-generic.conf";
    const fs::path part = dir / ("fonts-generic.conf." + std::to_string(getpid()));
    std::ofstream out(part);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
        << "  <dir>/usr/share/fonts/opentype/noto</dir>\n"
        << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n"
        // Without the system's rules fontconfig knows no generic family: "Sans" (GTK's default
        // interface font) would match the best-scoring file of the list, a serif math face.
        // The generic names go to the packaged families, Latin first, then Japanese.
        << Alias("sans-serif", "DejaVu Sans", "Noto Sans CJK JP")
        << Alias("Sans", "DejaVu Sans", "Noto Sans CJK JP")
        << Alias("serif", "DejaVu Serif", "Noto Serif CJK JP")
        << Alias("Serif", "DejaVu Serif", "Noto Serif CJK JP")
        << Alias("monospace", "DejaVu Sans Mono", "Noto Sans Mono CJK JP")
        << Alias("Monospace", "DejaVu Sans Mono", "Noto Sans Mono CJK JP")
        << "</fontconfig>\n";
    out.close();
    fs::rename(part, conf);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  });
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "trh-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

CommaLocale::CommaLocale() {
  const char* prev = std::setlocale(LC_ALL, nullptr);
  m_previous = prev ? prev : "C";
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "de_DE", "fr_FR"}) {
    if (std::setlocale(LC_ALL, name)) {
      const std::lconv* lc = std::localeconv();
      if (lc && lc->decimal_point && lc->decimal_point[0] == ',') {
        m_active = true;
        return;
      }
    }
  }
  std::setlocale(LC_ALL, m_previous.c_str());
}

CommaLocale::~CommaLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
  const char* old = std::getenv(name);
  m_had = old != nullptr;
  if (old) m_old = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
  else unsetenv(m_name.c_str());
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool InChildWithFileSizeLimit(size_t limitBytes, const std::function<bool()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveSystemPythonModule(const std::string& module) {
  std::string cmd = "/usr/bin/python3 -c 'import ";
  cmd.append(module).append("' >/dev/null 2>&1");
  return std::system(cmd.c_str()) == 0;
}

std::optional<std::string> RunSystemPython(const std::string& script, const std::string& input) {
  TempDir dir;
  WriteFileBytes(dir / "script.py", script);
  WriteFileBytes(dir / "input.txt", input);
  std::string cmd = "/usr/bin/python3";
  for (const std::string& part : {(dir / "script.py").string(), (dir / "input.txt").string(), std::string(">"),
                                  (dir / "output.txt").string()})
    cmd.append(" ").append(part);
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  return ReadFileBytes(dir / "output.txt");
}

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

}  // namespace trh_test
