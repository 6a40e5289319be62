#include "app/doc/tileexport/TileExportCommand.h"

#include "app/doc/CTrHoundDoc.h"
#include "app/doc/tileexport/TileBackground.h"
#include "app/doc/tileexport/TileExport.h"
#include "app/shell/AppMessages.h"
#include "app/shell/CMainProgress.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr char16_t kSection[] = u"V4TileExportDlg";
constexpr uint32_t kDefaultButton2 = 0x100;

}  // namespace

void TileExportDialogValues::Load() {
  KwGetProfileString(dir, kSection, u"Dir", u"");
  zoomMask = uint32_t(KwGetProfileInt(kSection, u"Zoom", 0));
  background = KwGetProfileInt(kSection, u"BK", 0);
  fill = KwGetProfileInt(kSection, u"Render", 0);
  backgroundAllowed = KwGetProfileInt(u"V4TileExport", u"BKEnable", 1);
}

void TileExportDialogValues::Save() const {
  KwWriteProfileString(kSection, u"Dir", dir.c_str());
  KwWriteProfileInt(kSection, u"Zoom", int32_t(zoomMask));
  KwWriteProfileInt(kSection, u"BK", background);
  KwWriteProfileInt(kSection, u"Render", fill);
}

TileExportDialogFn& GetTileExportDialog() {
  static TileExportDialogFn dialog = RunTileExportDialog;
  return dialog;
}

void RunTileExport(CTrHoundDoc& doc, const _FRECT& rect) {
  VltMgr* mgr = doc.GetMgr();
  if (!mgr) return;
  TileExportDialogValues values;
  values.Load();
  values.optimizerFound = TileOptimizerAvailable();
  TileExportDialogFn& dialog = GetTileExportDialog();
  if (!dialog || !dialog(values)) return;
  values.Save();
  if (values.dir.empty()) return;
  KwString root = values.dir;
  if (root.back() != u'/') root += u'/';

  std::vector<std::pair<int, int64_t>> perZoom;
  uint64_t total = 0;
  {
    CMainWaitProgress wait(3, nullptr, 0);
    total = EstimateTileCount(rect, values.zoomMask, &perZoom);
  }
  if (total > kTileExportLimit) {
    AppMessageBox(KwFormat(u"作成タイル数が　%d　を超えます\r\n 処理を中止しますか？", int32_t(kTileExportLimit)), MB_OK, 0);
    return;
  }
  if (total == 0) return;
  if (AppMessageBox(KwFormat(u"作成タイル数は　%I64d　と予想されます\r\n 実行しますか？", int64_t(total)),
                    MB_YESNO | kDefaultButton2, 0) != IDYES)
    return;

  CMainWaitProgress wait(3, nullptr, 0);
  CMainProgress outer;
  outer.SetPane(3);
  outer.Begin(0x11, 1, -1, -1, -1);
  const bool modified = mgr->IsModified();
  TileExportSettings settings;
  settings.root = root;
  settings.rect = rect;
  settings.fill = values.fill;
  if (values.background && values.backgroundAllowed) {
    const VltDispMode* mode = mgr->GetDispMode();
    const int selector = mode ? mode->Block()[DispModeBlockAt::AgencyTileMode] : 0;
    settings.background = MakeTileBackground(dynamic_cast<VltCJBK*>(mgr->GetCJBK()), selector);
  }
  KwString failures;
  bool stop = false;
  int64_t done = 0;
  for (const auto& [z, count] : perZoom) {
    if (outer.SetRatio(double(done) / double(total))) break;
    outer.SetStatusText(KwFormat(u"ZOOM %d", z));
    CMainProgress inner;
    inner.SetPane(2);
    inner.Begin(0x11, 1, -1, -1, -1);
    TileZoomResult result = ExportTileZoom(*mgr, z, settings, &inner);
    inner.End();
    if (result.failed) {
      failures += result.log;
      stop = true;
    }
    if (stop || result.cancelled) break;
    done += count;
    failures += result.log;
  }
  outer.End();
  mgr->SetModified(modified ? 1 : 0);
  if (failures.empty())
    ShowPopupMessage(root + u" へのタイル画像出力完了しました", MB_ICONINFORMATION, 4);
  else
    AppMessageBox(failures, MB_ICONINFORMATION, 0);
}
