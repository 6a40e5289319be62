#include "app/attrdb/AttrInqLogic.h"

#include <cmath>

#include "foundation/KwAngleText.h"
#include "foundation/KwDirectory.h"
#include "geometry/projection/Mgrs.h"
#include "geometry/projection/TmProjection.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "platform/KwFormat.h"
#include "render/view/VltQShape.h"
#include "ui/controls/KwPropListRules.h"

namespace {

constexpr int32_t kValueLength = 30000;

bool StartsWith(const KwString& text, KwStringView prefix) { return text.compare(0, prefix.size(), prefix) == 0; }
bool Contains(const KwString& text, KwStringView part) { return text.find(part) != KwString::npos; }

KwString Dms(double degrees) {
  KwString out;
  KwFormatDmsStr(out, degrees, 1);
  return out;
}

}  // namespace

VltDb* CAttrCellRef::Table() const { return tableId ? VltDb::FromId(tableId) : nullptr; }

std::optional<AttrRowColors> AttrRowColorsOf(AttrRowClass cls, bool link) {
  auto make = [link](COLORREF labelBack, COLORREF valueBack) {
    return AttrRowColors{RGB(0, 0, 128), labelBack, link ? RGB(0, 0, 255) : RGB(0, 0, 64), valueBack};
  };
  switch (cls) {
    case AttrRowClass::kLayerName: return make(RGB(255, 255, 200), RGB(255, 255, 220));
    case AttrRowClass::kCoordinate: return make(RGB(220, 255, 192), RGB(230, 255, 210));
    case AttrRowClass::kIcon: return make(RGB(220, 255, 220), RGB(230, 255, 230));
    case AttrRowClass::kOtherField: return make(RGB(255, 220, 192), RGB(255, 230, 210));
    case AttrRowClass::kZone: return make(RGB(210, 220, 255), RGB(220, 230, 255));
    case AttrRowClass::kGrid: return make(RGB(220, 220, 255), RGB(230, 230, 255));
    case AttrRowClass::kPoint: return make(RGB(255, 220, 220), RGB(255, 230, 230));
    case AttrRowClass::kNone: break;
  }
  return std::nullopt;
}

int32_t AttrListData::Add(const KwString& label, const KwString& value, AttrRowClass cls) {
  rows.push_back({label, value, cls, false});
  return static_cast<int32_t>(rows.size()) - 1;
}

std::optional<AttrRowColors> AttrListData::ColorsOf(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(rows.size())) return std::nullopt;
  const AttrRow& r = rows[size_t(row)];
  return AttrRowColorsOf(r.cls, r.link);
}

bool AttrIsLaunchable(const KwString& text) {
  if (text.empty() || text.find_first_of(u"\r\n\t") != KwString::npos) return false;
  for (KwStringView scheme : {KwStringView(u"http://"), KwStringView(u"https://")})
    if (text.size() > scheme.size() && StartsWith(text, scheme) && text.find(u' ') == KwString::npos) return true;
  return text.front() == u'/' && KwFileExists(text);
}

bool AttrLooksLikeLink(const KwString& text) {
  if (Contains(text, u"http")) return true;
  const bool picture = Contains(text, u".png") || Contains(text, u".jpg") || Contains(text, u".tif");
  return picture && KwFileExists(text);
}

double MagneticDeclinationApprox(double lon, double lat) {
  const double a = lat - 37, b = lon - 138;
  return 7 + (40.585 + 19.003 * a - 6.265 * b + 0.009 * a * a + 0.024 * a * b - 0.591 * b * b) / 60;
}

std::vector<int> AttrZonesShown(double lon) {
  const int z0 = UtmZoneOfLon(lon);
  const double c = 6.0 * z0 - 183;
  std::vector<int> zones{z0};
  if (lon - (c - 3) < 1.0 / 12) zones.push_back(z0 - 1);
  if ((c + 3) - lon < 1.0 / 12) zones.push_back(z0 + 1);
  return zones;
}

KwString AttrElevationText(intptr_t result, double z, const KwString& source) {
  // A failed request has no height to show: it reads like a missing one.
  if (result <= 0) return u"*****";
  if (source.empty()) return KwFormat(u"%5.1f m", z);
  return KwFormat(u"%5.1f m (水平解像度 %s)", z, source);
}

