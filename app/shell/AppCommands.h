#pragma once
// The commands that concern the program as a whole rather than a document or a view: new,
// open, exit, the manual, the update check, the menu-bar and ribbon switches and the ribbon
// customisation. They sit last in the frame's command chain, so they run only for commands
// that the view, the document and the frame left alone. The open command is also how the
// command line and dropped files open a project.
//
// How later code uses it:
//   int r = OpenOrImportFiles({path});   // 1 opened, -2 declined, -3 unusable, 9 cancelled
//   InstallAppCommands(frameAppTable, app);   // the frame does this once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwString.h"

class CTrHound2App;
class CTrHoundDoc;
class KwCommandTable;
struct KwCmdUI;

// Results of the application commands.
inline constexpr int kAppCmdDone = 1;
inline constexpr int kAppCmdNothing = 0;
inline constexpr int kAppCmdDeclined = -2;     // cancelled by the user at a confirmation
inline constexpr int kAppCmdUnusable = -3;     // the file could not be used (a message was shown)
inline constexpr int kAppCmdDialogCancelled = 9;

// Command ids of this group.
inline constexpr uint32_t kIdFileNew = 57600;
inline constexpr uint32_t kIdFileOpen = 57601;
inline constexpr uint32_t kIdFilePrintSetup = 57606;
inline constexpr uint32_t kIdAppAbout = 57664;
inline constexpr uint32_t kIdMainOpen = 40102;
inline constexpr uint32_t kIdMainAbout = 40104;
inline constexpr uint32_t kIdMainExit = 40105;
inline constexpr uint32_t kIdMainEnvSetup = 40110;
inline constexpr uint32_t kIdMainManual = 40119;
inline constexpr uint32_t kIdMainUpdateCheck = 40120;
inline constexpr uint32_t kIdMainUpdateCheckAuto = 40121;
inline constexpr uint32_t kIdMainUpdateCheckNone = 40122;
inline constexpr uint32_t kIdMainUpdateCheckSilent = 40123;
inline constexpr uint32_t kIdMainMenuBar = 40130;
inline constexpr uint32_t kIdMainRibbonBar = 40131;
inline constexpr uint32_t kIdMainRibbonCustomize = 40132;
inline constexpr uint32_t kIdAppRangeFirst = 40100;
inline constexpr uint32_t kIdAppRangeLast = 40499;

// The messages of the open command ("%s": the path).
inline constexpr char16_t kOpenDiscardQuestion[] = u"現在の編集状態を破棄してよろしいですか？";
inline constexpr char16_t kOpenReadFailedFormat[] = u"%s 読み出せませんでした";
inline constexpr char16_t kOpenNoDataFormat[] = u"%s 有効なデータがありませんでした";

// What the open command needs beside the document; empty members take the program's own
// (the mouse tools' chain, the web-page window).
struct AppOpenServices {
  std::function<void()> endMouseTools;
  // Shows a local HTML page; false when no window could be made.
  std::function<bool(const KwString& path)> showPage;
};

// The open command on the active document: with no paths a file dialog asks for one; only the
// first path is opened. HTML pages (".html", ".hta") go to the web-page window without any
// question. Results as above.
int OpenOrImportFiles(const std::vector<KwString>& paths);
// The same on a given document (null: no document to replace; nothing is asked).
int OpenOrImportFilesIn(CTrHoundDoc* doc, const std::vector<KwString>& paths, const AppOpenServices& services = {});
// Lets the active document offer to save its changes; true when it may be replaced (also when
// there is none).
bool QuerySaveActiveDoc();
// The active document when its project has that id, else null.
CTrHoundDoc* FindDocByMgrId(uint32_t projectId);

// Whether the system project's web tiles work from the local folder only.
bool AppIsLocalMode();

// Runs one command of the group and records it in the application's command state (when
// there is an application); answers the command's result.
int RunAppCommand(CTrHound2App* app, uint32_t id);
// The update state of one command of the group.
void UpdateAppCommand(CTrHound2App* app, KwCmdUI& ui);
// Puts the group's handlers into the application's table of the frame's command chain.
void InstallAppCommands(KwCommandTable& table, CTrHound2App* app);
