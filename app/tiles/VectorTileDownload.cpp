#include "app/tiles/VectorTileDownload.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "foundation/KwDirectory.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltFolder.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/CJTileNames.h"
#include "online/tiles/CJVectorTile.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"

namespace {

constexpr VectorTileDataset kDatasets[] = {
    {u"experimental_rdcl/", u"rdcl", u"道路中心線", 16},
    {u"experimental_railcl/", u"railcl", u"鉄道中心線", 16},
    {u"experimental_rvrcl/", u"rvrcl", u"河川中心線", 16},
    {u"cp/", u"gcp", u"基準点", 12},
    {u"experimental_anno/", u"anno", u"注記", 15},
    {u"pp/", u"pphoto", u"単写真情報", 14},
    {u"zk25000/", u"zk25000", u"２万５千分1地形図郭", 8},
    {u"experimental_fgd/", u"fgd", u"基盤地図情報（基本項目）", 18},
    {u"experimental_dem5a/", u"dem5a",
     u"基盤地図情報（数値標高モデル）5mメッシュ（航空レーザ測量）（DEM5A、高さ精度0.3m）", 18},
    {u"experimental_dem10b/", u"dem10b", u"基盤地図情報（数値標高モデル）10mメッシュ（地形図の等高線）", 18},
    {u"skhb01/", u"skhb01", u"指定緊急避難場所（洪水）", 10},
    {u"skhb02/", u"skhb02", u"指定緊急避難場所（崖崩れ、土石流及び地滑り）", 10},
    {u"skhb03/", u"skhb03", u"指定緊急避難場所（高潮）", 10},
    {u"skhb04/", u"skhb04", u"指定緊急避難場所（地震）", 10},
    {u"skhb05/", u"skhb05", u"指定緊急避難場所（津波）", 10},
    {u"skhb06/", u"skhb06", u"指定緊急避難場所（大規模な火事）", 10},
    {u"skhb07/", u"skhb07", u"指定緊急避難場所（内水氾濫）", 10},
    {u"skhb08/", u"skhb08", u"指定緊急避難場所（火山現象）", 10},
    {nullptr, nullptr, nullptr, 0},
    {u"experimental_nrpt/", u"nrpt", u"居住地名", 15},
    {u"experimental_nnfpt/", u"nnfpt", u"自然地名", 15},
    {u"experimental_pfpt/", u"pfpt", u"公共施設", 15},
    {u"experimental_jhj/", u"jhj", u"住居表示住所", 18},
    {u"experimental_landformclassification1/", u"landformclassification1", u"自然地形", 16},
    {u"experimental_landformclassification2/", u"landformclassification2", u"人工地形", 16},
};

constexpr char16_t kRender[] = u"@Render";
constexpr char16_t kStyles[] = u"CJVEC";
constexpr char16_t kFolder[] = u"ベクトルタイル";
constexpr double kEdge = 1e-11;

bool Has(KwStringView text, const char16_t* part) { return text.find(part) != KwStringView::npos; }

// A tile's private temporary file, deleted on every way out.
class TempTile {
 public:
  explicit TempTile(const char16_t* id) { m_file = KwCreateNamedTempFile(id, u".geojson", m_name, 0); }
  ~TempTile() {
    Close();
    if (!m_name.empty()) KwDeleteFile(m_name, kKwDeleteOutright);
  }
  TempTile(const TempTile&) = delete;
  TempTile& operator=(const TempTile&) = delete;
  // A memory file stands in when no file could be made: the tile is then skipped.
  bool Ok() const { return m_file && !m_name.empty(); }
  CFile* File() { return m_file.get(); }
  void Close() {
    if (m_file) m_file->Close();
    m_file.reset();
  }
  const KwString& Name() const { return m_name; }

