#include "app/attrdb/AttrDbPlacement.h"

#include <vector>

#include "app/attrdb/AttrDbLogic.h"
#include "app/shell/AppGeodata.h"
#include "foundation/KwAngleText.h"
#include "model/base/LayerDisp.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/db/VltHtmlTableKey.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"

namespace {

bool PassesLevel(VltDb& table, int32_t level, int32_t record) {
  if (level < 0) return true;
  KwString text;
  table.GetValueText(level, record, text, 256, false);
  return !text.empty();
}

// An existing field of the point table converted to the type, or a new one appended.
int32_t EnsureTypedField(VltDb& db, const char16_t* name, int32_t type, bool& created) {
  int32_t index = db.FindField(name);
  created = index < 0;
  if (created) return FindOrAddField(db, name, type);
  VltDbField* f = db.GetField(index);
  if (f && f->GetStorageClass() != type) {
    std::unique_ptr<VltDbField> copy = f->Clone();
    copy->Type = type;
    db.ReplaceField(index, *copy, nullptr);
  }
  return index;
}

}  // namespace

bool RecordPosition(VltDb& table, int32_t record, double& lon, double& lat) {
  const int32_t latField = table.FindField(kAttrLatField), lonField = table.FindField(kAttrLonField);
  if (latField < 0 || lonField < 0) return false;
  lat = table.GetDouble(latField, record);
  lon = table.GetDouble(lonField, record);
  return lat > 0 && lon > 0;
}

std::unique_ptr<VltMgr> BuildPlacedProject(VltDb& table, const AttrDbLabelSettings& labels,
                                           const RenderParams* systemParams) {
  int32_t lat = table.FindField(kAttrLatField), lon = table.FindField(kAttrLonField);
  const int32_t level = table.FindField(kAttrLevelField);
  const int32_t count = table.GetRecordCount();
  if (count < 1 || lat < 0 || lon < 0) return nullptr;
  int32_t first = 0;
  for (int32_t r = 1; r <= count && !first; ++r)
    if (PassesLevel(table, level, r) && table.GetDouble(lat, r) > 0 && table.GetDouble(lon, r) > 0) first = r;
  if (!first) return nullptr;
  KwString text;
  table.GetValueText(lat, first, text, 256, false);
  int32_t tempLat = -1, tempLon = -1;
  if (text.find(u':') != KwString::npos) {
    tempLat = table.GetFieldCount();
    table.AddFieldOfType(kVltTypeReal, 0, 8);
    tempLon = table.GetFieldCount();
    table.AddFieldOfType(kVltTypeReal, 0, 8);
    for (int32_t r = 1; r <= count; ++r) {
      if (!PassesLevel(table, level, r)) continue;
      KwString a, b;
      table.GetValueText(lat, r, a, 256, false);
      table.GetValueText(lon, r, b, 256, false);
      table.SetDouble(tempLat, r, KwParseDegrees(a.c_str()));
      table.SetDouble(tempLon, r, KwParseDegrees(b.c_str()));
    }
    lat = tempLat;
    lon = tempLon;
  }
  std::unique_ptr<RenderParams> paramsCopy;
  if (systemParams) {
    paramsCopy.reset(RenderParams::Dup(systemParams));
    if (paramsCopy) {
      paramsCopy->SetName(table.GetName().c_str());
      paramsCopy->SetKey(u"@CJIcon", u"1");
    }
  }
  const int32_t check = FindOrAddField(table, kAttrCheckField, kVltTypeString);
  auto layer = std::make_unique<VltLayer>();
  layer->SetName(table.GetName().c_str());
  layer->SetJGD(1);
  layer->SetCoordType(CoordInfoData::kTypeDegrees);
  layer->SetRenderName(4, paramsCopy ? table.GetName().c_str() : u"TrHound2");
  layer->SetKey(u"@Editable", u"2");
  layer->SetKey(u"@Children", u"1");
  if (LayerDisp* disp = layer->GetLayerDisp(4, 1)) {
    disp->LDShape[0] = 0;
    disp->LDShape[3] = 1;
    disp->SizeFix = uint8_t(labels.fixedSize);
    if (labels.fontSet) disp->Font = labels.font;
    disp->FontColor = labels.color;
  }
  VltDb* points = layer->GetDb(4);
  if (!points) return nullptr;
  SetHtmlTableAttr(*points);
  bool anyQdisp = false;
  for (int32_t i = 0; i < table.GetFieldCount(); ++i) {
    if (i == lat || i == lon) continue;
    const VltDbField* f = table.GetField(i);
    points->AddFieldCopy(f);
    anyQdisp = anyQdisp || (f && f->Qdisp);
  }
  if (!anyQdisp)
    for (int32_t i = 0; i < points->GetFieldCount(); ++i) points->GetField(i)->Qdisp = 1;
  bool iconCreated = false, factorCreated = false;
  const int32_t icon = EnsureTypedField(*points, kAttrIconField, kVltTypeInteger, iconCreated);
  if (VltDbField* f = points->GetField(icon)) {
    f->Qdisp = 0;
    f->DispKeyB = 0;
    f->RenderKey = 1;
  }
  if (iconCreated) points->SetInt(icon, 0, 1);
  const int32_t factor = EnsureTypedField(*points, kAttrIconFactorField, kVltTypeReal, factorCreated);
  if (VltDbField* f = points->GetField(factor)) {
    f->Qdisp = 0;
    f->DispKeyB = 0;
    f->RenderKey = 0;
    f->RenderSubKey = 1;
  }
  if (factorCreated) points->SetDouble(factor, 0, 1.0);
  points->SetKey(u"@SizeFactor", u"1");
  std::vector<int32_t> map;
  points->MapFieldsByName(table, map);
  for (int32_t n = 1; n <= count; ++n) {
    const _FPOINT at{table.GetDouble(lon, n), table.GetDouble(lat, n), 0};
    if (!PassesLevel(table, level, n) || !(at.x > 120 && at.x < 150 && at.y > 20 && at.y < 50)) {
      layer->AddPnt(0, &at, -1);
      continue;
    }
    const int32_t id = layer->AddPnt(1, &at, -1);
    points->CopyRecordMapped(id, n, table, map);
    if (iconCreated) points->SetInt(icon, id, 1);
    table.SetValueText(check, n, u"1", 0);
  }
  EnsurePointRenderSetup(layer.get());
  if (tempLon >= 0) table.DeleteField(tempLon, 0);
  if (tempLat >= 0) table.DeleteField(tempLat, 0);
  if (!layer->HasPnts()) return nullptr;
  _FRECT extent{};
  layer->GetExtent(0, false, 0, extent);
  double w = (extent.maxx - extent.minx) * 1.1, h = (extent.maxy - extent.miny) * 1.1;
  if (w <= 0) w = 2.0 / 120;
  if (h <= 0) h = 2.0 / 120;
  const _FPOINT centre = extent.GetCenter();
  layer->SetFrame(_ROTRECT{centre.x, centre.y, w, h, 0});
  layer->SetKey(u"ExcelDb", KwFormat(u"%u", table.GetId()).c_str());
  auto project = std::make_unique<VltMgr>();
  const KwString name = layer->GetName();
  project->AddLayer(layer.release());
  if (paramsCopy) project->AddRenderParams(paramsCopy.release());
  project->SetName(name.c_str());
  return project;
}
