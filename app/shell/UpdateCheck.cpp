#include "app/shell/UpdateCheck.h"

#include <wx/utils.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/shell/AppCommands.h"
#include "app/shell/AppMessages.h"
#include "app/shell/AppVersion.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CTrHound2App.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTempFile.h"
#include "net/KwHttpFileSink.h"
#include "net/KwHttpTransport.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint64_t kShortList = 10;

// Set at exit: a running start-up fetch stops at its next chance.
std::atomic<bool> g_stop{false};
std::mutex g_threadMutex;
std::thread g_thread;

KwString ModuleUrl() {
  KwString url;
  KwGetProfileString(url, u"SetupSetup", u"ModuleUrl", u"");
  return url;
}

}  // namespace

// ---- fetching

int HttpGetToFile(const KwString& address, CFile& file) {
  if (KwHttpUrlKind(address) == kKwUrlKindNone) return 0;
  KwHttpTransferSetup setup;
  setup.url = address;
  setup.proxySource = KwHttpTransferSetup::ProxySource::Session;
  setup.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  KwHttpFileSink sink(file, [] { return !g_stop.load(); });
  const KwHttpTransferResult result = KwHttpPerform(setup, sink);
  if (result.error != 0 && result.status == 0) return 0;
  if (result.status == 200 && !result.bodyDone) return 0;
  return result.status;
}

int DownloadUpdateCsv(CFile& file) { return HttpGetToFile(ModuleUrl(), file); }

int FetchUpdateInfo() {
  KwMemFile memory;
  if (DownloadUpdateCsv(memory) != 200) return kUpdateFetchFailed;
  return memory.GetLength() <= kShortList ? kUpdateListTooShort : kUpdateListFetched;
}

bool CompareUpdateCsv(UpdateRow& row) {
  KwString name;
  std::unique_ptr<CFile> file = KwCreateTempFileNamed(name, 0);
  if (!file || name.empty()) {
    KwDeleteFileAndClose(std::move(file), nullptr);
    return false;
  }
  bool found = false;
  if (DownloadUpdateCsv(*file) == 200 && file->GetLength() > kShortList) {
    file->Seek(0, CFile::begin);
    found = FindUpdateRow(file, row);
  }
  KwDeleteFileAndClose(std::move(file), name.c_str());
  return found;
}

// ---- the application's side

bool CTrHound2App::IsLocalMode() const { return AppIsLocalMode(); }

int CTrHound2App::StartUpdateCheck(int mode) {
  if (IsLocalMode()) {
    if (mode == 0) CMainFrame::PostUpdateCheckResult(kUpdateLocalMode, 0);
    return 0;
  }
  if (mode == 1) return FetchUpdateInfo();
  // Without a list address there is nothing to fetch at start-up.
  if (mode == 0 && ModuleUrl().empty()) return 0;
  std::lock_guard lock(g_threadMutex);
  if (g_thread.joinable()) return 0;  // one fetch a run
  g_stop = false;
  g_thread = std::thread([mode] {
    const int result = FetchUpdateInfo();
    if (!g_stop.load()) CMainFrame::PostUpdateCheckResult(result, mode);
  });
  return 1;
}

void StopUpdateCheckThread() {
  std::lock_guard lock(g_threadMutex);
  g_stop = true;
  if (g_thread.joinable()) g_thread.join();
  // Only the fetch that was running is stopped; a check started later runs as usual.
  g_stop = false;
}

bool CTrHound2App::CheckForUpdate(bool interactive) {
  // The running version, from the build's own version numbers.
  const KwString running = ShortVersionText(TRH_APP_VERSION_MAJOR, TRH_APP_VERSION_MINOR, TRH_APP_VERSION_BUILD);
  CMainFrame* frame = GetMainFrame();
  UpdateRow row;
  bool found = false;
  {
    std::optional<wxBusyCursor> busy;
    if (frame) busy.emplace();
    if (frame) frame->SetPaneTextEx(1, kUpdateFetching);
    found = CompareUpdateCsv(row);
    if (frame) frame->SetPaneTextEx(1, u"");
  }
  if (!found) {
    if (interactive) AppMessageBox(kUpdateNotFound, MB_ICONINFORMATION, 0);
    else if (frame) frame->SetPaneTextEx(1, kUpdateNotFound);
    return false;
  }
  if (!IsNewerVersion(row.version, running)) {
    if (interactive) AppMessageBox(kUpdateAlreadyLatest, MB_ICONINFORMATION, 0);
    return false;
  }
  if (AppMessageBox(KwFormat(kUpdateFoundFormat, row.version, row.note), MB_YESNO, 0) != IDYES) return false;
  // Only a web page is opened; any other kind of address could start a program.
  if (KwHttpUrlKind(row.page) == kKwUrlKindNone) return false;
  return KwGetUiServices().Launcher().Open(row.page);
}
