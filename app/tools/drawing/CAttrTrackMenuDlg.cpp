#include "app/tools/drawing/CAttrTrackMenuDlg.h"

#include <algorithm>

#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "app/tools/drawing/VltTrackDraw2.h"
#include "foundation/KwProfile.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShapeIcons.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "foundation/KwNumFormat.h"
#include "ui/controls/KwPropListRules.h"

namespace {

constexpr char16_t kSection[] = u"AttrTrackMenuDlg";
constexpr int32_t kIdYes = 6;

// Without a window system the dialog still needs a window that exists until destroyed.
class HeadlessMenuWindow : public AttrTrackMenuWindow {
 public:
  bool Exists() override { return m_exists; }
  void Show(bool) override {}
  void Destroy() override { m_exists = false; }
  void UpdateButtons() override {}
  void UpdateRows() override {}
  void StoreRows() override {}

 private:
  bool m_exists = true;
};

_FRECT PointsBounds(const TRPointList& points) {
  _FRECT b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const _FPOINT& p : points) {
    b.minx = std::min(b.minx, p.x);
    b.maxx = std::max(b.maxx, p.x);
    b.miny = std::min(b.miny, p.y);
    b.maxy = std::max(b.maxy, p.y);
  }
  return b;
}

// The record keeps line widths in millimetres, the drawing elements in pixels at 96 dpi.
double MillimetresToPixels(double mm) { return mm * 96 / 25.4; }

VltMgr* ActiveProject() { return VltGetTrackServices().GetActiveProject(); }

const ArcPen* ArcPenOf(VltLayer& layer, int32_t arcId) {
  int32_t keys[4];
  layer.GetRenderKeyFields(1, keys);
  VltDb* db = layer.GetDb(1);
  RenderParams* params = FindLayerRenderParams(layer, 1);
  if (!params || !db || keys[0] < 0) return nullptr;
  return params->GetArcPen(db->GetInt(keys[0], arcId), 1, nullptr);
}

// Colour and width of a line item: the table's colour and real fields first, then the pen.
void LineStyle(VltLayer& layer, int32_t arcId, const ArcPen* pen, AbgrColor& color, double& width) {
  int32_t keys[4];
  layer.GetRenderKeyFields(1, keys);
  VltDb* db = layer.GetDb(1);
  color = keys[2] >= 0 && db ? ColorWithAlpha(db->GetColor(keys[2], arcId), 255)
                             : ColorWithAlpha(pen->Color, uint8_t(255 - pen->Alpha));
  width = keys[1] >= 0 && db ? db->GetDouble(keys[1], arcId) : pen->Width;
}

}  // namespace

RenderParams* FindLayerRenderParams(const VltLayer& layer, int32_t kind) {
  if (const RenderParams* own = layer.GetRenderParams(kind)) return const_cast<RenderParams*>(own);
  const KwString* name = layer.GetRenderName(kind);
  VltMgr* project = VltGetTrackServices().GetActiveProject();
  return name && project ? project->FindRenderParams(name->c_str()) : nullptr;
}

DrawingToolHooks& GetDrawingToolHooks() {
  static DrawingToolHooks detached;
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Get<DrawingToolHooks>() : detached;
}

CAttrTrackMenuDlg::CAttrTrackMenuDlg() {
  columnWidthRate = KwGetProfileDouble(kSection, u"ColumnWidthRate", 0.35);
}

CAttrTrackMenuDlg::~CAttrTrackMenuDlg() {
  DestroyWindow();
  KwWriteProfileDouble(kSection, u"ColumnWidthRate", columnWidthRate);
}

// ---- the window -----------------------------------------------------------------------------

bool CAttrTrackMenuDlg::CreateAndShow() {
  DestroyWindow();
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  m_window = hooks.makeMenuWindow ? hooks.makeMenuWindow(*this) : nullptr;
  if (!m_window) m_window = std::make_unique<HeadlessMenuWindow>();
  m_window->UpdateButtons();
  m_window->Show(true);
  return true;
}

bool CAttrTrackMenuDlg::WindowExists() const { return m_window && m_window->Exists(); }

void CAttrTrackMenuDlg::ShowWindow(bool show) {
  if (WindowExists()) m_window->Show(show);
}

