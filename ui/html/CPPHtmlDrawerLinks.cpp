// Links under the mouse: the hover, click and open rules of the drawer's link areas. A link
// comes from text the user did not write (attribute values, downloaded descriptions), so
// opening one never runs a program and never passes the target through a shell.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/KwXdg.h"
#include "ui/base/KwUiServices.h"
#include "ui/html/CPPHtmlDrawer.h"

namespace {

const HtmlLinkArea* AreaAt(const std::vector<HtmlLinkArea>& areas, POINT p) {
  for (const HtmlLinkArea& a : areas)
    if (p.x >= a.rect.left && p.x < a.rect.right && p.y >= a.rect.top && p.y < a.rect.bottom) return &a;
  return nullptr;
}

intptr_t Send(const CPPHtmlDrawer::LinkReceiver& r, uintptr_t wParam) {
  if (!r.InForce()) return 0;
  return r.sink(KwMessage{r.message, 0, wParam, r.lParam});
}

void SetReceiver(CPPHtmlDrawer::LinkReceiver& r, KwMessageSink sink, uint32_t message, intptr_t lParam) {
  if (!sink) {
    r = {};
    return;
  }
  r = {std::move(sink), message, lParam};
}

bool IsWebOrMail(const KwString& target) {
  return KwAsciiStartsNoCase(target, u"http://") || KwAsciiStartsNoCase(target, u"https://") ||
         KwAsciiStartsNoCase(target, u"mailto:");
}

// A local file that the system would run rather than show: an executable file or a
// desktop entry.
bool NamesProgram(const KwString& target) {
  KwString path = target;
  if (KwAsciiStartsNoCase(path, u"file://")) path = path.substr(7);
  else if (KwAsciiStartsNoCase(path, u"file:")) path = path.substr(5);
  std::error_code ec;
  const std::filesystem::path p(KwUtf16ToUtf8(path));
  if (p.extension() == ".desktop") return true;
  const auto st = std::filesystem::status(p, ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  using perms = std::filesystem::perms;
  return (st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

// The placeholders a browser command line may carry: the old "%1" and the desktop entry's
// URL and file codes.
constexpr const char16_t* kPlaceholders[] = {u"%1", u"%u", u"%U", u"%f", u"%F"};

size_t FindPlaceholder(const KwString& command, bool quoted, size_t& length) {
  size_t best = KwString::npos;
  for (const char16_t* code : kPlaceholders) {
    const KwString token = quoted ? u"\"" + KwString(code) + u"\"" : KwString(code);
    const size_t at = command.find(token);
    if (at < best) best = at, length = token.size();
  }
  return best;
}

// Splits a command line into arguments: blanks separate, double quotes group (a backslash
// inside them escapes the next character); field codes other than placeholders are dropped
// and "%%" stands for "%".
std::vector<KwString> SplitCommand(const KwString& line) {
  std::vector<KwString> out;
  KwString cur;
  bool inQuotes = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char16_t c = line[i];
    if (inQuotes) {
      if (c == u'\\' && i + 1 < line.size()) cur += line[++i];
      else if (c == u'"') inQuotes = false;
      else cur += c;
    } else if (c == u'"') {
      inQuotes = any = true;
    } else if (c == u' ' || c == u'\t') {
      if (any || !cur.empty()) out.push_back(cur);
      cur.clear();
      any = false;
    } else if (c == u'%' && i + 1 < line.size()) {
      // "%%" is a percent sign; another field code (%i, %c, %k ...) stands for nothing here.
      if (line[++i] == u'%') cur += u'%', any = true;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any || !cur.empty()) out.push_back(cur);
  return out;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  if (in) ss << in.rdbuf();
  return ss.str();
}

// The value of `key` in the `[section]` of a desktop-style key file; empty when absent.
std::string KeyFileValue(const std::string& text, const std::string& section, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    if (k != key) continue;
    std::string v = line.substr(eq + 1);
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    return v;
  }
  return {};
}

std::vector<std::filesystem::path> SplitDirs(const char* env, const char* fallback) {
  const char* v = std::getenv(env);
  const std::string list = v && *v ? v : fallback;
  std::vector<std::filesystem::path> out;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ':'))
    if (!item.empty()) out.emplace_back(item);
  return out;
}

// The command of the desktop's default program for HTML pages; empty when none is set.
KwString DefaultBrowserCommand() {
  const std::filesystem::path configHome(KwUtf16ToUtf8(KwXdgConfigHome()));
  const std::filesystem::path dataHome(KwUtf16ToUtf8(KwXdgDataHome()));
  const auto dataDirs = SplitDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  std::vector<std::filesystem::path> lists = {configHome / "mimeapps.list"};
  for (const auto& d : SplitDirs("XDG_CONFIG_DIRS", "/etc/xdg")) lists.push_back(d / "mimeapps.list");
  lists.push_back(dataHome / "applications" / "mimeapps.list");
  for (const auto& d : dataDirs) lists.push_back(d / "applications" / "mimeapps.list");
  std::string id;
  for (const auto& list : lists) {
    id = KeyFileValue(ReadText(list), "Default Applications", "text/html");
    if (!id.empty()) break;
  }
  if (const size_t semi = id.find(';'); semi != std::string::npos) id.resize(semi);
  // An entry id never leaves the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return {};
  std::vector<std::filesystem::path> apps = {dataHome / "applications"};
  for (const auto& d : dataDirs) apps.push_back(d / "applications");
  for (const auto& dir : apps) {
    const std::string exec = KeyFileValue(ReadText(dir / id), "Desktop Entry", "Exec");
    if (!exec.empty()) return KwUtf8ToUtf16(exec);
  }
  return {};
}

}  // namespace