bool AttrPlacementAcceptable(int x, int y, int w, int h, const RECT& v) {
  return x >= v.left && y >= v.top && w > 0 && h > 0 && x < v.right - 32 && y < v.bottom - 32 &&
         x + w <= (v.right - v.left) + 32 && y + h <= (v.bottom - v.top) + 32;
}

SIZE AttrAlignMenuItemSize(int dpi) { return SIZE{dpi * 112 / 96, dpi * 24 / 96}; }

RECT AttrAlignMenuFrame(const RECT& item) {
  return RECT{item.left + 8, item.top + 4, item.left + 8 + (item.bottom - item.top - 8) * 5 / 2, item.bottom - 4};
}

void DrawAttrAlignMenuItem(gfx::DC& dc, const RECT& item, const KwAlignMenuItem& state) {
  KwDrawAlignMenuItemBox(dc, item, AttrAlignMenuFrame(item), state);
}

// ---- item report ---------------------------------------------------------------------------

bool AttrInqLogic::ShowItem(const _ITEMID& ref, bool isWideArea, bool clear) {
  item = ref;
  wideArea = isWideArea;
  // Layers of the wide-area vector set are not reachable from here yet: nothing is shown.
  if (isWideArea || !project) return false;
  VltLayer* layer = project->GetLayerById(uint32_t(ref.LayerId));
  VltDb* table = layer ? layer->GetDb(ref.Kind) : nullptr;
  if (!table) return false;
  FillItemRows(*table, ref.ItemId, clear);
  return true;
}

void AttrInqLogic::FillItemRows(VltDb& table, int32_t itemId, bool clear) {
  if (clear) list.Clear();
  if (!list.rows.empty()) list.Add({}, {});
  KwString layerName;
  if (VltDbOwnerLayer* owner = table.GetOwnerLayer()) layerName = owner->GetLayerBase().GetName();
  list.Add(u"レイヤー名", layerName, AttrRowClass::kLayerName);
  for (int32_t f = 0; f < table.GetFieldCount(); ++f) {
    VltDbField* field = table.GetField(f);
    if (!field || StartsWith(field->Name, u"@") || StartsWith(field->Name, u"_") || field->Hide[0]) continue;
    KwString raw, display;
    if (itemId >= 1) {
      if (field->Type == kVltTypeTextAlign) {
        display = KwString(VltAlignName(KwTextAlign::FlipAlign(unsigned(table.GetInt(f, itemId)))));
        raw = display;
      } else {
        table.GetValueText(f, itemId, raw, kValueLength, true);
        table.GetValueTextEx(f, itemId, display, kValueLength, true);
        if (display.empty()) display = raw;
      }
    }
    AttrRowClass cls = AttrRowClass::kOtherField;
    if (field->Name == u"緯度" || field->Name == u"経度") {
      cls = AttrRowClass::kCoordinate;
    } else if (field->Name == u"アイコン" || field->Name == u"シンボル") {
      cls = AttrRowClass::kIcon;
    } else if (AttrLooksLikeLink(raw)) {
      // The mark belongs to the field: later records of the table show it as a link too.
      field->Flags |= VltDbField::kRelation;
    }
    const int32_t r = list.Add(field->Name, display, cls);
    const CAttrCellRef cell{table.GetId(), itemId, f, r, {}};
    if (field->Flags & VltDbField::kRelation) {
      list.rows[size_t(r)].link = true;
      list.links[r] = cell;
      list.links[r].text = display;
    }
    list.cells[r] = cell;
  }
  if (itemId < 1) return;
  auto* layer = dynamic_cast<VltLayer*>(table.GetOwnerLayer());
  if (!layer) return;
  VltMgr* mgr = project;
  auto lengthText = [mgr](double v) {
    KwString out;
    return mgr ? mgr->FormatLength(out, v, 3) : KwFormat(u"%.3f", v);
  };
  double measure = 0;
  if (table.GetItemKind() == kVltKindArc && layer->GetArcLength(itemId, measure)) {
    list.Add(u"長さ", lengthText(measure));
  } else if (table.GetItemKind() == kVltKindPol) {
    if (layer->GetPolPerimeter(itemId, measure)) list.Add(u"周長", lengthText(measure));
    if (layer->GetPolGroundArea(itemId, measure, true, -1)) {
      KwString out;
      list.Add(u"面積", mgr ? mgr->FormatArea(out, std::fabs(measure), 3) : KwFormat(u"%.3f", std::fabs(measure)));
    }
  }
}