void CAttrTrackMenuDlg::DestroyWindow() {
  if (WindowExists()) m_window->Destroy();
}

void CAttrTrackMenuDlg::SetEditState(int32_t editing) {
  if (!WindowExists()) return;
  buttonState = editing ? 2 : 1;
  m_window->UpdateButtons();
}

VltLayer* CAttrTrackMenuDlg::GetLayer() const {
  return target.layerId > 0 ? VltLayer::FromId(uint32_t(target.layerId)) : nullptr;
}

PackedDib CAttrTrackMenuDlg::GetIconDib(const KwString& url) { return url.empty() ? PackedDib() : LoadIconDib(url); }

// ---- loading --------------------------------------------------------------------------------

int32_t CAttrTrackMenuDlg::LoadTarget(const TrackTarget& t) {
  target = t;
  VltLayer* layer = GetLayer();
  if (!layer) return 0;
  const int32_t id = t.itemId;
  VltDb* db = layer->GetDb(t.kind);
  int32_t keys[4];
  layer->GetRenderKeyFields(t.kind, keys);
  circleRecord = CircleRecord();
  if (t.kind == 4) {
    const VltPnt* pnt = id > 0 ? layer->GetPnt(id) : nullptr;
    const int32_t circleField = db ? db->FindField(u"@Circle") : -1;
    _DBFIELD_DATA ref;
    if (pnt && circleField >= 0 && db->GetValueRef(circleField, id, ref, 10) && !ref.IsNull &&
        circleRecord.Assign(ref.ValuePtr, CircleRecord::kSize)) {
      TRShape::TRCircle& c = CircleOfRecord();
      c.center = pnt->Pos;
      c.radius = circleRecord.Radius();
      c.width = MillimetresToPixels(circleRecord.LineWidth());
      c.lineColor = ColorWithAlpha(circleRecord.LineColor(), circleRecord.LineAlpha());
      c.fillColor = ColorWithAlpha(circleRecord.FillColor(), circleRecord.FillAlpha());
    } else {
      point.iconUrl.clear();
      RenderParams* params = FindLayerRenderParams(*layer, 4);
      const PntPat* pat = params && db && keys[0] >= 0 ? params->GetPntPat(db->GetInt(keys[0], id), 1, nullptr) : nullptr;
      if (pat) {
        const KwString name = params->GetName();
        if (name == u"TrHound2" || name == u"SnapTracer") {
          KwString host;
          KwGetProfileString(host, kSection, u"SymbolHost", u"maps.gsi.go.jp");
          point.iconUrl = u"http://" + host + u"/portal/sys/v4/symbols/" + pat->CaptionText() + u".png";
        } else {
          point.iconUrl = pat->CaptionText();
        }
      }
      if (pnt) point.position = pnt->Pos;
    }
  } else if (t.kind == 1) {
    if (const VltArc* arc = id > 0 ? layer->GetArc(id) : nullptr) {
      const ArcPen* pen = ArcPenOf(*layer, id);
      if (!pen) pen = VltMgr::GetDefaultRenderParams(ActiveProject())
                          ? VltMgr::GetDefaultRenderParams(ActiveProject())->GetArcPen(100, 1, nullptr)
                          : nullptr;
      if (pen) LineStyle(*layer, id, pen, line.color, line.width);
      line.points.assign(arc->Points, arc->Points + arc->PointCount);
    }
  } else if (t.kind == 3) {
    if (const VltPol* pol = id > 0 ? layer->GetPol(id) : nullptr) {
      polygon.points.clear();
      layer->GetPolRing(id, polygon.points, false);
      RenderParams* params = FindLayerRenderParams(*layer, 3);
      const PolBrush* brush = params && db && keys[0] >= 0 ? params->GetPolBrush(db->GetInt(keys[0], id), 1, nullptr)
                                                           : nullptr;
      if (!brush) polygon.fillColor = 0x80FF0000;
      else if (keys[2] >= 0) polygon.fillColor = ColorWithAlpha(db->GetColor(keys[2], id), 255);
      else polygon.fillColor = ColorWithAlpha(brush->Color, uint8_t(255 - brush->Alpha));
      const int32_t first = pol->PBACount > 0 ? std::abs(pol->PBA[0]) : 0;
      const ArcPen* pen = first ? ArcPenOf(*layer, first) : nullptr;
      if (pen) {
        LineStyle(*layer, first, pen, polygon.lineColor, polygon.width);
      } else {
        polygon.lineColor = 0xFF000000;
        polygon.width = 0.1;
      }
    }
  }
  LoadRows(db, id);
  if (m_window) m_window->UpdateRows();
  return 1;
}

