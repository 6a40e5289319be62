#include "app/shell/AppCommands.h"

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainProgress.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/RibbonCustomize.h"
#include "app/tools/KwTrack.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "model/base/VltFileError.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/KwCommandRouter.h"
#include "ui/base/KwUiServices.h"
#include "ui/controls/wx/HtmlViewFrame.h"
#include "ui/dialogs/KwFileDialog.h"

namespace {

constexpr uint32_t kOfnHideReadOnly = 0x4;
constexpr char16_t kAppName[] = u"TERRA-HOUND2";
constexpr char16_t kProjectFilter[] = u"VLT file|*.vlt||";

bool IsHtmlPage(const KwString& path) {
  const KwSplitPath split(path);
  return KwAsciiEqualNoCase(split.extension, u".html") || KwAsciiEqualNoCase(split.extension, u".hta");
}

bool ShowPage(const KwString& path) {
  // A page named on the command line waits for the main window, so that it opens above it.
  CMainFrame* main = GetMainFrame();
  if (main && !main->IsShown()) {
    main->CallAfter([path] { ShowPage(path); });
    return true;
  }
  HtmlViewFrame* frame = ShowHtmlViewFrame(path, nullptr, nullptr);
  if (!frame) return false;
  frame->Show();
  frame->Raise();
  return true;
}

// The open dialog's filter: the document type, then the plain project type.
KwString OpenFilter(const KwString& docExtension) {
  KwString filter = KwFormat(u"%s|*%s||", KwString(kAppName), docExtension);
  filter.pop_back();
  return filter + kProjectFilter;
}

KwString DocExtension() {
  CTrHound2App* app = GetTrHound2App();
  return app ? app->GetDocExtension() : KwString(u".trh");
}

}  // namespace

// ---- the open command

int OpenOrImportFilesIn(CTrHoundDoc* doc, const std::vector<KwString>& paths, const AppOpenServices& services) {
  const auto showPage = [&services](const KwString& path) {
    return services.showPage ? services.showPage(path) : ShowPage(path);
  };
  // A page is only shown: the project stays as it is and nothing needs asking.
  if (!paths.empty() && IsHtmlPage(paths[0])) return showPage(paths[0]) ? kAppCmdDone : kAppCmdNothing;

  VltMgr* current = doc ? doc->GetMgr() : nullptr;
  bool discard = false;
  if (!paths.empty() && current && current->IsModified() && !current->GetPathName().empty() &&
      KwAsciiEqualNoCase(paths[0], current->GetPathName())) {
    // Opening the open project again reloads it from its file: the edits are lost, not saved.
    if (AppMessageBox(kOpenDiscardQuestion, MB_YESNO, 0) != IDYES) return kAppCmdDeclined;
    discard = true;
  }
  if (!discard && doc && !doc->SaveModified()) return kAppCmdDeclined;
  // The document remembers a "No" to its save question; whenever the project is not replaced
  // after all, that answer must not carry over to the next close.
  const auto keepProject = [doc](int result) {
    if (doc) doc->ForgetSaveAnswer();
    return result;
  };

  if (services.endMouseTools) services.endMouseTools();
  else KwTrack::EndAll();

  KwString path = paths.empty() ? KwString() : paths[0];
  if (path.empty()) {
    const KwString extension = DocExtension();
    KwString last;
    KwGetProfileString(last, u"TrHound", u"LastPath", u"");
    const KwString filter = OpenFilter(extension);
    const KwString bare = extension.empty() || extension[0] != u'.' ? extension : extension.substr(1);
    path = KwGetOpenFileName(bare.c_str(), last.c_str(), filter.c_str(), nullptr, nullptr, kOfnHideReadOnly, nullptr);
    if (path.empty()) return keepProject(kAppCmdDialogCancelled);
  }
  if (IsHtmlPage(path)) return keepProject(showPage(path) ? kAppCmdDone : kAppCmdNothing);

  std::unique_ptr<VltMgr> project;
  int32_t error = 0;
  {
    CMainProgress progress;
    progress.Begin(17, 1, -1, -1, -1);
    project = LoadProjectFromFile(path, &error);
    progress.End();
  }
  // The project reader itself refuses a project without layers; that is told as such.
  if (!project && error != kVltErrNoData) {
    AppMessageBox(KwFormat(kOpenReadFailedFormat, path), MB_OK, 0);
    return keepProject(kAppCmdUnusable);
  }
  if (!project || project->GetLayerCount() == 0) {
    AppMessageBox(KwFormat(kOpenNoDataFormat, path), MB_OK, 0);
    return keepProject(kAppCmdUnusable);
  }
  KwWriteProfileString(u"TrHound", u"LastPath", path.c_str());
  if (!doc) return kAppCmdNothing;
  doc->AttachLoadedProject(project.release());
  return kAppCmdDone;
}

int OpenOrImportFiles(const std::vector<KwString>& paths) { return OpenOrImportFilesIn(GetActiveDoc(), paths); }

bool QuerySaveActiveDoc() {
  CTrHoundDoc* doc = GetActiveDoc();
  return !doc || doc->SaveModified();
}

CTrHoundDoc* FindDocByMgrId(uint32_t projectId) {
  CTrHoundDoc* doc = GetActiveDoc();
  return doc && doc->GetMgr() && doc->GetMgr()->GetId() == projectId ? doc : nullptr;
}

