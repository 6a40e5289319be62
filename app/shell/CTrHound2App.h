#pragma once
// The application object's logic, free of any window code: where settings and data live,
// the start-up and shut-down sequences as named steps, the command line, the shell
// command, opening documents by path, the recent-file list and the temporary-file list.
// Steps that belong to other parts of the program (the frame and document template,
// printers, the keyboard hook, the update check, ...) are slots they fill; an empty slot
// is skipped as if it had succeeded. The wx application only builds it and calls
// InitInstance and ExitInstance.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/KwString.h"

class KwRecentFileList;
class VltMgr;
class CTrHoundDoc;

// What the command line asks for besides the flags of the application object.
struct CCommandLineInfo {
  enum ShellCommand { FileNew = 0, FileOpen = 1 };
  ShellCommand shellCommand = FileNew;
  KwString fileName;
  bool runAutomated = false;
};

// The steps other parts of the program provide. Each answers false to end the start-up.
struct CTrHound2AppSlots {
  // Start-up, in the order they run.
  std::function<bool()> setupDialog;          // runs the setup; the start-up ends after it
  std::function<bool()> uninstallDialog;      // runs the uninstall; the start-up ends after it
  std::function<bool()> createUiManagers;     // mouse, context-menu, keyboard and tooltip managers
  std::function<bool()> loadCoordSettings;    // default coordinate settings
  std::function<bool()> createDocTemplate;    // the single-document template
  std::function<bool()> startGdi;             // drawing library settings for this run
  std::function<bool()> updatePrinters;       // the start-up printer copies
  std::function<bool()> newDocument;          // the empty document with its main frame and view
  std::function<bool(const std::vector<KwString>&)> openOrImport;  // files named on the command line
  std::function<bool()> loadLineSymbols;
  std::function<bool()> showMainWindow;
  std::function<bool()> loadGeocoder;         // geocoder and administrative-area code table
  std::function<bool()> installKeyboardHook;
  std::function<bool()> setLoadLayerCallback;
  std::function<bool()> startUpdateCheck;     // only run when SetupSetup/UpdateCheck is set
  // Shut-down, in the order they run.
  std::function<bool()> removeKeyboardHook;
  std::function<bool()> freeScript;
  std::function<bool()> endMouseTools;
  std::function<bool()> deleteGdi;
  std::function<bool()> freePrinters;
  std::function<bool()> releaseUiKit;
  std::function<bool()> shutDownCaches;       // worker pool and tile caches
  std::function<bool()> freeZoneLayer;
  // Opening a document of the program's own types through the template; `visible` false for
  // the attach path. Answers the document or null.
  std::function<CTrHoundDoc*(const KwString& path, bool visible)> openDocument;
  // Restores the minimised main window before a document opens.
  std::function<void()> restoreMainWindow;
  // The about box and the environment dialog; their commands are disabled while unset. Each
  // answers a command result (1 done, 9 cancelled, ...).
  std::function<int()> about;
  std::function<int()> envSettings;
};

// The command being run by the application: its id, a value (1 while it runs) and its result.
struct AppCommandState {
  int id = 0;
  int value = 0;
  int result = 0;
};

class CTrHound2App {
 public:
  // `exePath`: the running program's full path (its base name names the settings file).
  explicit CTrHound2App(KwString exePath);
  ~CTrHound2App();
  CTrHound2App(const CTrHound2App&) = delete;
  CTrHound2App& operator=(const CTrHound2App&) = delete;

  CTrHound2AppSlots& Slots() { return m_slots; }

  bool InitInstance(const std::vector<KwString>& args);
  int ExitInstance();

  // The names of the steps run so far, in order (also written to the log).
  const std::vector<std::string>& StepsRun() const { return m_steps; }

  const KwString& GetDataFolder() const { return m_dataFolder; }
  const KwString& GetBaseName() const { return m_baseName; }
  const KwString& GetExePath() const { return m_exePath; }
  const KwString& GetVersionText() const { return m_versionText; }
  const KwString& GetShortVersion() const { return m_shortVersion; }
  const KwString& GetDocExtension() const { return m_docExtension; }
  // The settings store fell back to "@Reg" because the settings file could not be written.
  bool SettingsFellBack() const { return m_settingsFellBack; }
  // The UI kit keeps its state in the per-user registry store instead of the program's
  // registry tree: only after a fall-back without the setup switch.
  bool UsesKitRegistry() const { return m_settingsFellBack && m_setupFlag == 0; }
  int SetupFlag() const { return m_setupFlag; }
  int UninstallFlag() const { return m_uninstallFlag; }

