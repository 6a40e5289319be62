#include "online/tiles/CJVectorTile.h"

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextUtil.h"
#include "platform/Runtime.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"

namespace {

struct CJVectorTileServices {
  std::shared_ptr<CJVectorTileReader> reader;
};

CJVectorTileServices& Services() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<CJVectorTileServices>();
  static CJVectorTileServices fallback;
  return fallback;
}

constexpr char16_t kRender[] = u"@Render";
constexpr char16_t kRenderName[] = u"CJVEC";

// Vector-tile property -> field name. A property listed twice keeps its first name.
const std::map<KwString, KwString>& FieldNames() {
  static const std::map<KwString, KwString> table = [] {
    static const char16_t* const pairs[][2] = {
        {u"", u""},
        {u"class", u"クラス名"},           {u"rID", u"レコード ID"},
        {u"lfSpanFr", u"整備データ登録日"}, {u"lfSpanTo", u"整備データ削除日"},
        {u"tmpFlg", u"暫定フラグ"},        {u"orgGILvl", u"出典地理情報レベル"},
        {u"ftCode", u"地物種別コード"},    {u"admCode", u"行政コード"},
        {u"devDate", u"整備完了日"},       {u"type", u"種別"},
        {u"name", u"名称"},                {u"rdCtg", u"道路分類"},
        {u"state", u"道路状態"},           {u"lvOrder", u"階層順"},
        {u"comName", u"通称"},             {u"admOfcRd", u"道路管理主体"},
        {u"rnkWidth", u"幅員区分"},        {u"Width", u"実幅員"},
        {u"sectID", u"区間ID"},            {u"tollSect", u"有料区分"},
        {u"medSect", u"分離帯区分"},       {u"motorway", u"自動車専用道路"},
        {u"repLtdLvl", u"表示限界地図情報レベル"}, {u"rtCode", u"路線コード"},
        {u"lvOrder", u"階層順"},           {u"rtCode", u"路線コード"},
        {u"snglDbl", u"単複"},             {u"railState", u"鉄道状態"},
        {u"staCode", u"駅コード"},         {u"annoCtg", u"注記分類"},
        {u"knj", u"漢字"},                 {u"kana", u"読み"},
        {u"arrng", u"字列"},               {u"arrngAgl", u"配置角度"},
        {u"repPt", u"代表点表示"},         {u"gaiji", u"外字フラグ"},
        {u"noChar", u"総文字数"},          {u"preName", u"都道府県名"},
        {u"citName", u"市区町村名"},       {u"tobichiFlg", u"飛び地フラグ"},
        {u"gaijiFlg", u"外字フラグ"},      {u"rj", u"ローマ字"},
        {u"pfName", u"名称"},              {u"Address", u"住所"},
    };
    std::map<KwString, KwString> map;
    for (const auto& pair : pairs) map.emplace(pair[0], pair[1]);
    return map;
  }();
  return table;
}

KwString CellText(VltDb& db, int32_t field, int32_t record, int32_t length, bool display) {
  KwString out;
  if (field >= 0) {
    if (display)
      db.GetValueTextEx(field, record, out, length, false);
    else
      db.GetValueText(field, record, out, length, false);
  }
  return out;
}

void RenameAll(VltDb& db) {
  for (int32_t i = 0; i < db.GetFieldCount(); ++i)
    if (VltDbField* f = db.GetField(i)) CJRenameVectorField(*f);
}

void QdispAll(VltDb& db) {
  for (int32_t i = 0; i < db.GetFieldCount(); ++i)
    if (VltDbField* f = db.GetField(i)) f->Qdisp = 1;
}

// A new integer "@Render" render key after the fields present; its index.
int32_t AppendRender(VltDb& db) {
  const int32_t index = db.GetFieldCount();
  if (!db.AddFieldNamed(kVltTypeInteger, kRender, 0, 16)) return -1;
  db.GetField(index)->RenderKey = 1;
  return index;
}

// The codes of every record, from the last record down to the first.
template <class Code>
void SetCodes(VltDb& db, int32_t field, Code code) {
  if (field < 0) return;
  for (int32_t r = db.GetRecordCount(); r >= 1; --r) db.SetInt(field, r, code(r));
}

void SetDispKeys(VltDb& db, const char16_t* name) {
  if (VltDbField* f = db.GetField(db.FindField(name))) f->DispKeyF = f->DispKeyB = 1;
}

void SetShape(VltLayer& layer, int32_t kind, int32_t set, size_t index, uint8_t value) {
  if (LayerDisp* d = layer.GetLayerDisp(kind, set)) d->LDShape[index] = value;
}