void CAttrTrackMenuDlg::LoadRows(VltDb* db, int32_t record) {
  rows.clear();
  point.properties.clear();
  if (!db) return;
  for (int32_t i = 0; i < db->GetFieldCount(); ++i) {
    const VltDbField* f = db->GetField(i);
    if (!f) continue;
    const KwString& name = f->Name;
    if ((!name.empty() && (name[0] == u'@' || name[0] == u'_')) && name != u"@Circle") continue;
    AttrMenuRow row{i, f->Type, name, {}};
    if (f->Type == kVltTypeColor) {
      row.value = KwFormat(u"%d", db->GetInt(i, record));
    } else if (f->Type == kVltTypeTextAlign) {
      row.value = KwString(VltAlignName(KwTextAlign::FlipAlign(unsigned(db->GetInt(i, record)))));
    } else if (f->Type == kVltTypeCircle) {
      _DBFIELD_DATA ref;
      CircleRecord cell;
      const bool has = db->GetValueRef(i, record, ref, 10) && !ref.IsNull && cell.Assign(ref.ValuePtr, CircleRecord::kSize);
      row.value = !has ? u"無効" : cell.IsMarker() ? u"サークルマーカー型" : u"サークル型";
    } else {
      db->GetValueText(i, record, row.value, 4096, true);
    }
    point.properties.emplace_back(row.name, row.value);
    rows.push_back(std::move(row));
  }
}

void CAttrTrackMenuDlg::StoreRows(VltDb* db, int32_t record) {
  if (!db || record <= 0) return;
  for (const AttrMenuRow& row : rows) {
    if (row.type == kVltTypeCircle) continue;
    if (row.type == kVltTypeTextAlign) {
      // The shown name back to its code; an empty or unknown name hides the text.
      db->SetInt(row.field, record, KwTextAlign::FlipAlign(unsigned(KwTextAlign::AlignFromText(row.value))));
    } else if (row.type == kVltTypeColor) {
      db->SetInt(row.field, record, KwWtol(row.value));
    } else {
      db->SetValueText(row.field, record, row.value.c_str(), 0);
    }
  }
}

// ---- writing --------------------------------------------------------------------------------

bool CAttrTrackMenuDlg::BeginStep(const char16_t* title) {
  VltMgr* project = ActiveProject();
  if (!project) return false;
  _ROTRECT view{};
  _ROTRECT* viewPtr = nullptr;
  if (VltTrackView* v = VltGetTrackServices().GetActiveMapView())
    if (v->GetViewRotRect(view)) viewPtr = &view;
  project->UndoBeginStep(title, viewPtr);
  return true;
}

void CAttrTrackMenuDlg::PutLineIntoArc(VltLayer& layer, int32_t arcId, const TRPointList& points) {
  VltArc* arc = layer.GetArc(arcId);
  if (!arc || points.size() < 2) return;
  layer.UndoSaveArc(arcId);
  const int32_t n = int32_t(points.size());
  if (n > arc->PointCount)
    arc->Points = static_cast<_FPOINT*>(
        layer.ReallocBlock(arc->Points, sizeof(_FPOINT) * size_t(arc->PointCount), sizeof(_FPOINT) * size_t(n)));
  if (!arc->Points) return;
  std::copy(points.begin(), points.end(), arc->Points);
  arc->PointCount = n;
  layer.MoveNode(arc->N1, &points.front(), 0);
  layer.MoveNode(arc->N2, &points.back(), 0);
  arc = layer.GetArc(arcId);
  if (arc) arc->Bounds = PointsBounds(points);
}

void CAttrTrackMenuDlg::CircleToRecord(const TRShape::TRCircle& from, CircleRecord& to) const {
  to.SetRadius(from.radius);
  to.SetLine(from.lineColor & 0xFFFFFF, float(from.width * 25.4 / 96), uint8_t(from.lineColor >> 24));
  to.SetFill(from.fillColor & 0xFFFFFF, uint8_t(from.fillColor >> 24));
}