// ---- position reports ----------------------------------------------------------------------

void AttrInqLogic::AddCoordinateRows(const _FPOINT& p) {
  list.Add(u"緯度", Dms(p.y), AttrRowClass::kCoordinate);
  list.Add(u"経度", Dms(p.x), AttrRowClass::kCoordinate);
  list.Add(u"緯度(10進)", KwFormat(u"%.10f", p.y), AttrRowClass::kCoordinate);
  list.Add(u"経度(10進)", KwFormat(u"%.10f", p.x), AttrRowClass::kCoordinate);
  list.Add(u"地磁気偏角（近似計算）", KwFormat(u"%.1f", MagneticDeclinationApprox(p.x, p.y)), AttrRowClass::kCoordinate);
}

void AttrInqLogic::StartElevation(const _FPOINT& p) {
  elevationPoint = _FPOINT(p.x, p.y, 0);
  elevationPending = true;
}

void AttrInqLogic::ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& p) {
  list.Clear();
  auto text = [&texts](size_t i) { return i < texts.size() ? texts[i] : KwString(); };
  list.Add(u"住所", text(0), AttrRowClass::kLayerName);
  const char16_t* parts[] = {u"都道府県", u"市郡", u"町村区", u"大字", u"丁目", u"番地", u"号"};
  for (size_t i = 0; i < 7; ++i) list.Add(parts[i], text(i + 1), AttrRowClass::kOtherField);
  AddCoordinateRows(p);
  elevationRow = list.Add(u"高さ", {}, AttrRowClass::kZone);
  StartElevation(p);
  inquiryPoint = p;
}

void AttrInqLogic::ShowPositionInfo2(const _FPOINT& p) {
  list.Clear();
  AddCoordinateRows(p);
  elevationRow = list.Add(u"高さ", {});
  StartElevation(p);
  for (int zone : AttrZonesShown(p.x)) {
    list.Add(u" ", u" ");
    TmProjection tm;
    tm.SetZoneFromLon(6.0 * zone - 183);
    double e = 0, n = 0;
    tm.LonLatToUtmDatum(p.x, p.y, e, n, 0, 1);
    const char band = UtmLatitudeBand(p.y);
    list.Add(u"UTM ゾーン", KwFormat(u"%2d%c", zone, band), AttrRowClass::kZone);
    list.Add(u"UTM E(m)", KwFormat(u"%.0f", e), AttrRowClass::kZone);
    list.Add(u"UTM N(m)", KwFormat(u"%.0f", n), AttrRowClass::kZone);
    const long ei = long(std::floor(e + 1e-10)), ni = long(std::floor(n + 1e-10));
    const std::pair<const char16_t*, int> grids[] = {
        {u"UTM 10kmグリッド", 10000}, {u"UTM 1kmグリッド", 1000}, {u"UTM 100mグリッド", 100}, {u"UTM 10mグリッド", 10}};
    for (const auto& [label, precision] : grids)
      list.Add(label, FormatMgrsTens(unsigned(zone), band, ei, ni, precision), AttrRowClass::kGrid);
    list.Add(u"UTM ポイント表記", FormatMgrs(unsigned(zone), band, ei, ni, 10), AttrRowClass::kPoint);
  }
  inquiryPoint = p;
}

void AttrInqLogic::OnElevationResult(intptr_t result, double z, const KwString& source) {
  elevationPending = false;
  if (elevationRow >= 0 && elevationRow < static_cast<int32_t>(list.rows.size()))
    list.rows[size_t(elevationRow)].value = AttrElevationText(result, z, source);
}

// ---- copies and marker ---------------------------------------------------------------------

KwString AttrInqLogic::RowsText() const {
  KwString out;
  for (const AttrRow& r : list.rows) out += r.label + u"\t" + r.value + u"\r\n";
  return out;
}