bool AppIsLocalMode() {
  VltMgr* system = VltMgr::GetSystemProject();
  auto* tiles = system ? dynamic_cast<VltCJBK*>(system->GetCJBK()) : nullptr;
  return tiles && tiles->IsLocalMode() != 0;
}

// ---- the command group

namespace {

int NewDocument() {
  CTrHoundDoc* doc = GetActiveDoc();
  if (!doc) return kAppCmdNothing;
  if (!doc->SaveModified()) return kAppCmdDeclined;
  KwTrack::EndAll();
  doc->OnNewDocument();
  doc->UpdateViews(0x13);
  return kAppCmdDone;
}

}  // namespace

int RunAppCommand(CTrHound2App* app, uint32_t id) {
  if (app) {
    app->CommandState().id = static_cast<int>(id);
    app->CommandState().value = 1;
  }
  CMainFrame* frame = GetMainFrame();
  int result = kAppCmdNothing;
  bool producesResult = true;
  switch (id) {
    case kIdFileNew: result = NewDocument(); break;
    case kIdMainOpen:
    case kIdFileOpen: result = OpenOrImportFiles({}); break;
    case kIdMainAbout:
    case kIdAppAbout:
      if (app && app->Slots().about) result = app->Slots().about();
      break;
    case kIdMainEnvSetup:
      if (app && app->Slots().envSettings) result = app->Slots().envSettings();
      break;
    case kIdMainExit:
      producesResult = false;
      if (frame) frame->Close();
      break;
    case kIdMainManual:
      producesResult = false;
      if (app) app->OnOpenManual();
      break;
    case kIdMainUpdateCheck:
      producesResult = false;
      if (app) app->CheckForUpdate(true);
      break;
    case kIdMainUpdateCheckSilent:
      producesResult = false;
      if (app) app->CheckForUpdate(false);
      break;
    case kIdMainUpdateCheckAuto:
      producesResult = false;
      KwWriteProfileInt(u"SetupSetup", u"UpdateCheck", KwGetProfileInt(u"SetupSetup", u"UpdateCheck", 1) == 0 ? 1 : 0);
      break;
    case kIdMainMenuBar:
      producesResult = false;
      if (frame) frame->ShowMenuBar(-1);
      break;
    case kIdMainRibbonBar:
      producesResult = false;
      if (frame) frame->ShowRibbonBar(-1);
      break;
    case kIdMainRibbonCustomize:
      producesResult = false;
      // The sheet runs once the command's own event has been handled.
      if (frame) frame->CallAfter([frame] { OpenRibbonCustomizeSheet(frame, 1); });
      break;
    default: break;  // print set-up and the other ids of the range: nothing
  }
  if (app && producesResult) {
    app->CommandState().value = 0;
    app->CommandState().result = result;
  }
  return result;
}

void UpdateAppCommand(CTrHound2App* app, KwCmdUI& ui) {
  ui.Enable();
  switch (ui.id) {
    case kIdMainAbout:
    case kIdAppAbout: ui.Enable(app && app->Slots().about); break;
    case kIdMainEnvSetup: ui.Enable(app && app->Slots().envSettings); break;
    case kIdMainManual:
    case kIdMainUpdateCheckSilent: ui.Enable(app != nullptr); break;
    case kIdMainUpdateCheck: ui.Enable(app != nullptr && !AppIsLocalMode()); break;
    case kIdMainUpdateCheckNone: ui.Enable(!AppIsLocalMode()); break;
    case kIdMainUpdateCheckAuto:
      if (AppIsLocalMode()) {
        ui.Enable(false);
      } else {
        ui.SetCheck(KwGetProfileInt(u"SetupSetup", u"UpdateCheck", 1) != 0 ? 1 : 0);
      }
      break;
    case kIdMainMenuBar:
      if (CMainFrame* frame = GetMainFrame()) ui.SetCheck(frame->IsMenuBarShown() ? 1 : 0);
      break;
    case kIdMainRibbonBar:
      if (CMainFrame* frame = GetMainFrame()) ui.SetCheck(frame->IsRibbonBarShown() ? 1 : 0);
      break;
    default: break;
  }
}

void InstallAppCommands(KwCommandTable& table, CTrHound2App* app) {
  const auto run = [app](uint32_t id) { RunAppCommand(app, id); };
  const auto update = [app](KwCmdUI& ui) { UpdateAppCommand(app, ui); };
  for (uint32_t id : {kIdFileNew, kIdFileOpen, kIdFilePrintSetup, kIdAppAbout}) {
    table.OnRange(id, id, run);
    table.OnUpdate(id, update);
  }
  table.OnRange(kIdAppRangeFirst, kIdAppRangeLast, run);
  table.OnUpdateRange(kIdAppRangeFirst, kIdAppRangeLast, update);
  if (app) {
    // The test commands of the map view's test menu.
    table.OnRange(40900, 40999, [app](uint32_t id) { app->OnTestCommand(static_cast<int>(id)); });
    app->TestCommands()[40900] = [] {
      if (CMainFrame* frame = GetMainFrame()) frame->ShowRibbonCategory(2, 0);
    };
    app->TestCommands()[40901] = [] {
      if (CMainFrame* frame = GetMainFrame()) frame->ShowRibbonCategory(2, 1);
    };
  }
}

int CTrHound2App::OnAppCommand(uint32_t id) { return RunAppCommand(this, id); }