 private:
  KwString m_name;
  std::unique_ptr<CFile> m_file;
};

// The integer "@Render" render key of a table (added after its fields when missing).
int32_t EnsureRender(VltDb& db) {
  const int32_t index = db.EnsureField(kRender, kVltTypeInteger, 0, 16);
  if (VltDbField* f = db.GetField(index)) f->RenderKey = 1;
  return index;
}

void SetAll(VltDb& db, int32_t field, int32_t value) {
  if (field < 0) return;
  for (int32_t r = 1; r <= db.GetRecordCount(); ++r) db.SetInt(field, r, value);
}

bool AnyRenderKey(const VltDb& db) {
  for (int32_t i = 0; i < db.GetFieldCount(); ++i)
    if (db.GetField(i)->RenderKey) return true;
  return false;
}

// Fields in ascending order of their names, then "name" first and "@Render" last.
void OrderEvacuationFields(VltDb& db) {
  for (int32_t i = 1; i < db.GetFieldCount(); ++i) {
    int32_t j = i;
    while (j > 0 && db.GetField(j - 1)->Name > db.GetField(i)->Name) --j;
    if (j != i) db.MoveField(j, i, 0);
  }
  const int32_t name = db.FindField(u"name");
  if (name > 0) db.MoveField(0, name, 0);
  const int32_t render = db.FindField(kRender);
  if (render >= 0 && render != db.GetFieldCount() - 1) db.MoveField(db.GetFieldCount(), render, 0);
}

KwString ClassText(VltDb& db, int32_t field, int32_t record) {
  KwString out;
  if (field >= 0) db.GetValueTextEx(field, record, out, 256, false);
  return out;
}

// An empty copy of the merged layer named after a class.
std::unique_ptr<VltLayer> ClassLayer(VltLayer& merged, const KwString& name) {
  std::unique_ptr<VltLayer> layer = merged.Dup(0);
  if (layer) layer->SetName(name.c_str());
  return layer;
}

void AddRing(VltLayer& to, const std::vector<_FPOINT>& ring, int32_t record, VltDb& source) {
  if (ring.size() < 4) return;
  int32_t arc = to.AddArc(ring.data(), int32_t(ring.size()), -999);
  if (arc <= 0) return;
  const int32_t pol = to.AddPol(&arc, 1, -999, 0);
  if (pol > 0) to.GetDb(kVltKindPol)->CopyRecordFrom(pol, record, source);
}

// The fundamental geospatial data split into one layer per feature class, in the order
// the project shows them; features of other classes are dropped.
std::vector<std::unique_ptr<VltLayer>> SplitByClass(VltLayer& merged) {
  static const std::map<KwString, int32_t> lineCodes = {
      {u"BldL", 101}, {u"Cntr", 102}, {u"CommBdry", 103}, {u"AdmBdry", 104}, {u"SBBdry", 105}, {u"RailCL", 106},
      {u"RdCompat", 107}, {u"RdEdg", 108}, {u"WL", 109}, {u"Cstline", 110}, {u"WStrL", 111}};
  static const std::map<KwString, int32_t> pointCodes = {
      {u"CommPt", 121}, {u"ElevPt", 122}, {u"GCP", 123}, {u"AdmPt", 124}, {u"SBAPt", 125}};
  static const char16_t* const polygonClasses[] = {u"AdmArea", u"BldA", u"WA"};
  std::map<KwString, std::unique_ptr<VltLayer>> lines, polygons, points;

  VltDb* arcDb = merged.GetDb(kVltKindArc);
  const int32_t arcClass = arcDb ? arcDb->FindField(u"class") : -1;
  for (int32_t k = 1; arcDb && k <= merged.GetItemCount(kVltKindArc, true); ++k) {
    const VltArc* arc = merged.GetArc(k);
    if (!arc || arc->PointCount < 2) continue;
    const KwString cls = ClassText(*arcDb, arcClass, k);
    const auto code = lineCodes.find(cls);
    if (code == lineCodes.end()) continue;
    std::unique_ptr<VltLayer>& layer = lines[cls];
    if (!layer && (layer = ClassLayer(merged, cls))) {
      layer->SetRenderName(kVltKindArc, kStyles);
      EnsureRender(*layer->GetDb(kVltKindArc));
    }
    if (!layer) continue;
    const int32_t added = layer->AddArc(arc->Points, arc->PointCount, -999);
    if (added <= 0) continue;
    VltDb& db = *layer->GetDb(kVltKindArc);
    db.CopyRecordFrom(added, k, *arcDb);
    db.SetInt(db.FindField(kRender), added, code->second);
  }

  VltDb* polDb = merged.GetDb(kVltKindPol);
  const int32_t polClass = polDb ? polDb->FindField(u"class") : -1;
  for (int32_t m = 1; polDb && m <= merged.GetItemCount(kVltKindPol, true); ++m) {
    if (!merged.IsItemAlive(kVltKindPol, m, 0)) continue;
    const KwString cls = ClassText(*polDb, polClass, m);
    if (std::none_of(std::begin(polygonClasses), std::end(polygonClasses), [&](const char16_t* c) { return cls == c; }))
      continue;
    std::unique_ptr<VltLayer>& layer = polygons[cls];
    if (!layer) layer = ClassLayer(merged, cls);
    if (!layer) continue;
    std::vector<_FPOINT> outline;
    if (merged.GetPolRing(m, outline, false)) AddRing(*layer, outline, m, *polDb);
    std::vector<std::vector<_FPOINT>> holes;
    merged.GetPolRegion(m, holes, false);
    for (const auto& ring : holes) AddRing(*layer, ring, m, *polDb);
  }

  VltDb* pntDb = merged.GetDb(kVltKindPnt);
  const int32_t pntClass = pntDb ? pntDb->FindField(u"class") : -1;
  for (int32_t p = 1; pntDb && p <= merged.GetItemCount(kVltKindPnt, true); ++p) {
    const VltPnt* pnt = merged.GetPnt(p);
    if (!pnt) continue;
    const KwString cls = ClassText(*pntDb, pntClass, p);
    const auto code = pointCodes.find(cls);
    if (code == pointCodes.end()) continue;
    std::unique_ptr<VltLayer>& layer = points[cls];
    if (!layer && (layer = ClassLayer(merged, cls))) {
      layer->SetRenderName(kVltKindPnt, kStyles);
      EnsureRender(*layer->GetDb(kVltKindPnt));
    }
    if (!layer) continue;
    const _FPOINT at = pnt->Pos;
    const int32_t added = layer->AddPnt(1, &at, -999);
    if (added <= 0) continue;
    VltDb& db = *layer->GetDb(kVltKindPnt);
    db.CopyRecordFrom(added, p, *pntDb);
    db.SetInt(db.FindField(kRender), added, code->second);
  }

  // Building lines close into building polygons when no administrative area cuts them.
  if (!polygons.count(u"AdmArea")) {
    if (auto it = lines.find(u"BldL"); it != lines.end()) {
      VltLayer& buildings = *it->second;
      double tolerance = 0;
      buildings.PaperLengthToNative(0.01, &tolerance, true);
      buildings.SimplifyLines(0, tolerance, nullptr);
      buildings.JoinArcsAtNodes(0, 0, nullptr, 2, 0, nullptr, nullptr, nullptr);
      buildings.BuildPolygonsDefault(false, nullptr);
    }
  }
  std::vector<std::unique_ptr<VltLayer>> out;
  for (auto* group : {&lines, &polygons, &points})
    for (auto& [cls, layer] : *group) out.push_back(std::move(layer));
  return out;
}

template <class T>
VltFolder<T>* ChildFolder(VltFolder<T>* root, const KwString& title) {
  if (!root) return nullptr;
  for (int32_t i = 0; i < root->GetChildCount(); ++i)
    if (VltFolder<T>* child = root->GetChild(i); child && child->GetTitle() == title) return child;
  auto* folder = new VltFolder<T>();
  folder->SetTitle(title.c_str());
  if (!root->AddFolder(folder)) return root;
  return folder;
}

}  // namespace