void SetSizeFix(VltLayer& layer, int32_t kind) {
  for (int32_t set = 0; set < 2; ++set)
    if (LayerDisp* d = layer.GetLayerDisp(kind, set)) d->SizeFix = 0;
}

std::unique_ptr<VltDbField> NewField(int32_t type, const char16_t* name, int32_t size) {
  auto f = VltDbField::VltDbFieldOfType(type);
  f->Name = name;
  f->FieldSize = size;
  return f;
}

void AddAnnotationFields(VltDb& db) {
  auto linked = [](std::unique_ptr<VltDbField> f, const char16_t* map) {
    f->DbLink.Status = 1;
    f->DbLink.Mode = 1;
    f->DbLink.RefField = u"@注記分類コード";
    f->DbLink.DbName = u"注記DIC";
    f->DbLink.KeyField = u"コード";
    f->DbLink.MapField = map;
    return f;
  };
  std::unique_ptr<VltDbField> fields[] = {
      NewField(kVltTypeTextAlign, u"@配置", 74),
      linked(NewField(kVltTypeFontFace, u"@書体", 78), u"フォント"),
      linked(NewField(kVltTypeColor, u"@字色", 65), u"文字色"),
      NewField(kVltTypeRotation, u"@回転角度", 52),
      NewField(kVltTypeInteger, u"@注記分類コード", 83),
  };
  for (size_t i = 0; i < 4; ++i) fields[i]->DispKeyF = fields[i]->DispKeyB = 1;
  for (auto& f : fields) db.AddField(std::move(f));
}

void SetCalc(VltDbField* field, int32_t kind, const char16_t* expression) {
  if (!field) return;
  field->CalcKind = kind;
  field->SetCalcExpr(expression);
}

// The file name of a native or stored path, without its folder.
KwString FileNameOf(const KwString& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == KwString::npos ? path : path.substr(slash + 1);
}

KwString WithoutExtension(const KwString& name) {
  const size_t dot = name.find_last_of(u'.');
  return dot == KwString::npos ? name : name.substr(0, dot);
}

bool EndsWithNoCase(const KwString& text, KwStringView tail) {
  return text.size() >= tail.size() && KwAsciiEqualNoCase(KwStringView(text).substr(text.size() - tail.size()), tail);
}

bool Has(const KwString& text, const char16_t* part) { return text.find(part) != KwString::npos; }

void PrepareRoads(VltLayer& layer, VltDb& db) {
  const int32_t category = db.FindField(u"rdCtg"), type = db.FindField(u"type");
  SetCodes(db, AppendRender(db), [&](int32_t r) {
    const KwString c = CellText(db, category, r, 255, false);
    if (c == u"国道") return 10;
    if (c == u"都道府県道") return 11;
    if (c == u"高速自動車国道等") return 12;
    return CellText(db, type, r, 255, false) == u"通常部" ? 13 : 14;
  });
  RenameAll(db);
  layer.SetRenderName(kVltKindArc, kRenderName);
}

void PrepareRailways(VltLayer& layer, VltDb& db) {
  const int32_t kind = db.FindField(u"snglDbl");
  SetCodes(db, AppendRender(db), [&](int32_t r) { return CellText(db, kind, r, 255, false) == u"駅部分" ? 31 : 32; });
  RenameAll(db);
  layer.SetRenderName(kVltKindArc, kRenderName);
}

void PrepareRivers(VltLayer& layer, VltDb& db) {
  const int32_t type = db.FindField(u"type");
  SetCodes(db, AppendRender(db), [&](int32_t r) { return Has(CellText(db, type, r, 255, false), u"河川中心線") ? 22 : 21; });
  RenameAll(db);
  layer.SetRenderName(kVltKindArc, kRenderName);
}

void PrepareControlPoints(VltLayer& layer, VltDb& db) {
  static const std::pair<const char16_t*, int32_t> kinds[] = {
      {u"電子基準点", 476}, {u"一等三角点", 201}, {u"二等三角点", 202}, {u"三等三角点", 203},
      {u"四等三角点", 204}, {u"経緯度原点", 205}, {u"一等水準点", 206}, {u"二等水準点", 207},
  };
  const int32_t kind = db.FindField(u"基準点種別");
  QdispAll(db);
  SetCodes(db, AppendRender(db), [&](int32_t r) {
    const KwString text = CellText(db, kind, r, 255, false);
    for (const auto& [name, code] : kinds)
      if (Has(text, name)) return code;
    return 205;
  });
  SetShape(layer, kVltKindPnt, 1, 0, 0);
  layer.SetRenderName(kVltKindPnt, kRenderName);
}