  // The command line (tokens split at blanks, a double-quoted run is one token without its
  // quotes). Fills the record and the setup, uninstall and data-folder members.
  void ParseCommandLine(KwStringView commandText, CCommandLineInfo& info);
  bool ProcessShellCommand(const CCommandLineInfo& info);

  // Opens a document of the program's own types (".trh", ".vlt") by path; `result` 1 when one
  // was opened, else 0. Other types and missing files give null.
  CTrHoundDoc* OpenDocumentEx(const char16_t* path, int& result);
  CTrHoundDoc* OpenDocumentFile(const char16_t* path);

  // The system project: with reset 0 the saved copy in the data folder when App/SysMgr is at
  // least 105, else the built-in copy, else an empty project; with reset 1 the built-in copy,
  // saved over the saved copy at once.
  void LoadSystemProject(int reset);
  VltMgr* GetMgr() const { return m_sysMgr.get(); }
  // Saves the system project when modified and deletes it.
  void CloseSystemProject();

  // Recent files: entries RecentList/FILE1 to FILE10, commands 40801 to 40820.
  void InitRecentFileList(int size);
  void AddToRecentFileList(const KwString& path);
  KwString GetRecentFilePath(int index) const;
  bool OnOpenRecentFile(int commandId);
  // Whether the first recent-file command is enabled.
  bool IsRecentFileEnabled() const;
  void ClearRecentFiles();
  KwRecentFileList* RecentFileList() const { return m_recent.get(); }

  // Temporary files deleted at exit.
  int AddTempFile(const KwString& path);
  void AddTempFiles(const std::vector<KwString>& paths);
  void DeleteTempFiles();
  // True when a file can be made in the folder (made with its parents when missing).
  static bool TestTempFolder(const KwString& folder);

  // "Version %d.%d%d" and "%d.%d%d" of a version's numbers.
  static KwString VersionText(int major, int minor, int build);
  static KwString ShortVersionText(int major, int minor, int build);

  // Help: the framework's help requests and the topic requests of other parts show the
  // page of an id; the manual opens from the data folder.
  bool HtmlHelp(uint32_t helpId, int command);
  bool OnHelpTopic(uint32_t helpId, int command) { return HtmlHelp(helpId, command); }
  bool OnOpenManual();

  // The application's commands (new, open, exit, update check, bars, ...): runs one and keeps
  // its state; answers its result.
  int OnAppCommand(uint32_t id);
  AppCommandState& CommandState() { return m_command; }

  // The update check. Mode 0 at start-up and any mode but 1 run the fetch on a thread that
  // reports to the main frame; mode 1 fetches here and answers the fetch's result.
  int StartUpdateCheck(int mode);
  bool IsLocalMode() const;
  // The check with its messages (quiet: only the status bar); true when the user chose to
  // open the download page.
  bool CheckForUpdate(bool interactive);

  // The test commands 40900 to 40999: each runs its slot when one is set; true when the id is
  // in the range.
  std::map<int, std::function<void()>>& TestCommands() { return m_testCommands; }
  bool OnTestCommand(int commandId);

  // Registers the document type with the desktop (only when the user asks: setup, the
  // environment dialog, App/RegisterDocType). The program's own path when `programPath` is
  // null. False with the reason in `error` when the registration could not be written.
  bool RegisterDocumentType(const char16_t* typeId, const char16_t* extension, int iconIndex,
                            const char16_t* programPath, int flags, KwString& error);

 private:
  bool Step(const char* name, const std::function<bool()>& slot);
  void Record(const char* name);
  bool OpenSettings();
  void WriteDefaults();
  bool SetUpTempFolder();

  CTrHound2AppSlots m_slots;
  std::vector<std::string> m_steps;
  KwString m_exePath;
  KwString m_baseName;
  KwString m_dataFolder;
  KwString m_versionText;
  KwString m_shortVersion;
  KwString m_docExtension = u".trh";
  int m_setupFlag = 0;
  int m_uninstallFlag = 0;
  bool m_settingsFellBack = false;
  std::unique_ptr<KwRecentFileList> m_recent;
  std::unique_ptr<VltMgr> m_sysMgr;
  std::vector<KwString> m_tempFiles;
  std::map<int, std::function<void()>> m_testCommands;
  AppCommandState m_command;
};

// The application object of the running program (the one made last), or null.
CTrHound2App* GetTrHound2App();

// The recent-file commands.
inline constexpr int ID_FILE_MRU_FIRST = 40801;
inline constexpr int ID_FILE_MRU_LAST = 40820;
// The temporary-folder failure message ("%s": the folder tested).
inline constexpr char16_t kTempFolderFailedFormat[] =
    u"一時フォルダ[%s] に書き込みできません。\r\n起動処理を中断しました。\r\nユーザーアカウントの一時フォルダ設定を確認してください";