const VectorTileDataset* FindVectorTileDataset(int32_t index) {
  if (index < 0 || index >= int32_t(std::size(kDatasets)) || !kDatasets[index].id) return nullptr;
  return &kDatasets[index];
}

VectorTileRange VectorTileRangeOf(const _FPOINT corners[4], int32_t zoom) {
  double minLon = corners[0].x, maxLon = corners[0].x, minLat = corners[0].y, maxLat = corners[0].y;
  for (int i = 1; i < 4; ++i) {
    minLon = std::min(minLon, corners[i].x), maxLon = std::max(maxLon, corners[i].x);
    minLat = std::min(minLat, corners[i].y), maxLat = std::max(maxLat, corners[i].y);
  }
  double ax = 0, ay = 0, bx = 0, by = 0;
  VectorTileRange r;
  if (!LonLatToTile(minLon, minLat, zoom, &ax, &ay) || !LonLatToTile(maxLon, maxLat, zoom, &bx, &by)) return r;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  r.x0 = int32_t(std::floor(ax + kEdge)), r.x1 = int32_t(std::floor(bx + kEdge)) + 1;
  r.y0 = int32_t(std::floor(ay + kEdge)), r.y1 = int32_t(std::floor(by + kEdge)) + 1;
  return r;
}

void AddVectorTileImport(VltMgr& project, VectorTileImport& import) {
  VltFolder<VltLayer>* layers = ChildFolder(project.GetLayerRoot(), import.name);
  VltFolder<VltDb>* dbs = ChildFolder(project.GetDbFolder(), import.name);
  VltFolder<RenderParams>* params = ChildFolder(project.GetRenderParamsFolder(), import.name);
  for (auto& layer : import.layers) {
    if (!layer || !layers) continue;
    layer->SetOwner(&project);
    if (layers->AddItem(layer.get())) layer.release();
  }
  for (auto& db : import.dbs) {
    if (!db || !dbs) continue;
    db->SetOwner(&project);
    if (dbs->AddItem(db.get())) db.release();
  }
  for (auto& p : import.params) {
    if (!p || !params) continue;
    p->SetOwner(&project);
    if (params->AddItem(p.get())) p.release();
  }
  import.layers.clear(), import.dbs.clear(), import.params.clear();
  project.SetModified(1);
  project.UpdateLayerOrder();
}