void PreparePhotos(VltLayer& layer, VltDb& db) {
  QdispAll(db);
  const int32_t render = AppendRender(db);
  KwString viewer;
  KwGetProfileString(viewer, u"CJBK", u"PhotoViewer", u"https://mapps.gsi.go.jp/map-lib-api/apiContentsView.do");
  auto photo = NewField(kVltTypeString, u"写真", 64);
  photo->Flags |= VltDbField::kRelation;
  photo->Qdisp = photo->DispKeyB = 1;
  photo->CalcKind = 3;
  photo->SetCalcExpr((u"\"" + viewer + u"?specificationId=\" & {ID}").c_str());
  db.AddField(std::move(photo));
  SetCodes(db, render, [](int32_t) { return 0; });
  SetShape(layer, kVltKindPnt, 1, 0, 0);
  layer.SetRenderName(kVltKindPnt, kRenderName);
}

void PrepareAnnotations(VltLayer& layer, VltDb& db) {
  RenameAll(db);
  AddAnnotationFields(db);
  SetCalc(db.GetField(db.FindField(u"@注記分類コード")), 3, u"{地物種別コード} * 10 + cond(eq({字列}, 2), 2, 1)");
  const int32_t angle = db.FindField(u"配置角度"), rotation = db.FindField(u"@回転角度"),
                align = db.FindField(u"@配置"), line = db.FindField(u"字列");
  for (int32_t r = db.GetRecordCount(); r >= 1; --r) {
    double degrees = angle >= 0 ? db.GetDouble(angle, r) : 0;
    if (line >= 0 && db.GetInt(line, r) == 2) degrees -= 90;
    if (rotation >= 0) db.SetDouble(rotation, r, degrees);
    if (align >= 0) db.SetInt(align, r, 4);
  }
  SetDispKeys(db, u"漢字");
  SetShape(layer, kVltKindPnt, 1, 0, 0);
  SetSizeFix(layer, kVltKindPnt);
  layer.SetRenderName(kVltKindPnt, kRenderName);
}

void PreparePlaceNames(VltLayer& layer, VltDb& db) {
  RenameAll(db);
  SetShape(layer, kVltKindPnt, 1, 0, 0);
  SetShape(layer, kVltKindPnt, 0, 3, 1);
  SetShape(layer, kVltKindPnt, 1, 3, 1);
  SetSizeFix(layer, kVltKindPnt);
  SetDispKeys(db, u"名称");
}

void PrepareLandforms(VltLayer& layer, VltDb& db) {
  const int32_t code = db.FindField(u"code");
  if (code >= 0) {
    std::unique_ptr<VltDbField> copy = db.GetField(code)->Clone();
    copy->RenderKey = 1;
    copy->Type = kVltTypeInteger;
    db.ReplaceField(code, *copy, nullptr);
    auto kind = NewField(kVltTypeString, u"種別", 64);
    kind->CalcKind = 1;
    kind->SetCalcExpr(u"RenderCaption({code})");
    kind->Qdisp = 1;
    db.AddField(std::move(kind));
  }
  SetShape(layer, kVltKindArc, 1, 0, 0);
  layer.SetRenderName(kVltKindPol, kRenderName);
}

void PrepareSheetFrames(VltLayer& layer, VltDb& points, VltDb& arcs) {
  for (int32_t i = 0; i < points.GetFieldCount(); ++i) arcs.AddFieldCopy(points.GetField(i));
  const int32_t frame = points.FindField(u"図郭座標");
  const int32_t count = layer.GetItemCount(kVltKindPnt, true);
  for (int32_t i = 1; i <= count; ++i) {
    if (!layer.GetPnt(i) || frame < 0) continue;
    std::vector<KwString> parts;
    KwSplitToVector(CellText(points, frame, i, 1023, true).c_str(), u" \t\u3000", parts);
    if (parts.size() < 4) continue;
    const double a = KwWtof(parts[0]), b = KwWtof(parts[1]), c = KwWtof(parts[2]), d = KwWtof(parts[3]);
    const _FPOINT ring[5] = {{a, b, 0}, {a, d, 0}, {c, d, 0}, {c, b, 0}, {a, b, 0}};
    const int32_t arc = layer.AddArc(ring, 5, -999);
    if (arc > 0) arcs.CopyRecordFrom(arc, i, points);
  }
  layer.BuildPolygonsDefault(false, nullptr);
  if (VltDb* polygons = layer.GetDb(kVltKindPol))
    for (int32_t i = 0; i < std::min(2, polygons->GetFieldCount()); ++i) polygons->GetField(i)->Qdisp = 1;
}