void CPPHtmlDrawer::SetHoverReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam) {
  SetReceiver(m_hoverReceiver, std::move(sink), message, lParam);
}

void CPPHtmlDrawer::SetMessageLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam) {
  SetReceiver(m_messageReceiver, std::move(sink), message, lParam);
}

void CPPHtmlDrawer::SetHrefLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam) {
  SetReceiver(m_hrefReceiver, std::move(sink), message, lParam);
}

bool CPPHtmlDrawer::UpdateLinkCursor(POINT point) {
  if (const HtmlLinkArea* area = AreaAt(m_linkAreas, point)) {
    if (area->id != m_hoverLink) {
      SetHoveredLink(area->id);
      Send(m_hoverReceiver, uintptr_t(intptr_t(area->id)));
    }
    return !area->target.empty();
  }
  if (m_hoverLink != -2) {
    SetHoveredLink(-2);
    Send(m_hoverReceiver, uintptr_t(intptr_t(-2)));
  }
  return false;
}

void CPPHtmlDrawer::ClickAt(POINT point) {
  const HtmlLinkArea* area = AreaAt(m_linkAreas, point);
  if (!area || area->target.empty()) return;
  // The receivers may draw again, which rebuilds the areas: keep the target.
  const KwString target = area->target;
  const auto text = reinterpret_cast<uintptr_t>(target.c_str());
  switch (area->kind) {
    case 1:
      if (Send(m_hrefReceiver, text) <= 0) OpenLink(target);
      break;
    case 2:
      Send(m_messageReceiver, text);
      break;
    case 3:
      Send(m_relReceiver, text);
      break;
    default:
      break;
  }
}

int32_t CPPHtmlDrawer::OpenLink(const KwString& target) {
  if (target.empty()) return 0;
  if (!IsWebOrMail(target)) {
    if (NamesProgram(target)) return 0;
    const bool agreed =
        m_linkConfirm ? m_linkConfirm(target)
                      : KwGetUiServices().MessageBoxes().Show(u"次のリンクを開きますか？\n\n" + target, KwString(),
                                                              MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (!agreed) return 0;
  }
  KwLauncher& launcher = KwGetUiServices().Launcher();
  if (launcher.Open(target)) return 1;
  const KwString command = DefaultBrowserCommand();
  if (command.empty()) return 0;
  const std::vector<KwString> argv = BrowserArgv(command, target);
  return argv.size() >= 2 && launcher.Run(argv) ? 1 : 0;
}

std::vector<KwString> CPPHtmlDrawer::BrowserArgv(const KwString& command, const KwString& target) {
  size_t length = 0;
  size_t at = FindPlaceholder(command, true, length);
  if (at == KwString::npos) at = FindPlaceholder(command, false, length);
  std::vector<KwString> argv = SplitCommand(at == KwString::npos ? command : command.substr(0, at));
  argv.push_back(target);
  return argv;
}