int32_t OnGetVectorTiles(VectorTileDocPort& port, int32_t index) {
  const VectorTileDataset* set = FindVectorTileDataset(index);
  if (!set) return kVectorTileNoDataset;
  const KwString base = CJBKGetUrlBase(kCJUrlBaseXyz, nullptr) + set->path;
  VltMgr* project = port.Project();
  _FPOINT corners[4];
  if (!project || !port.ViewCornersLonLat(corners)) return kVectorTileNoDataset;
  const int32_t z = set->zoom;
  const VectorTileRange range = VectorTileRangeOf(corners, z);
  const int64_t count = range.Count();
  const int32_t limit = KwGetProfileInt(u"GSIVECTILE", u"MAXTILE", z == 18 ? 8192 : 2048);
  if (count > limit) {
    port.Message(KwFormat(u"現在の表示領域に該当する 国土地理院の提供するベクトルタイルデータ\r\n（%s） は 各　%d  "
                          u"タイルになります\r\n一度に %d　タイル以上の取り込みは抑制しています\r\n表示範囲を狭くして（拡大"
                          u"して）から再度実行して下さい",
                          set->title, int32_t(std::min<int64_t>(count, INT32_MAX)), limit));
    return kVectorTileDone;
  }
  if (!port.AskYesNo(KwFormat(u"現在の表示領域に該当する 国土地理院の提供するベクトルタイルデータ\r\n（%s） を取得しま"
                              u"す\r\n 各　%d  タイルをダウンロードします\r\n　よろしいですか？",
                              set->title, int32_t(count))))
    return kVectorTileDeclined;

  KwProgress* progress = port.Progress();
  if (progress) progress->Begin(17, 1, -1, -1, -1);
  auto* tiles = dynamic_cast<VltCJBK*>(project->GetCJBK());
  std::unique_ptr<VltLayer> merged;
  int64_t done = 0;
  bool cancelled = false;
  for (int32_t y = range.y0; y < range.y1 && !cancelled; ++y) {
    for (int32_t x = range.x0; x < range.x1; ++x) {
      if (progress) {
        progress->SetPos(done, count);
        if (progress->IsCancelled()) {
          cancelled = true;
          break;
        }
      }
      ++done;
      const KwString url = KwFormat(u"%s%d/%d/%d.geojson", base, z, x, y);
      if (tiles && tiles->IsMissingVectorTile(url)) continue;
      TempTile tile(set->id);
      if (!tile.Ok()) continue;
      const int status = CJHttpGet(url, tile.File());
      tile.Close();
      if (status == 200) {
        std::unique_ptr<VltLayer> layer = CJLoadVectorTile(tile.Name());
        if (!layer) continue;
        if (!merged) {
          layer->SetName(set->title);
          merged = std::move(layer);
        } else {
          merged->Merge(layer.get(), 0xFFF, nullptr);
        }
      } else if (status == 404 && tiles) {
        tiles->AddMissingVectorTile(url);
      }
    }
    if (progress && progress->IsCancelled()) cancelled = true;
  }
  if (progress) progress->End();

  VectorTileImport import;
  import.name = kFolder;
  const KwStringView id = set->id;
  if (merged) {
    merged->SetPathName(u"");
    merged->BuildNodes(1, nullptr);
    VltDb* arcs = merged->GetDb(kVltKindArc);
    VltDb* points = merged->GetDb(kVltKindPnt);
    if (id == u"zk25000" && arcs) {
      for (int32_t i = arcs->GetFieldCount() - 1; i >= 0; --i) arcs->DeleteField(i, 0);
      merged->DeleteMarked(VltLayer::kVltDeletePnts);
    }
    if (id == u"anno" && points) SetAll(*points, EnsureRender(*points), -1);
    if (id == u"fgd") {
      import.layers = SplitByClass(*merged);
      merged.reset();
    } else if (Has(id, u"skhb0")) {
      if (points) {
        SetAll(*points, EnsureRender(*points), 514);
        OrderEvacuationFields(*points);
      }
    } else if (!Has(id, u"anno") && points && !AnyRenderKey(*points)) {
      SetAll(*points, EnsureRender(*points), 0);
    }
    if (merged) import.layers.push_back(std::move(merged));
  }
  if (import.layers.empty()) {
    port.Popup(u"有効なデータありませんでした");
    return kVectorTileNothing;
  }

  VltMgr* app = port.AppProject();
  if (const RenderParams* styles = app ? app->FindRenderParamsByName(kStyles) : nullptr) {
    for (auto& layer : import.layers) {
      const KwString name = layer->GetName();
      for (int32_t kind : {kVltKindArc, kVltKindPol, kVltKindPnt}) layer->SetRenderName(kind, name.c_str());
      std::unique_ptr<RenderParams> copy(RenderParams::Dup(styles));
      if (!copy) continue;
      copy->SetName(name.c_str());
      import.params.push_back(std::move(copy));
    }
  }
  if (VltDb* dictionary = app ? app->FindDbByName(u"注記DIC") : nullptr) {
    if (std::unique_ptr<VltDb> copy = VltDb::Dup(dictionary, 1)) {
      copy->SetName(u"注記DIC");
      import.dbs.push_back(std::move(copy));
    }
  }
  AddVectorTileImport(*project, import);
  port.Redraw();
  return kVectorTileDone;
}
