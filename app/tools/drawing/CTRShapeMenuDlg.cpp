#include "app/tools/drawing/CTRShapeMenuDlg.h"

#include <algorithm>

#include "app/layers/symbology/SymbolNames.h"
#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/drawing/DrawingValues.h"
#include "app/tools/drawing/VltTrackTRShape.h"
#include "foundation/KwProfile.h"
#include "graphics/gdiplus/GdipDib.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"

uint32_t TransparencyIndexToAlpha(int32_t index) {
  index = std::clamp(index, 0, 10);
  return uint32_t((10 - index) * 255 / 10) << 24;
}

int32_t AlphaToTransparencyIndex(AbgrColor color) {
  const double alpha = double(color >> 24);
  return 10 - KwRound(alpha / 255 * 10);
}

CTRShapeMenuDlg::CTRShapeMenuDlg(int32_t kind) : kind(kind) {
  point.iconUrl = GetSymbolName(1, 1);
  infoMode = KwGetProfileInt(u"TRShapeMenuDlg", u"Radio", 0);
}

TRShape::TRElm* CTRShapeMenuDlg::Element() {
  switch (kind) {
    case 1:
    case 2:
    case 11: return &point;
    case 3: return &line;
    case 4: return &polygon;
    case 5: return &circle;
    case 6: return &marker;
    default: return nullptr;
  }
}

void CTRShapeMenuDlg::Load(const TRShape::TRElm& e) {
  if (auto* p = dynamic_cast<const TRShape::TRPoint*>(&e); p && (kind == 1 || kind == 2 || kind == 11)) point = *p;
  else if (auto* l = dynamic_cast<const TRShape::TRLine*>(&e); l && kind == 3) line = *l;
  else if (auto* g = dynamic_cast<const TRShape::TRPolygon*>(&e); g && kind == 4) polygon = *g;
  else if (auto* m = dynamic_cast<const TRShape::TRCircleMarker*>(&e); m && kind == 6) marker = *m;
  else if (auto* c = dynamic_cast<const TRShape::TRCircle*>(&e); c && kind == 5) circle = *c;
}

const std::vector<KwString>& CTRShapeMenuDlg::IconScaleEntries() {
  static const std::vector<KwString> entries{u"0.5", u"1.0", u"1.5", u"2.0"};
  return entries;
}

const std::vector<KwString>& CTRShapeMenuDlg::LabelSizeEntries() {
  static const std::vector<KwString> entries{u"非表示",      u"1.0 (10px)", u"1.2 (12px)",
                                             u"2.0 (20px)", u"3.0 (30px)", u"4.0 (40px)"};
  return entries;
}

std::vector<KwString> CTRShapeMenuDlg::TransparencyEntries() {
  std::vector<KwString> entries{u"透過なし"};
  for (int i = 10; i <= 100; i += 10) entries.push_back(KwString(KwFormat(u"%3d %%", i)));
  return entries;
}

KwString CTRShapeMenuDlg::WidthLabel(int32_t index) {
  return KwString(KwFormat(u"%2d px", ComboIndexToPenWidth(index)));
}

int32_t CTRShapeMenuDlg::LabelPreviewHeight(int32_t entry) {
  static const int32_t heights[] = {0, 10, 12, 20, 30, 40};
  return entry >= 0 && entry < 6 ? heights[entry] : 0;
}

PackedDib CTRShapeMenuDlg::IconPreview(RenderParams* symbols) const {
  if (iconId < 0) return {};
  static const double scales[] = {0.5, 1.0, 1.5, 2.0};
  const double scale = iconScaleEntry >= 0 && iconScaleEntry < 4 ? scales[iconScaleEntry] : 1.0;
  const int side = int(20 * scale);
  auto bitmap = std::make_shared<gfx::Bitmap>(side, side, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0xFFFFFF);
  if (const PntPat* pat = symbols ? symbols->GetPntPat(iconId, 1, nullptr) : nullptr) {
    gfx::CairoDC dc(bitmap, 96);
    DrawPntPatGdi(dc, *pat, POINT{side / 2, side / 2}, side / 20.0, 96, 0, 1.0);
  }
  return DibFromHBitmap(bitmap.get());
}

