#include "app/shell/CTrHound2App.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/shell/AppHelp.h"
#include "app/shell/AppVersion.h"
#include "app/shell/UpdateCheck.h"
#include "foundation/KwCharClass.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwFile.h"
#include "foundation/KwResourceModules.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "resources/sysproject/SystemProjectTemplate.h"
#include "foundation/KwRecentFileList.h"
#include "foundation/KwSystemInfo.h"
#include "foundation/KwTempFile.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "ui/base/KwUiServices.h"

namespace {

KwString WithSlash(KwString folder) {
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

// Splits at blanks; a run in double quotes is one token without its quotes and may hold
// blanks. Empty tokens are dropped.
std::vector<KwString> CommandTokens(KwStringView text) {
  std::vector<KwString> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i >= text.size()) break;
    KwString token;
    bool quoted = false;
    while (i < text.size() && (quoted || (text[i] != u' ' && text[i] != u'\t'))) {
      if (text[i] == u'"') quoted = !quoted;
      else token += text[i];
      ++i;
    }
    if (!token.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

const std::initializer_list<const char16_t*> kSwitchNames = {u"Setup", u"Install", u"Unsetup", u"Uninstall",
                                                             u"Embedding", u"prmdir"};

bool IsSwitch(const KwString& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names)
    if (KwCompareSkipHyphen(name.c_str(), candidate) == 0) return true;
  return false;
}

bool EqualsNoCase(KwStringView a, KwStringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

namespace {
CTrHound2App* g_app = nullptr;
}  // namespace

CTrHound2App* GetTrHound2App() { return g_app; }

CTrHound2App::CTrHound2App(KwString exePath) : m_exePath(std::move(exePath)) {
  const KwSplitPath split(m_exePath);
  m_baseName = split.name;
  g_app = this;
}

CTrHound2App::~CTrHound2App() {
  if (g_app == this) g_app = nullptr;
}

void CTrHound2App::Record(const char* name) {
  m_steps.emplace_back(name);
  KwLogWriteLine(std::string("start-up step: ") + name);
}

bool CTrHound2App::Step(const char* name, const std::function<bool()>& slot) {
  Record(name);
  return !slot || slot();
}

// ---- start-up

bool CTrHound2App::InitInstance(const std::vector<KwString>& args) {
  // The data folder is the per-user configuration folder unless "prmdir" names another.
  Record("data folder");
  m_dataFolder = WithSlash(KwAppConfigFolder(true));
  Record("command line");
  KwString commandText;
  for (const KwString& arg : args) {
    if (!commandText.empty()) commandText += u' ';
    commandText += u'"' + arg + u'"';
  }
  CCommandLineInfo info;
  ParseCommandLine(commandText, info);
  Record("settings");
  OpenSettings();
  Record("defaults");
  WriteDefaults();
  Record("recent files");
  InitRecentFileList(10);
  Record("version");
  m_versionText = VersionText(TRH_APP_VERSION_MAJOR, TRH_APP_VERSION_MINOR, TRH_APP_VERSION_BUILD);
  m_shortVersion = ShortVersionText(TRH_APP_VERSION_MAJOR, TRH_APP_VERSION_MINOR, TRH_APP_VERSION_BUILD);
  Record("temp folder");
  if (!SetUpTempFolder()) return false;
  if (KwGetProfileInt(u"SystemEnvMgr", u"TateItalic", -1) == -1) KwWriteProfileInt(u"SystemEnvMgr", u"TateItalic", 1);
  Record("system project");
  LoadSystemProject(0);
  if (m_setupFlag) {
    Step("setup", m_slots.setupDialog);
    return false;
  }
  if (m_uninstallFlag) {
    Step("uninstall", m_slots.uninstallDialog);
    return false;
  }
  if (!Step("ui managers", m_slots.createUiManagers)) return false;
  if (!Step("coordinate settings", m_slots.loadCoordSettings)) return false;
  if (!Step("document template", m_slots.createDocTemplate)) return false;
  if (!Step("drawing library", m_slots.startGdi)) return false;
  if (!Step("printers", m_slots.updatePrinters)) return false;
  Record("shell command");
  if (!ProcessShellCommand(info)) return false;
  if (!Step("line symbols", m_slots.loadLineSymbols)) return false;
  if (!Step("main window", m_slots.showMainWindow)) return false;
  // Missing geocoding data is no reason to stop.
  Step("geocoder", m_slots.loadGeocoder);
  if (!Step("keyboard hook", m_slots.installKeyboardHook)) return false;
  if (!Step("wide-area loader", m_slots.setLoadLayerCallback)) return false;
  if (KwGetProfileInt(u"SetupSetup", u"UpdateCheck", 0) != 0) Step("update check", m_slots.startUpdateCheck);
  return true;
}

bool CTrHound2App::OpenSettings() {
  const KwString path = KwFormat(u"%s%s.ini", m_dataFolder, m_baseName);
  KwSetProfilePath(path.c_str());
  const int n = KwGetProfileInt(u"AppEnv", u"InitInstance", 0);
  KwWriteProfileInt(u"AppEnv", u"InitInstance", n + 1);
  m_settingsFellBack = !KwFileExists(path) || KwGetProfileInt(u"AppEnv", u"InitInstance", 0) != n + 1;
  if (m_settingsFellBack) {
    KwLogWriteLine("settings file not writable, settings go to the registry store");
    KwSetProfilePath(kKwProfileReg);
  }
  return !m_settingsFellBack;
}

void CTrHound2App::WriteDefaults() {
  if (KwGetProfileInt(u"ScaleBar", u"Mode", -999) == -999) KwWriteProfileInt(u"ScaleBar", u"Mode", 1);
  KwWriteProfileInt(u"KwGdi", u"Param31", 0);
  if (KwGetProfileInt(u"App", u"Log", 0) > 0) {
    // The log goes to the per-user cache folder: the program's own folder is read-only.
    const KwString log = KwFormat(u"%s%s.log", WithSlash(KwAppCacheFolder(true)), m_baseName);
    KwLogOpen(log.c_str(), 0);
  }
  KwWriteProfileInt(u"TextPaint", u"EdgeFactor", 2);
  if (KwGetProfileInt(u"SystemEnvMgr", u"AlignLevel", 0) < 1) KwWriteProfileInt(u"SystemEnvMgr", u"AlignLevel", 4);
  if (KwGetProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", -1) < 0)
    KwWriteProfileInt(u"SystemEnvMgr", u"DefautlTextAlign", 4);
}

bool CTrHound2App::SetUpTempFolder() {
  // The second place to try: a private "temp" folder in the data folder.
  const KwString fallback = m_dataFolder + u"temp";
  const auto useFallback = [&] {
    KwCreateDirectories(fallback);
    ::chmod(KwUtf16ToUtf8(fallback).c_str(), 0700);
    ::setenv("TMPDIR", KwUtf16ToUtf8(fallback).c_str(), 1);
  };
  if (KwGetProfileInt(u"App", u"TmpFolder", 0) != 0) useFallback();
  KwString message;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const KwString folder = KwGetTempFolder();
    if (!folder.empty() && TestTempFolder(folder)) return true;
    const char* tmp = std::getenv("TMPDIR");
    message = KwFormat(kTempFolderFailedFormat, folder.empty() ? KwUtf8ToUtf16(tmp ? tmp : "/tmp") : folder);
    useFallback();
  }
  KwGetUiServices().MessageBoxes().Show(message, {}, MB_OK);
  return false;
}

bool CTrHound2App::TestTempFolder(const KwString& folder) {
  const KwString full = WithSlash(KwGetFullPath(folder));
  KwCreateDirectories(full);
  // A file made under a free name and removed again when closed.
  KwString name;
  KwMakeTempName(name, full.c_str(), u"trc2-", u".tmp");
  return !name.empty() && KwCreateTempFileAt(name) != nullptr;
}

// ---- system project

namespace {

constexpr int kSystemProjectStamp = 105;

std::unique_ptr<VltMgr> ReadProject(CFile& file) {
  auto project = std::make_unique<VltMgr>();
  int32_t error = 0;
  try {
    if (project->ReadBody(file, &error, nullptr)) return project;
  } catch (...) {
    // A damaged copy is skipped like a missing one.
  }
  return nullptr;
}

// A saved copy the built-in one replaces is kept aside under a dated name, so a later start
// cannot read the outdated copy again and the user's settings are not lost.
void MoveAside(const KwString& path) {
  const std::string from = KwUtf16ToUtf8(path);
  std::error_code ec;
  if (!std::filesystem::exists(from, ec)) return;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string to = from + "." + stamp + ".bak";
  for (int i = 1; std::filesystem::exists(to, ec); ++i) to = from + "." + stamp + "-" + std::to_string(i) + ".bak";
  std::filesystem::rename(from, to, ec);
  KwLogWriteLine("outdated system project moved aside to " + to);
}

}  // namespace

void CTrHound2App::LoadSystemProject(int reset) {
  const int stamp = KwGetProfileInt(u"App", u"SysMgr", 0);
  VltMgr::SetSystemProject(nullptr);
  m_sysMgr.reset();
  const KwString path = m_dataFolder + m_baseName + m_docExtension;
  std::unique_ptr<VltMgr> project;
  if (reset == 0 && stamp >= kSystemProjectStamp) {
    if (std::unique_ptr<KwFile> file = KwOpenFileEx(path, KwFile::kBuffered)) project = ReadProject(*file);
  }
  if (!project) {
    Runtime* runtime = Runtime::Current();
    KwResourceModules* modules = runtime ? runtime->Find<KwResourceModules>() : nullptr;
    std::unique_ptr<CFile> resource = modules ? modules->OpenResource(u"TRHOUND_VLT", u"VltMgr-CPZ") : nullptr;
    if (resource) project = ReadProject(*resource);
    if (project) {
      if (reset == 0 && stamp < kSystemProjectStamp) MoveAside(path);
      KwWriteProfileInt(u"App", u"SysMgr", kSystemProjectStamp);
    }
  }
  if (!project) {
    project = std::make_unique<VltMgr>();
    SetSystemProjectDefaults(*project);
  }
  if (VltDispMode* mode = project->GetDispMode()) {
    uint8_t& flags = mode->Block()[DispModeBlockAt::ShapeFlags];
    if (flags == 0) flags = 7;
  }
  m_sysMgr = std::move(project);
  VltMgr::SetSystemProject(m_sysMgr.get());
  m_sysMgr->SetPathName(path);
  if (reset == 1) {
    int32_t error = 0;
    m_sysMgr->SaveFile(path, &error, nullptr);
  }
}

void CTrHound2App::CloseSystemProject() {
  if (!m_sysMgr) return;
  if (m_sysMgr->IsModified()) {
    int32_t error = 0;
    m_sysMgr->SaveFile(m_sysMgr->GetPathName(), &error, nullptr);
  }
  VltMgr::SetSystemProject(nullptr);
  m_sysMgr.reset();
}

// ---- shut-down

int CTrHound2App::ExitInstance() {
  StopUpdateCheckThread();
  Step("keyboard hook removed", m_slots.removeKeyboardHook);
  Record("recent files saved");
  if (m_recent) m_recent->WriteList();
  Step("script host", m_slots.freeScript);
  Step("mouse tools", m_slots.endMouseTools);
  Step("drawing library", m_slots.deleteGdi);
  Step("printers freed", m_slots.freePrinters);
  Step("ui kit", m_slots.releaseUiKit);
  Record("system project");
  CloseSystemProject();
  Step("caches", m_slots.shutDownCaches);
  Step("zone layer", m_slots.freeZoneLayer);
  Record("temporary files");
  DeleteTempFiles();
  return 0;
}

// ---- versions

KwString CTrHound2App::VersionText(int major, int minor, int build) {
  return KwFormat(u"Version %d.%d%d", major, minor, build);
}

KwString CTrHound2App::ShortVersionText(int major, int minor, int build) {
  return KwFormat(u"%d.%d%d", major, minor, build);
}

// ---- command line

void CTrHound2App::ParseCommandLine(KwStringView commandText, CCommandLineInfo& info) {
  const std::vector<KwString> tokens = CommandTokens(commandText);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const KwString& token = tokens[i];
    const KwString name = token.substr(1);
    // Absolute paths begin with a slash here, so a slash starts a switch only when a switch
    // name follows; anything else is a file.
    const bool isSwitch = token[0] == u'-' || (token[0] == u'/' && IsSwitch(name, kSwitchNames));
    if (!isSwitch) {
      info.shellCommand = CCommandLineInfo::FileOpen;
      info.fileName = token;
      continue;
    }
    if (IsSwitch(name, {u"Setup", u"Install"})) {
      m_setupFlag = 1;
    } else if (IsSwitch(name, {u"Unsetup", u"Uninstall"})) {
      m_uninstallFlag = 1;
    } else if (IsSwitch(name, {u"Embedding"})) {
      info.runAutomated = true;
    } else if (IsSwitch(name, {u"prmdir"})) {
      if (++i >= tokens.size()) return;
      if (KwIsDirectory(tokens[i])) m_dataFolder = WithSlash(KwGetFullPath(tokens[i]));
    }
  }
}

bool CTrHound2App::ProcessShellCommand(const CCommandLineInfo& info) {
  if (!(m_slots.newDocument ? m_slots.newDocument() : true)) return false;
  if (info.shellCommand == CCommandLineInfo::FileOpen && m_slots.openOrImport) m_slots.openOrImport({info.fileName});
  return true;
}

// ---- opening documents

CTrHoundDoc* CTrHound2App::OpenDocumentEx(const char16_t* path, int& result) {
  if (m_slots.restoreMainWindow) m_slots.restoreMainWindow();
  result = 0;
  if (!path || !m_slots.openDocument) return nullptr;
  if (KwStringView(path) == u"@ATTACH-TrHound") {
    CTrHoundDoc* doc = m_slots.openDocument(path, false);
    result = doc ? 1 : 0;
    return doc;
  }
  const KwString full = KwGetFullPath(path);
  if (!KwFileExists(full) || KwIsDirectory(full)) return nullptr;
  const KwSplitPath split(full);
  if (!EqualsNoCase(split.extension, m_docExtension) && !EqualsNoCase(split.extension, u".vlt")) return nullptr;
  CTrHoundDoc* doc = m_slots.openDocument(full, true);
  result = doc ? 1 : 0;
  return doc;
}

CTrHoundDoc* CTrHound2App::OpenDocumentFile(const char16_t* path) {
  int result = 0;
  return OpenDocumentEx(path, result);
}

// ---- recent files

void CTrHound2App::InitRecentFileList(int size) {
  if (size <= 0) return;
  m_recent = std::make_unique<KwRecentFileList>(0, u"RecentList", u"FILE%d", size, 30);
  m_recent->ReadList();
}

void CTrHound2App::AddToRecentFileList(const KwString& path) {
  if (m_recent && !path.empty()) m_recent->Add(KwGetFullPath(path).c_str());
}

KwString CTrHound2App::GetRecentFilePath(int index) const {
  if (!m_recent || index < 0 || index >= m_recent->GetSize()) return {};
  return (*m_recent)[index];
}

bool CTrHound2App::OnOpenRecentFile(int commandId) {
  const int index = commandId - ID_FILE_MRU_FIRST;
  if (!m_recent || index < 0 || index >= m_recent->GetSize()) return false;
  const KwString path = (*m_recent)[index];
  if (!path.empty() && !OpenDocumentFile(path.c_str())) m_recent->Remove(index);
  return true;
}

bool CTrHound2App::IsRecentFileEnabled() const { return m_recent && !(*m_recent)[0].empty(); }

void CTrHound2App::ClearRecentFiles() {
  if (m_recent) m_recent->Clear();
}

// ---- temporary files

int CTrHound2App::AddTempFile(const KwString& path) {
  m_tempFiles.push_back(path);
  return static_cast<int>(m_tempFiles.size()) - 1;
}

void CTrHound2App::AddTempFiles(const std::vector<KwString>& paths) {
  m_tempFiles.insert(m_tempFiles.end(), paths.begin(), paths.end());
}

void CTrHound2App::DeleteTempFiles() {
  for (const KwString& path : m_tempFiles) KwDeleteFile(path, kKwDeleteOutright);
}

// ---- shell registration

bool CTrHound2App::RegisterDocumentType(const char16_t* typeId, const char16_t* extension, int iconIndex,
                                        const char16_t* programPath, int flags, KwString& error) {
  const KwString program = programPath ? KwString(programPath) : m_exePath;
  return KwRegisterFileType(typeId, extension, iconIndex, program.c_str(), flags, error) != 0;
}

// ---- test commands

bool CTrHound2App::OnTestCommand(int commandId) {
  if (commandId < 40900 || commandId > 40999) return false;
  const auto it = m_testCommands.find(commandId);
  if (it != m_testCommands.end() && it->second) it->second();
  return true;
}

// ---- help

bool CTrHound2App::HtmlHelp(uint32_t helpId, int command) {
  KwString page;
  return ShowHelpTopic(helpId, command, page);
}

bool CTrHound2App::OnOpenManual() { return OpenManual(m_dataFolder, m_baseName); }