void PrepareEvacuationSites(VltLayer& layer, VltDb& db, bool monuments) {
  const int32_t render = db.EnsureField(kRender, kVltTypeInteger, 0, 16);
  if (VltDbField* f = db.GetField(render)) f->RenderKey = 1;
  if (monuments) {
    const int32_t image = db.FindField(u"Image");
    if (image > 0) db.GetField(image)->Flags |= VltDbField::kRelation;
  }
  layer.SetRenderName(kVltKindPnt, kRenderName);
}

// The data set's own preparation, chosen by the first of the names the tile's file name
// contains. The file name alone decides: a folder of the cache root may hold any word.
void Prepare(VltLayer& layer, const KwString& fileName) {
  VltDb* arcs = layer.GetDb(kVltKindArc);
  VltDb* polygons = layer.GetDb(kVltKindPol);
  VltDb* points = layer.GetDb(kVltKindPnt);
  if (!arcs || !polygons || !points) return;
  const KwString& p = fileName;
  if (Has(p, u"rdcl"))
    PrepareRoads(layer, *arcs);
  else if (Has(p, u"railcl"))
    PrepareRailways(layer, *arcs);
  else if (Has(p, u"rvrcl"))
    PrepareRivers(layer, *arcs);
  else if (Has(p, u"gcp"))
    PrepareControlPoints(layer, *points);
  else if (Has(p, u"pphoto"))
    PreparePhotos(layer, *points);
  else if (Has(p, u"anno"))
    PrepareAnnotations(layer, *points);
  else if (Has(p, u"nrpt") || Has(p, u"nnfpt") || Has(p, u"pfpt"))
    PreparePlaceNames(layer, *points);
  else if (Has(p, u"jhj"))
    return;
  else if (Has(p, u"landformclassification1") || Has(p, u"landformclassification2"))
    PrepareLandforms(layer, *polygons);
  else if (Has(p, u"zk25000"))
    PrepareSheetFrames(layer, *points, *arcs);
  else if (Has(p, u"skhb0"))
    PrepareEvacuationSites(layer, *points, false);
  else if (Has(p, u"disaster_lore"))
    PrepareEvacuationSites(layer, *points, true);
  else
    for (int32_t kind : {kVltKindArc, kVltKindPol, kVltKindPnt}) layer.SetRenderName(kind, kRenderName);
}

}  // namespace

void CJSetVectorTileReader(std::shared_ptr<CJVectorTileReader> reader) { Services().reader = std::move(reader); }

std::shared_ptr<CJVectorTileReader> CJGetVectorTileReader() { return Services().reader; }

bool CJRenameVectorField(VltDbField& field) {
  const auto& table = FieldNames();
  const auto it = table.find(field.Name);
  if (it == table.end()) return false;
  field.Name = it->second;
  return true;
}

std::unique_ptr<VltLayer> CJLoadVectorTile(const KwString& path, const KwString* name, int32_t a, int32_t b,
                                           KwProgress* progress) {
  int32_t error = b;
  if (std::unique_ptr<VltLayer> layer =
          VltWaLine::LoadLayerFile(path, name ? *name : KwString(), a, &error, progress))
    return layer;
  if (path.empty() || path[0] == u'@') return nullptr;
  if (!EndsWithNoCase(path, u".geojson") && !EndsWithNoCase(path, u".topojson")) return nullptr;
  std::shared_ptr<CJVectorTileReader> reader = CJGetVectorTileReader();
  if (!reader) {
    KwSetLastError(kKwErrNotAvailable, KwStringView(kCJNoGeoJsonReader));
    return nullptr;
  }
  std::unique_ptr<VltLayer> layer;
  // A tile the importer could read only in part is dropped whole: a half-read layer would
  // be drawn and merged as if it were the tile.
  if (!reader->ReadFile(path, layer) || !layer) {
    if (layer) KwSetLastError(kKwErrBadFormat, u"The vector tile could not be read whole: " + path);
    return nullptr;
  }
  const KwString fileName = FileNameOf(path);
  Prepare(*layer, fileName);
  layer->SetName(WithoutExtension(fileName).c_str());
  layer->SetPathName(path);
  return layer;
}

std::unique_ptr<VltLayer> CJLoadVectorTileForSlot(const KwString& path, const KwString& password, int32_t flags,
                                                  int32_t* error, KwProgress* progress) {
  return CJLoadVectorTile(path, &password, flags, error ? *error : 0, progress);
}