void CTRShapeMenuDlg::Open() {
  LoadControls();
  const TRShape::TRElm* e = Element();
  infoMode = e && !e->description.empty() ? 1 : 0;
  if (modelessState != 0) {
    // The figure takes the controls' values at once.
    SaveControls();
    SetModelessState(false);
  }
}

void CTRShapeMenuDlg::LoadControls() {
  TRShape::TRElm* e = Element();
  if (!e) return;
  auto lineStyle = [&](double width, AbgrColor color) {
    widthEntry = PenPixelsToComboIndex(width);
    lineColor = color & 0xFFFFFF;
    lineTransparency = AlphaToTransparencyIndex(color);
  };
  auto fillStyle = [&](AbgrColor color) {
    fillColor = color & 0xFFFFFF;
    fillTransparency = AlphaToTransparencyIndex(color);
  };
  switch (kind) {
    case 1: {
      iconScaleEntry = std::clamp(int32_t(point.iconScale / 0.5 + 0.1) - 1, 0, 3);
      const double s = point.textScale;
      labelSizeEntry = s < 0.01 ? 0 : s < 1.1 ? 1 : s < 1.5 ? 2 : s < 2.5 ? 3 : s < 3.5 ? 4 : 5;
      labelColor = point.textColor & 0xFFFFFF;
      iconId = FindSymbolId(point.iconUrl);
      if (iconId <= 0) iconId = 1;
      break;
    }
    case 2:
    case 11: html = point.html; break;
    case 3: lineStyle(line.width, line.color); break;
    case 4: lineStyle(polygon.width, polygon.lineColor), fillStyle(polygon.fillColor); break;
    case 5: lineStyle(circle.width, circle.lineColor), fillStyle(circle.fillColor); break;
    case 6: lineStyle(marker.width, marker.lineColor), fillStyle(marker.fillColor); break;
    default: break;
  }
  name = e->name;
  rows = e->properties;
  if (!e->description.empty()) freeText = e->description;
}

void CTRShapeMenuDlg::SaveControls() {
  TRShape::TRElm* e = Element();
  if (!e) return;
  const double width = ComboIndexToPenWidth(widthEntry);
  const AbgrColor stroke = (lineColor & 0xFFFFFF) | TransparencyIndexToAlpha(lineTransparency);
  const AbgrColor fill = (fillColor & 0xFFFFFF) | TransparencyIndexToAlpha(fillTransparency);
  switch (kind) {
    case 1: {
      static const double scales[] = {0.5, 1.0, 1.5, 2.0};
      point.iconScale = iconScaleEntry == 0 || iconScaleEntry == 2 || iconScaleEntry == 3 ? scales[iconScaleEntry] : 1.0;
      static const double factors[] = {0, 1.0, 1.2, 2.0, 3.0, 4.0};
      point.textScale = labelSizeEntry >= 1 && labelSizeEntry <= 5 ? factors[labelSizeEntry] : 0;
      point.textColor = (labelColor & 0xFFFFFF) | 0xFF000000u;
      // A negative id is the list's "no icon".
      point.iconUrl = iconId > 0 ? GetSymbolName(iconId, 1) : KwString();
      break;
    }
    case 2:
    case 11:
      point.html = html;
      point.iconUrl.clear();
      break;
    case 3:
      line.width = width;
      line.color = stroke;
      break;
    case 4: polygon.width = width, polygon.lineColor = stroke, polygon.fillColor = fill; break;
    case 5: circle.width = width, circle.lineColor = stroke, circle.fillColor = fill; break;
    case 6: marker.width = width, marker.lineColor = stroke, marker.fillColor = fill; break;
    default: break;
  }
  e->name = name;
  e->properties.clear();
  if (infoMode == 0) {
    e->description.clear();
    e->properties = rows;
  } else {
    e->description = freeText;
  }
}