KwString AttrInqLogic::SelectedValuesText(const std::vector<int32_t>& selected) const {
  KwString out;
  for (int32_t row : selected)
    if (row >= 0 && row < static_cast<int32_t>(list.rows.size())) out += list.rows[size_t(row)].value + u"\r\n";
  return out;
}

void AttrInqLogic::MakeMarker(const std::vector<int32_t>& selected, int32_t symbol, COLORREF textColor,
                              QShapePat& pattern, std::optional<QShapeT>& text) const {
  pattern.Type = 81;
  pattern.Pos = inquiryPoint;
  pattern.RenderID = symbol;
  pattern.Size = 10.0;
  KwString memo;
  for (const AttrRow& r : list.rows) memo += r.label + u"=" + r.value + u"\r\n";
  pattern.memo.text = memo;
  text.reset();
  const KwString values = SelectedValuesText(selected);
  if (values.empty()) return;
  text.emplace();
  text->Type = 91;
  text->Pos = inquiryPoint;
  text->Color = textColor;
  text->Height = 5.0f;
  text->BkMode = 1;
  text->Text = values;
}

bool AttrInqLogic::ShowMarker(const std::vector<int32_t>& selected, int32_t symbol, COLORREF textColor) {
  auto* shapes = project ? dynamic_cast<VltQShape*>(project->GetQShape()) : nullptr;
  if (!shapes) return false;
  QShapePat pattern;
  std::optional<QShapeT> text;
  MakeMarker(selected, symbol, textColor, pattern, text);
  shapes->AddPattern(pattern);
  if (text) shapes->AddText(*text);
  if (VltSysEnv* env = project->GetSysEnv()) env->AttrTipQShape = 1;
  return true;
}

// ---- cell commands -------------------------------------------------------------------------

AttrInqLogic::CellMenu AttrInqLogic::OnCellMenu(int32_t row, int32_t& checkedIndex) {
  checkedIndex = -1;
  const auto found = list.cells.find(row);
  if (found == list.cells.end()) return CellMenu::kNone;
  VltDb* table = found->second.Table();
  VltDbField* field = table ? table->GetField(found->second.field) : nullptr;
  if (!field || field->IsCalcReady() || field->GetDbLinkVirtual() || field->GetDbLinkStored()) return CellMenu::kNone;
  current = found->second;
  if (field->Type != kVltTypeTextAlign) return CellMenu::kEdit;
  checkedIndex = KwTextAlign::IndexOfCode(KwTextAlign::FlipAlign(unsigned(table->GetInt(current.field, current.item))));
  return CellMenu::kAlign;
}

void AttrInqLogic::SetCurrentValue(const KwString& text) {
  if (current.row >= 0 && current.row < static_cast<int32_t>(list.rows.size()) && list.cells.count(current.row) &&
      list.cells[current.row].tableId == current.tableId && list.cells[current.row].field == current.field)
    list.rows[size_t(current.row)].value = text;
}

bool AttrInqLogic::ApplyAlignment(int32_t index) {
  VltDb* table = current.Table();
  int32_t code = 0;
  KwString name;
  if (!table || !VltAlignFromIndex(index, code, name)) return false;
  table->SetInt(current.field, current.item, KwTextAlign::FlipAlign(unsigned(code)));
  SetCurrentValue(name);
  return true;
}

bool AttrInqLogic::CurrentText(KwString& out, bool& browse) const {
  VltDb* table = current.Table();
  if (!table) return false;
  table->GetValueTextEx(current.field, current.item, out, 4096, true);
  browse = table->GetFieldType(current.field, true, 10) == 0;
  return true;
}

bool AttrInqLogic::ApplyEditedText(const KwString& oldText, const KwString& newText) {
  VltDb* table = current.Table();
  if (!table || newText == oldText) return false;
  table->SetValueText(current.field, current.item, newText.c_str(), 0);
  SetCurrentValue(newText);
  return true;
}

bool AttrInqLogic::ApplyDropped() {
  VltDb* table = current.Table();
  if (!table || dropped.empty()) return false;
  table->SetValueText(current.field, current.item, dropped.front().c_str(), 0);
  SetCurrentValue(dropped.front());
  return true;
}
