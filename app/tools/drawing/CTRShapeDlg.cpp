#include "app/tools/drawing/CTRShapeDlg.h"

#include "app/tools/drawing/VltTrackTRShape.h"
#include "app/tools/VltTrackServices.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeUndo.h"

namespace {

constexpr char16_t kSection[] = u"TrShapeMenuCDlg";
constexpr uint32_t kMbYesNo = 0x04, kMbIconInformation = 0x40;
constexpr int32_t kIdYes = 6;

int32_t Ask(const KwString& text, uint32_t flags) { return VltGetTrackServices().MessageBox(text, flags, 0); }

}  // namespace

const char16_t* PaletteTooltip(int32_t index) {
  static const char16_t* const tips[kPaletteButtonCount] = {
      u"ポイントを追加する",     u"ラインを追加する",       u"ポリゴンを追加する", u"円を追加する",
      u"図形を計測する",         u"図形を編集する",         u"作図を取り消す",     u"作図をやり直す",
      u"選択した図形を削除する", u"すべての作図情報を削除する", u"マーカー（円）を追加する", u"テキストを追加する"};
  return index >= 0 && index < kPaletteButtonCount ? tips[index] : u"";
}

std::vector<KwString> CircleMethodChoice::UnitEntries() const {
  if (pixelMode) return {u"Pixel"};
  return {u"メートル", u"キロメートル"};
}

void CircleMethodChoice::LoadSettings() {
  radius = KwGetProfileDouble(kSection, u"RR", 100);
  method = KwGetProfileInt(kSection, u"Radio", 0);
  unit = pixelMode ? 0 : KwGetProfileInt(kSection, u"CO", 0);
}

void CircleMethodChoice::SaveSettings(bool withMethod) const {
  KwWriteProfileDouble(kSection, u"RR", radius);
  if (withMethod) KwWriteProfileInt(kSection, u"Radio", method);
  if (!pixelMode) KwWriteProfileInt(kSection, u"CO", unit);
}

MeasureTexts MakeMeasureTexts(double value, double kilo, bool area) {
  KwString kiloText;
  KwFormatFixed(kiloText, kilo, 1);
  return {KwFormatDouble(value, 0), kiloText, area ? u"平方メートル" : u"メートル",
          area ? u"平方キロメートル" : u"キロメートル"};
}

VltTrackTRShape* CTRShapeDlg::ActiveTool() { return dynamic_cast<VltTrackTRShape*>(VltTrack::GetActive()); }

void CTRShapeDlg::EnableButtons(int32_t mode) {
  windowEnabled = mode != 0;
  for (int32_t i = 0; i < kPaletteButtonCount; ++i)
    enabled[size_t(i)] = mode == 2 ? i + kPaletteFirstId == kPaletteEditId : mode != 0;
}

void CTRShapeDlg::SyncShape() {
  VltTrackTRShape* tool = ActiveTool();
  if (!tool) return;
  shape = tool->GetShape();
  if (!shape) tool->Cancel();
}

void CTRShapeDlg::OnTimer(uint32_t id) {
  if (id == kPaletteTimerId) SyncShape();
}

void CTRShapeDlg::OnCommand(int32_t id) {
  VltTrackTRShape* tool = ActiveTool();
  if (!tool) return;
  auto afterUndo = [&] {
    VltGetTrackServices().RedrawViews(0);
    if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(shape);
  };
  auto circle = [&](bool pixels) {
    TRShapeToolHooks& hooks = GetTRShapeToolHooks();
    CircleMethodChoice choice;
    choice.pixelMode = pixels ? 1 : 0;
    choice.LoadSettings();
    if (!hooks.runCircleMethodDialog || !hooks.runCircleMethodDialog(choice)) return;
    const int32_t mode = pixels ? 51 : 5;
    if (choice.method == 0) {
      tool->shapeIndex = 0;
      tool->SetMode(mode, 0);
      return;
    }
    double r = choice.radius;
    if (!(r > 0)) return;
    if (!pixels && choice.unit == 1) r *= 1000;
    if (r >= (pixels ? 500 : 3000000)) {
      Ask(pixels ? u"指定の半径値が大き過ぎます(500pixel超)" : u"指定の半径値が大き過ぎます", kMbIconInformation);
      return;
    }
    tool->shapeIndex = 0;
    tool->SetMode(mode, r);
  };
  switch (id) {
    case 2301:
    case 2302:
    case 2303:
    case 2312:
      tool->shapeIndex = 0;
      tool->SetMode(id == 2301 ? 1 : id == 2302 ? 3 : id == 2303 ? 4 : 11, 0);
      break;
    case 2304: circle(false); break;
    case 2311: circle(true); break;
    case 2305:
      tool->SetMode(9, 0);
      EnableButtons(0);
      break;
    case 2306:
      if (editLatch) {
        tool->SetMode(0, 0);
        EnableButtons(1);
        editLatch = 0;
      } else {
        tool->SetMode(10, 0);
        EnableButtons(2);
        windowEnabled = true;
        editLatch = 1;
      }
      break;
    case 2307:
      if (TRShapeUndo::GetUndoLabel(nullptr) > 0) {
        TRShapeUndo::Undo();
        afterUndo();
      }
      break;
    case 2308:
      if (TRShapeUndo::GetRedoLabel(nullptr) > 0) {
        TRShapeUndo::Redo();
        afterUndo();
      }
      break;
    case 2309:
      if (tool->mode != 0 || tool->selected <= 0) Ask(u"図形を選択して下さい", kMbIconInformation);
      else tool->DeleteElement(tool->selected);
      break;
    case 2310: {
      VltMgr* project = tool->GetMgr();
      auto* first = project ? dynamic_cast<TRShape*>(project->FindShape(0, true)) : nullptr;
      if (!first || !TRShape::HasVisibleElement(first)) break;
      if (Ask(u"作図したすべての図形を削除してよろしいですか？\r\n＊この操作は取り消せません", kMbYesNo) != kIdYes)
        break;
      while (KwTrack* active = KwTrack::GetActive()) {
        KwTrack::EndActive();
        if (KwTrack::GetActive() == active) break;
      }
      first->RemoveAll();
      TRShapeUndo::ClearAll();
      VltGetTrackServices().RedrawViews(0);
      if (auto& hooks = GetTRShapeToolHooks(); hooks.updateShapeItem) hooks.updateShapeItem(first);
      return;
    }
    default: break;
  }
  SyncShape();
}