void CTRShapeMenuDlg::OnInfoCommand(int32_t id) {
  std::vector<int32_t> chosen = selectedRows;
  std::sort(chosen.begin(), chosen.end());
  switch (id) {
    case 2301:
      if (!itemName.empty() || !itemValue.empty()) rows.emplace_back(itemName, itemValue);
      break;
    case 2302:
      for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        if (*it >= 0 && size_t(*it) < rows.size()) rows.erase(rows.begin() + *it);
      selectedRows.clear();
      break;
    case 2303:
      if (chosen.size() == 1 && chosen[0] >= 0 && size_t(chosen[0]) < rows.size() &&
          (!itemName.empty() || !itemValue.empty()))
        rows[size_t(chosen[0])] = {itemName, itemValue};
      break;
    case 2306: freeText += u"<a href=\"\" target=\"_blank\"></a>"; break;
    case 2307: freeText += u"<img src=\"\">"; break;
    default: break;
  }
}

void CTRShapeMenuDlg::OnRowSelected() {
  if (selectedRows.size() != 1 || selectedRows[0] < 0 || size_t(selectedRows[0]) >= rows.size()) return;
  itemName = rows[size_t(selectedRows[0])].first;
  itemValue = rows[size_t(selectedRows[0])].second;
}

// ---- buttons and closing ----

namespace {

constexpr uint32_t kMbYesNo = 0x04, kMbIconInformation = 0x40;
constexpr int32_t kIdYes = 6;

}  // namespace

void CTRShapeMenuDlg::SetModelessState(bool figure) {
  modelessState = figure ? 2 : 1;
  confirmText = u"確定";
  confirmEnabled = figure;
  cancelText = figure ? u"取消" : u"終了";
  if (buttonsChanged) buttonsChanged();
}

void CTRShapeMenuDlg::End(int32_t result) {
  // The window forgets its callbacks as it goes: call a copy.
  if (std::function<void(int32_t)> end = endWindow) end(result);
}

TRShapeFigureTool* CTRShapeMenuDlg::ActiveFigureTool(bool& none) {
  VltTrack* active = VltTrack::GetActive();
  none = active == nullptr;
  return dynamic_cast<TRShapeFigureTool*>(active);
}

void CTRShapeMenuDlg::Exchange() {
  KwWriteProfileInt(u"TRShapeMenuDlg", u"Radio", infoMode);
  SaveControls();
}

void CTRShapeMenuDlg::OnConfirm() {
  const std::shared_ptr<CTRShapeMenuDlg> keep = weak_from_this().lock();  // a tool may drop its window
  if (modelessState == 0) {
    Exchange();
    End(1);
    return;
  }
  bool none = false;
  TRShapeFigureTool* tool = ActiveFigureTool(none);
  if (!tool) {
    // Nothing uses the window any more: it closes.
    if (none) End(2);
    return;
  }
  if (!confirmEnabled) return;
  Exchange();
  tool->CommitFigure();
  SetModelessState(false);
  if (existingElement == 1) End(2);
}

void CTRShapeMenuDlg::OnCancelButton() {
  const std::shared_ptr<CTRShapeMenuDlg> keep = weak_from_this().lock();  // a tool may drop its window
  if (modelessState == 0) {
    End(2);
    return;
  }
  bool none = false;
  if (existingElement != 1 && modelessState == 1) {
    // "終了": the tools end, and with them the window; without any tool it closes itself.
    if (KwTrack::GetActive()) KwTrack::EndAll();
    else End(2);
    return;
  }
  TRShapeFigureTool* tool = ActiveFigureTool(none);
  if (!tool) {
    if (none) End(2);
    return;
  }
  tool->CancelFigure();
  if (existingElement == 1) End(2);
  else SetModelessState(false);
}