int32_t CAttrTrackMenuDlg::ApplyToLayer() {
  VltLayer* layer = GetLayer();
  if (!layer) return 0;
  if (m_window) m_window->StoreRows();
  int32_t record = 0;
  if (!editExisting) {
    if (target.kind == 4) {
      BeginStep(u"点追加");
      record = layer->AddPnt(1, &point.position, 0);
    } else if (target.kind == 1) {
      if (line.points.size() < 2) return 0;
      BeginStep(u"線追加");
      record = layer->AddArc(line.points.data(), int32_t(line.points.size()), 0);
    } else if (target.kind == 3) {
      TRPointList ring;
      const char16_t* title = u"面追加";
      if (target.subKind == 5) {
        title = u"サークル追加";
        MakeCirclePoints(circle.center, circle.radius, ring, 180, 0);
      } else {
        ring = polygon.points;
        if (ring.size() < 3) return 0;
        ring.push_back(ring.front());
      }
      BeginStep(title);
      const int32_t arc = layer->AddArc(ring.data(), int32_t(ring.size()), 0);
      record = arc > 0 ? layer->AddPol(&arc, 1, 0, 0) : 0;
    }
    if (record <= 0) return 0;
    target.resultItemId = record;
  } else {
    record = target.itemId;
    if (target.kind == 4) {
      if (!layer->GetPnt(record)) return 0;
      VltDb* db = layer->GetDb(4);
      const int32_t circleField = db ? db->FindField(u"@Circle") : -1;
      _FPOINT to = point.position;
      if ((shapeKind == 5 || shapeKind == 6) && circleField >= 0) {
        const TRShape::TRCircle& c = shapeKind == 5 ? circle : marker;
        BeginStep(shapeKind == 5 ? u"点(サークル)編集" : u"点(サークルマーカー)編集");
        layer->UndoSaveDbRecord(4, record);
        CircleRecord stored = circleRecord;
        stored.SetSize();
        CircleToRecord(c, stored);
        db->SetValue(circleField, record, stored.bytes.data(), 0, CircleRecord::kSize);
        to = c.center;
      } else {
        BeginStep(u"点編集");
      }
      to.z = layer->GetPnt(record)->Pos.z;
      layer->MovePnt(record, &to);
    } else if (target.kind == 1) {
      if (!layer->GetArc(record) || line.points.size() < 2) return 0;
      BeginStep(u"線編集");
      PutLineIntoArc(*layer, record, line.points);
    } else if (target.kind == 3) {
      VltPol* pol = layer->GetPol(record);
      if (!pol || pol->PBACount < 1 || polygon.points.size() < 3) return 0;
      BeginStep(u"面編集");
      const int32_t signedArc = pol->PBA[0];
      TRPointList ring = polygon.points;
      if (!(ring.front().x == ring.back().x && ring.front().y == ring.back().y)) ring.push_back(ring.front());
      // The ring was read in the polygon's direction: an arc used reversed takes it reversed.
      if (signedArc < 0) std::reverse(ring.begin(), ring.end());
      PutLineIntoArc(*layer, std::abs(signedArc), ring);
      layer->UndoSavePol(record);
      pol = layer->GetPol(record);
      if (pol) pol->Bounds = PointsBounds(ring);
    }
  }
  if (VltDb* db = layer->GetDb(target.kind)) {
    if (editExisting) layer->UndoSaveDbRecord(target.kind, record);
    StoreRows(db, record);
  }
  return 1;
}

int32_t CAttrTrackMenuDlg::DeleteFromLayer() {
  VltLayer* layer = GetLayer();
  const int32_t id = target.itemId;
  if (!layer || id <= 0) return 0;
  if (target.kind == 4 && layer->GetPnt(id)) {
    BeginStep(u"点削除");
    return layer->DeletePnt(id);
  }
  if (target.kind == 1 && layer->GetArc(id)) {
    BeginStep(u"線削除");
    return layer->DeleteArc(id);
  }
  if (target.kind == 3) {
    const VltPol* pol = layer->GetPol(id);
    if (!pol) return 0;
    BeginStep(u"面削除");
    const std::vector<int32_t> arcs(pol->PBA, pol->PBA + pol->PBACount);
    for (int32_t a : arcs) layer->DeleteArc(std::abs(a));
    // Deleting its last boundary may already have taken the polygon.
    if (layer->GetPol(id)) layer->DeletePol(id);
    return layer->GetPol(id) ? 0 : 1;
  }
  return 0;
}