void CTRShapeMenuDlg::OnDeleteElement() {
  const std::shared_ptr<CTRShapeMenuDlg> keep = weak_from_this().lock();  // a tool may drop its window
  if (VltGetTrackServices().MessageBox(u"この図形を削除します\r\n　よろしいですか？", kMbYesNo, 0) != kIdYes) return;
  bool none = false;
  TRShapeFigureTool* tool = ActiveFigureTool(none);
  if (!tool) {
    if (none) End(2);
    return;
  }
  tool->DeleteFigure();
  End(2);
}

void CTRShapeMenuDlg::OnCopyElement() {
  if (existingElement != 1) return;
  TRShape copy;
  int32_t added = 0;
  switch (kind) {
    case 1:
    case 2:
    case 11: added = copy.AddPoint(point); break;
    case 3: added = copy.AddLine(line); break;
    case 4: added = copy.AddPolygon(polygon); break;
    case 5: added = copy.AddCircle(circle); break;
    case 6: added = copy.AddCircleMarker(marker); break;
    default: break;
  }
  VltTrackServices& services = VltGetTrackServices();
  if (added <= 0 || copy.CopyToClipboard() <= 0) {
    services.MessageBox(u"クリップボードへのコピーに失敗しました", kMbIconInformation, 0);
    return;
  }
  services.ShowPopupMessage(u"現在の作図要素情報をクリップボードにコピーしました", kMbIconInformation, 4);
}

void CTRShapeMenuDlg::OnEscape() {
  const std::shared_ptr<CTRShapeMenuDlg> keep = weak_from_this().lock();  // a tool may drop its window
  if (modelessState == 0) {
    // Closing the modal dialog keeps what was entered.
    Exchange();
    End(1);
    return;
  }
  if (KwTrack::GetActive()) KwTrack::EndAll();
  else End(2);
}

void CTRShapeMenuDlg::OnControlChanged() {
  const std::shared_ptr<CTRShapeMenuDlg> keep = weak_from_this().lock();  // a tool may drop its window
  if (modelessState == 0) return;
  SaveControls();
  if (modelessState != 2) return;
  bool none = false;
  if (ActiveFigureTool(none)) VltTrack::RedrawFigure();
  else if (none) End(2);
}

// ---- the modeless window ----

namespace {

// Without windows the dialog is open until it ends itself.
class DetachedMenuWindow : public TRShapeMenuWindow {
 public:
  explicit DetachedMenuWindow(std::shared_ptr<CTRShapeMenuDlg> dialog)
      : m_dialog(std::move(dialog)), m_alive(std::make_shared<bool>(true)) {
    m_dialog->endWindow = [alive = m_alive](int32_t) { *alive = false; };
    m_dialog->Open();
  }
  ~DetachedMenuWindow() override { m_dialog->endWindow = nullptr; }
  bool Exists() override { return *m_alive; }
  void Show(bool) override {}
  void Reload() override {}
  void Destroy() override { *m_alive = false; }
  CTRShapeMenuDlg& Dialog() override { return *m_dialog; }

 private:
  std::shared_ptr<CTRShapeMenuDlg> m_dialog;
  std::shared_ptr<bool> m_alive;
};

}  // namespace

std::unique_ptr<TRShapeMenuWindow> OpenTRShapeMenuWindow(std::shared_ptr<CTRShapeMenuDlg> dialog) {
  if (!dialog) return nullptr;
  if (dialog->modelessState == 0) dialog->modelessState = 1;
  TRShapeToolHooks& hooks = GetTRShapeToolHooks();
  std::unique_ptr<TRShapeMenuWindow> window = hooks.makeMenuWindow ? hooks.makeMenuWindow(dialog) : nullptr;
  if (!window) window = std::make_unique<DetachedMenuWindow>(std::move(dialog));
  return window;
}