int32_t CAttrTrackMenuDlg::CopyToClipboard() {
  TRShape set;
  switch (shapeKind) {
    case 1: set.AddPoint(point); break;
    case 3: set.AddLine(line); break;
    case 4: set.AddPolygon(polygon); break;
    case 5: set.AddCircle(circle); break;
    case 6: set.AddCircleMarker(marker); break;
    default: return 0;
  }
  return set.CopyToClipboard();
}

// ---- buttons --------------------------------------------------------------------------------

namespace {

// The active shape tool; null when the window should go (`dismiss`) or the button does nothing.
VltTrackDraw2* ActiveShapeTool(bool& dismiss) {
  VltTrack* active = VltTrack::GetActive();
  dismiss = active == nullptr;
  return dynamic_cast<VltTrackDraw2*>(active);
}

}  // namespace

void CAttrTrackMenuDlg::OnOkButton() {
  bool dismiss = false;
  VltTrackDraw2* tool = ActiveShapeTool(dismiss);
  if (dismiss) return DestroyWindow();
  if (!tool) return;
  if (!ApplyToLayer()) {
    VltGetTrackServices().Beep();
    return;
  }
  tool->OnDialogOk();
  if (WindowExists()) {
    SetEditState(0);
    DestroyWindow();
  }
}

void CAttrTrackMenuDlg::OnCancelButton() {
  bool dismiss = false;
  VltTrackDraw2* tool = ActiveShapeTool(dismiss);
  if (dismiss) return DestroyWindow();
  if (!tool) return;
  if (editExisting) {
    tool->OnDialogCancel();
    DestroyWindow();
  } else if (buttonState == 2) {
    tool->OnDialogCancel();
    SetEditState(0);
  } else {
    KwTrack::EndAll();
  }
}

void CAttrTrackMenuDlg::OnDeleteButton() {
  bool dismiss = false;
  VltTrackDraw2* tool = ActiveShapeTool(dismiss);
  if (dismiss) return DestroyWindow();
  if (!tool) return;
  if (VltGetTrackServices().MessageBox(u"この図形を削除します\r\n　よろしいですか？", 4, 0) != kIdYes) return;
  DeleteFromLayer();
  tool->OnDialogDelete();
  DestroyWindow();
}

void CAttrTrackMenuDlg::OnCopyButton() {
  if (!editExisting) return;
  VltTrackServices& services = VltGetTrackServices();
  if (CopyToClipboard() <= 0)
    services.MessageBox(u"クリップボードへのコピーに失敗しました", 0x40, 0);
  else
    services.ShowPopupMessage(u"現在の作図要素情報をクリップボードにコピーしました", 0x40, 4);
}

void CAttrTrackMenuDlg::OnClose() {
  if (auto* tool = dynamic_cast<VltTrackDraw2*>(VltTrack::GetActive())) tool->OnDialogCancel();
  KwTrack::EndAll();
}

void CAttrTrackMenuDlg::OnCircleSettings() {
  VltLayer* layer = GetLayer();
  VltDb* db = layer ? layer->GetDb(target.kind) : nullptr;
  const int32_t field = db ? db->FindField(u"@Circle") : -1;
  if (field < 0) return;
  const VltDbField* f = db->GetField(field);
  if (!f || f->GetDbLinkStored() || f->GetDbLinkVirtual() || f->CalcKind != 0) return;
  CircleRecord record = circleRecord;
  TRShape::TRCircle& element = CircleOfRecord();
  CircleToRecord(element, record);
  DrawingToolHooks& hooks = GetDrawingToolHooks();
  if (!hooks.runCircleDialog || !hooks.runCircleDialog(record)) return;
  record.SetSize();
  if (target.itemId > 0) db->SetValue(field, target.itemId, record.bytes.data(), 0, CircleRecord::kSize);
  circleRecord = record;
  element.width = MillimetresToPixels(record.LineWidth());
  element.lineColor = ColorWithAlpha(record.LineColor(), record.LineAlpha());
  element.fillColor = ColorWithAlpha(record.FillColor(), record.FillAlpha());
}
