// The context menus of the layer tree, built as data from the node and the project's state.
#include <algorithm>

#include "app/layers/LayerTreeModel.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "render/view/VltScreenOverlay.h"

namespace {

constexpr const char16_t kElevationTitle[] = u"標高メッシュデータ";

// Builds a menu item by item.
class MenuOut {
 public:
  std::vector<LtMenuItem> items;
  void Add(const char16_t* text, int32_t id, bool checked = false, bool greyed = false) {
    LtMenuItem item;
    item.text = text;
    item.id = id;
    item.checked = checked;
    item.greyed = greyed;
    items.push_back(std::move(item));
  }
  void Separator() {
    LtMenuItem item;
    item.separator = true;
    items.push_back(std::move(item));
  }
  void Popup(const char16_t* text, std::vector<LtMenuItem> submenu) {
    LtMenuItem item;
    item.text = text;
    item.submenu = std::move(submenu);
    items.push_back(std::move(item));
  }
};

bool NameHidden(const KwString& name) { return !name.empty() && name[0] == u'@'; }

template <class Pred>
bool AnyLayerOf(const VltFolder<VltLayer>* folder, Pred pred) {
  if (!folder) return false;
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    if (pred(folder->GetItemAt(j))) return true;
  return false;
}

int32_t StatusMask(const VltFolder<VltLayer>* folder) {
  int32_t mask = 0;
  for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
    if (VltLayer* layer = folder->GetItemAt(j)) mask |= layer->GetStatus() ? 1 : 2;
  return mask;
}

void AddMenuOfShapes(MenuOut& out, bool canPaste) {
  out.Add(u"マーカー(アイコン)追加", 10061);
  out.Add(u"ライン追加", 10062);
  out.Add(u"長方形追加", 10068);
  out.Add(u"ポリゴン追加", 10063);
  out.Add(u"サークル追加", 10064);
  out.Add(u"半径を指定してサークル追加", 10065);
  out.Add(u"テキスト追加", 10071);
  out.Separator();
  out.Add(u"クリップボードから貼り付け", 10066, false, !canPaste);
}

}  // namespace

// ---- predicates -----------------------------------------------------------------------------

bool IsNetworkLinkLayer(const VltLayer* layer) { return layer && !layer->GetKey(u"NetworkLink", u"").empty(); }
bool IsPictureLayer(const VltLayer* layer) { return layer && layer->GetKeyInt(u"VltPicuture", 0) > 0; }
bool IsScreenOverlayLayer(const VltLayer* layer) { return layer && layer->GetKeyInt(u"ScreenOverlay", 0) > 0; }
bool IsHMeshLayer(const VltLayer* layer) { return layer && !layer->GetKey(u"HMeshMgr", u"").empty(); }
bool IsDmImportLayer(const VltLayer* layer) { return layer && layer->GetKey(u"ImportType", u"") == u"DM"; }
bool IsZoomableLayer(const VltLayer* layer) {
  if (!layer || IsScreenOverlayLayer(layer) || IsNetworkLinkLayer(layer) || NameHidden(layer->GetName())) return false;
  return layer->HasArcs() || layer->HasNodes() || layer->HasPnts();
}
bool GroupHasNetworkLinkLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsNetworkLinkLayer); }
bool GroupHasPictureLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsPictureLayer); }
bool GroupHasScreenOverlayLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsScreenOverlayLayer); }
bool GroupHasHMeshLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsHMeshLayer); }
bool GroupHasDmImportLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsDmImportLayer); }
bool GroupHasZoomableLayer(const VltFolder<VltLayer>* folder) { return AnyLayerOf(folder, IsZoomableLayer); }

// ---- transparency -----------------------------------------------------------------------------

std::vector<LtMenuItem> BuildTransparencyMenu(int32_t alpha) {
  int32_t t = -1;
  if (alpha >= 0) {
    const int32_t p = alpha * 100 / 255;
    t = std::max(0, 10 - (p + 2) / 10);
  }
  MenuOut out;
  for (int32_t i = 0; i <= 8; i += 2) {
    const KwString text = i == 0 ? KwString(u"透過 なし") : KwFormat(u"透過 %2d %%", i * 10);
    out.Add(text.c_str(), 10100 + i, i == t);
  }
  return out.items;
}

int32_t GetLayerAlpha(VltMgr& project, VltLayer* layer, LtServices& services) {
  if (!layer) return -1;
  if (IsNetworkLinkLayer(layer)) {
    const KwString link = layer->GetKey(u"NetworkLink", u"");
    if (auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK()))
      for (auto it = tiles->networkLinks.rbegin(); it != tiles->networkLinks.rend(); ++it)
        if (it->title == link) return it->opacity;
  }
  if (IsScreenOverlayLayer(layer)) {
    std::vector<VltBlockData*> items;
    project.GetPanelItems(items);
    for (VltBlockData* item : items)
      if (auto* overlay = dynamic_cast<VltScreenOverlay*>(item); overlay && overlay->GetName() == layer->GetName())
        return overlay->Alpha;
  }
  if (IsPictureLayer(layer)) {
    if (auto* folder = VltFolder<VltPictureItem>::FindByPath(project.GetPictureFolder(), layer->GetName().c_str())) {
      std::vector<VltPictureItem*> pictures;
      folder->CollectItems(pictures);
      int32_t alpha = -1;
      for (VltPictureItem* picture : pictures)
        if (picture && services.pictures->GetEnabledAlpha(*picture, alpha)) return alpha;
    }
  }
  if (IsHMeshLayer(layer) && services.meshes->HasManager(project)) return services.meshes->GetImageAlpha(project);
  if (layer->GetImage(1) && layer->GetLayerBkImage().AlphaFlag) return layer->GetLayerBkImage().Alpha;
  const auto* holder = project.GetLayerRoot()->FindFolderOfItem(layer->GetId());
  VltFolder<RenderParams>* params =
      holder ? project.GetRenderParamsFolder()->FindFolderByTitle(holder->GetTitle().c_str(), 0) : nullptr;
  if (!params) return -1;
  for (int32_t kind : {1, 3, 4}) {
    const KwString* name = layer->GetRenderName(kind);
    RenderParams* render = name ? project.FindRenderParams(name->c_str()) : nullptr;
    if (!render) continue;
    if (render->GetArcPenCount() > 0) return render->GetArcPen(0, 0, nullptr)->Alpha;
    if (render->GetPolBrushCount() > 0) return render->GetPolBrush(0, 0, nullptr)->Alpha;
    if (render->GetPntPatCount() > 0) return render->GetPntPat(0, 0, nullptr)->Alpha;
  }
  return -1;
}

int32_t GetGroupAlpha(VltMgr& project, VltFolder<VltLayer>* folder, LtServices& services) {
  if (!folder) return -1;
  for (int32_t j = folder->GetItemCount(kVltFolderWholeTree) - 1; j >= 0; --j) {
    const int32_t alpha = GetLayerAlpha(project, folder->GetItemAt(j), services);
    if (alpha >= 0) return alpha;
  }
  return -1;
}

int32_t GetTileLinkAlpha(VltMgr& project, LtServices& services) {
  int32_t result = -1;
  bool seen = false;
  auto see = [&](int32_t value) {
    if (!seen) {
      seen = true;
      result = value;
      return true;
    }
    if (value != result) {
      result = -1;
      return false;
    }
    return true;
  };
  for (int32_t i = 0, count = services.wmts->Count(project); i < count; ++i) {
    const int32_t level = services.wmts->AlphaLevel(project, i);
    if (level >= 0 && !see(level)) return -1;
  }
  if (auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK()))
    for (const CJKmlLink& link : tiles->tileLinks)
      if (!see(link.opacity)) return -1;
  return result;
}

// ---- menus by node kind -------------------------------------------------------------------------

std::vector<LtMenuItem> LayerTreeModel::BuildMenu(const LtNode* node) {
  MenuOut out;
  VltMgr* project = GetProject();
  uint32_t tag = 0, sub = 0, field = 0;
  if (!node || !project || !GetItemValue(node->key, &tag, &sub, &field)) return {};
  auto* tiles = dynamic_cast<VltCJBK*>(project->GetCJBK());
  LtShapeAccess& shapes = *m_services.shapes;
  VltFolder<VltLayer>* root = project->GetLayerRoot();
  const uint32_t kind4 = LtTag::Kind4(tag), kind8 = LtTag::Kind8(tag);
  const int32_t linkCount = tiles ? int32_t(tiles->tileLinks.size()) : 0;

  if (kind8 == LtTag::kProject) {
    int32_t mask = 0;
    for (VltLayer* layer : project->CollectLayers())
      if (!NameHidden(layer->GetName())) mask |= layer->GetStatus() ? 1 : 2;
    for (int32_t i = 0; i < linkCount; ++i) mask |= tiles->tileLinks[size_t(i)].shown ? 1 : 2;
    for (int32_t i = 0, count = shapes.Count(*project); i < count; ++i)
      if (VltBase* shape = shapes.ShapeAt(*project, i)) mask |= shape->GetStatus() ? 1 : 2;
    if (mask == 0) return {};
    out.Add(u"表示", 10001, mask == 1);
    out.Add(u"非表示", 10002, mask == 2);
    out.Separator();
    if (GroupHasZoomableLayer(root)) {
      out.Add(u"全データの領域表示", 10005);
      out.Separator();
    }
    out.Separator();
    out.Add(u"タイトル変更...", 10010);
    out.Separator();
    out.Add(u"全登録解除", 10009);
  } else if (tag == LtTag::kTileLinkGroup) {
    int32_t mask = 0;
    for (int32_t i = 0; i < linkCount; ++i) mask |= tiles->tileLinks[size_t(i)].shown ? 1 : 2;
    if (mask == 0) return {};
    out.Add(u"表示", 10001, mask == 1);
    out.Add(u"非表示", 10002, mask == 2);
    out.Popup(u"透過率", BuildTransparencyMenu(GetTileLinkAlpha(*project, m_services)));
    out.Separator();
    out.Add(u"全登録解除", 10009);
  } else if (kind8 == LtTag::kTileLinkGroup && (tag & 0x2000)) {
    const int32_t index = int32_t(tag & 0xFFF);
    if (index >= linkCount) return {};
    const CJKmlLink& link = tiles->tileLinks[size_t(index)];
    out.Add(u"表示", 10001, link.shown != 0);
    out.Add(u"非表示", 10002, link.shown == 0);
    out.Popup(u"透過率", BuildTransparencyMenu(link.opacity));
    out.Separator();
    out.Add(u"登録解除", 10009);
    if (linkCount > 1) {
      out.Separator();
      out.Add(u"上位へ", 10003, false, index == 0);
      out.Add(u"下位へ", 10004, false, index == linkCount - 1);
    }
  } else if (kind4 == LtTag::kBackground) {
    VltDispMode* mode = project->GetDispMode();
    const int32_t kind = mode ? mode->Block()[DispModeBlockAt::AgencyTileMode] : 0;
    const bool custom = tiles && tiles->IsUniformXyzMode();
    const int32_t maps = tiles ? int32_t(tiles->zoomMapTables.size()) : 0;
    for (int32_t n = 1; n < maps && n <= 10; ++n)
      out.Add(tiles->zoomMapTables[size_t(n)].title.c_str(), 10039 + n, kind == n + 30);
    out.Separator();
    out.Add(u"カスタマイズ...", 10031, custom);
    out.Separator();
    out.Add(u"非表示", 10002, kind == 0 && !custom);
    out.Separator();
    // The web tile layer's fade toward white is its transparency here.
    const int32_t percent = tiles ? std::clamp(tiles->whitening, 0, 100) : 0;
    out.Popup(u"透過率", BuildTransparencyMenu((100 - percent) * 255 / 100));
  } else if (kind4 == LtTag::kElevation) {
    VltLayer* layer = m_services.meshes->HasManager(*project) ? project->FindLayer(kElevationTitle) : nullptr;
    if (!layer) return {};
    out.Add(u"表示設定(グラデーション)...", 10033);
    out.Add(u"表示設定(ステップ段彩)...", 10034);
    out.Separator();
    out.Add(u"非表示", 10002, layer->GetStatus() == 0, layer->GetStatus() == 0);
    out.Add(u"表示", 10001, layer->GetStatus() != 0, layer->GetStatus() != 0);
    out.Separator();
    out.Add(u"登録解除", 10009);
  } else if (kind4 == LtTag::kGroup) {
    VltFolder<VltLayer>* folder = root->FindFolderById(LtTag::Id(tag));
    if (!folder) return {};
    const int32_t mask = StatusMask(folder);
    int32_t exportable = 0;
    for (int32_t j = 0, count = folder->GetItemCount(kVltFolderWholeTree); j < count; ++j)
      if (VltLayer* layer = folder->GetItemAt(j); layer && (layer->HasArcs() || layer->HasPnts())) ++exportable;
    const int32_t n = root->GetChildCount();
    int32_t m = 0;
    for (int32_t g = 0; g < n; ++g) {
      VltFolder<VltLayer>* group = root->GetChild(g);
      if (!GroupHasNetworkLinkLayer(group) && !GroupHasPictureLayer(group) && !GroupHasScreenOverlayLayer(group) &&
          !GroupHasHMeshLayer(group))
        ++m;
    }
    const int32_t i = root->IndexOfSubfolder(folder->GetId());
    const KwString comment = project->GetKey((folder->GetTitle() + u"_Description").c_str(), u"");
    if (!comment.empty()) {
      out.Add(u"このデータのコメント等...", 10019);
      out.Separator();
    }
    out.Add(u"表示", 10001, mask == 1);
    out.Add(u"非表示", 10002, mask == 2);
    out.Separator();
    if (GroupHasZoomableLayer(folder)) {
      out.Add(u"このデータの領域表示", 10005);
      out.Separator();
    }
    if (!GroupHasDmImportLayer(folder))
      out.Popup(u"透過率", BuildTransparencyMenu(GetGroupAlpha(*project, folder, m_services)));
    if (m > 1) {
      out.Separator();
      out.Add(u"最前面へ", 10003, i == 0, i == 0);
      out.Add(u"最背面へ", 10004, i + 1 == m, i + 1 == m);
    } else if (n > 1) {
      out.Separator();
      out.Add(u"前面へ", 10003, i == 0, i == 0);
      out.Add(u"背面へ", 10004, i + 1 == n, i + 1 == n);
    }
    if (exportable > 0) {
      out.Separator();
      out.Add(u"KML/KMZ への出力...", 10020);
      out.Add(u"GeoJSON への出力...", 10021);
    }
    out.Separator();
    out.Add(u"タイトル変更...", 10010);
    out.Separator();
    out.Add(u"登録解除", 10009);
  } else if (kind4 == LtTag::kLayer) {
    VltLayer* layer = LayerFromTag(tag);
    if (!layer) return {};
    const auto* folder = root->FindFolderOfItem(layer->GetId());
    const int32_t j = folder ? folder->IndexOf(layer->GetId()) : -1;
    const int32_t k = folder ? folder->GetItemCount(kVltFolderWholeTree) : 0;
    const KwString comment = layer->GetKey(u"Description", u"");
    const bool notDm = !IsDmImportLayer(layer);
    const bool shown = layer->GetStatus() != 0;
    if (!comment.empty()) {
      out.Add(u"このデータのコメント等...", 10019);
      out.Separator();
    }
    out.Add(u"表示", 10001, shown);
    out.Add(u"非表示", 10002, !shown);
    out.Separator();
    if (IsZoomableLayer(layer)) {
      out.Add(u"このデータの領域表示", 10005);
      out.Separator();
    }
    if (notDm) out.Popup(u"透過率", BuildTransparencyMenu(GetLayerAlpha(*project, layer, m_services)));
    if (project->GetLayerCount() > 1) {
      out.Separator();
      out.Add(u"前面へ", 10003, j == 0, j == 0);
      out.Add(u"背面へ", 10004, j + 1 == k, j + 1 == k);
    }
    if (layer->HasArcs() || layer->HasPnts()) {
      out.Separator();
      out.Add(u"KML/KMZ への出力...", 10020);
      out.Add(u"GeoJSON への出力...", 10021);
    }
    out.Separator();
    out.Add(u"タイトル変更...", 10010);
    if (notDm && layer->HasPnts()) out.Add(u"アイコン 描画設定...", 10012);
    if (notDm && layer->HasArcs()) out.Add(u"ライン 描画設定...", 10013);
    if (notDm && layer->HasPols()) out.Add(u"ポリゴン 描画設定...", 10014);
    if (notDm && (layer->HasPnts() || layer->HasArcs() || layer->HasPols())) out.Separator();
    out.Separator();
    if (layer->HasPnts()) out.Add(u"ポイント フィールド設定...", 10051);
    if (layer->HasArcs()) out.Add(u"ライン フィールド設定...", 10052);
    if (layer->HasPols()) out.Add(u"ポリゴン フィールド設定...", 10053);
    out.Separator();
    out.Add(u"登録解除", 10009);
  } else if (tag == LtTag::kDrawing) {
    int32_t elements = 0, mask = 0;
    VltBase* first = nullptr;
    for (int32_t i = 0, count = shapes.Count(*project); i < count; ++i)
      if (VltBase* shape = shapes.ShapeAt(*project, i)) {
        if (!first) first = shape;
        elements += shapes.GetElementCount(*shape);
        mask |= shape->GetStatus() ? 1 : 2;
      }
    if (elements == 0) {
      AddMenuOfShapes(out, shapes.CanPaste());
      out.Separator();
      out.Add(u"ファイルからの取り込み...", 10023);
    } else {
      out.Add(u"表示", 10001, mask == 1);
      out.Add(u"非表示", 10002, mask == 2);
      out.Separator();
      out.Add(u"全作図データの領域表示", 10005);
      out.Separator();
      out.Popup(u"透過率", BuildTransparencyMenu(first ? shapes.GetAlpha(*first) : -1));
      out.Separator();
      out.Add(u"KML/KMZ への出力...", 10020);
      out.Add(u"GeoJSON への出力...", 10021);
      out.Separator();
      out.Add(u"ファイルからの取り込み...", 10023);
      out.Separator();
      out.Add(u"全登録解除", 10009);
    }
  } else if (kind4 == LtTag::kDrawing) {
    VltBase* shape = shapes.ShapeById(*project, LtTag::Id(tag));
    if (!shape) return {};
    const int32_t e = shapes.GetElementCount(*shape);
    if (e > 0) {
      out.Add(u"表示", 10001, shape->GetStatus() != 0);
      out.Add(u"非表示", 10002, shape->GetStatus() == 0);
      out.Separator();
      out.Add(u"編集(修正・削除・コピー)", 10067);
    }
    MenuOut add;
    AddMenuOfShapes(add, shapes.CanPaste());
    out.Popup(u"追加", std::move(add.items));
    if (e < 1) {
      out.Separator();
      out.Add(u"ファイルからの取り込み...", 10023);
    } else {
      out.Separator();
      out.Add(u"このデータの領域表示", 10005);
      out.Separator();
      out.Popup(u"透過率", BuildTransparencyMenu(shapes.GetAlpha(*shape)));
      out.Separator();
      out.Separator();
      out.Add(u"KML/KMZ への出力...", 10020);
      out.Add(u"GeoJSON への出力...", 10021);
      out.Separator();
      out.Add(u"ファイルからの取り込み...", 10023);
      out.Separator();
      out.Add(u"登録解除", 10009);
    }
  } else if (kind4 == LtTag::kElement) {
    VltBase* shape = shapes.ShapeById(*project, LtTag::Id(tag));
    LtShapeElement element;
    if (!shape || !shapes.GetVisibleElement(*shape, int32_t(sub), element)) return {};
    out.Add(u"このデータの領域表示", 10005);
    out.Separator();
    out.Add(u"このデータを編集（削除・コピー）", 10067);
  } else if (kind4 == LtTag::kItemKind) {
    VltLayer* layer = LayerFromTag(tag);
    if (!layer) return {};
    const bool notDm = !IsDmImportLayer(layer);
    auto kindMenu = [&](bool has, int32_t render, int32_t fields) {
      if (!has) return;
      if (notDm) {
        out.Add(u"描画設定...", render);
        out.Separator();
      }
      out.Add(u"フィールド設定...", fields);
    };
    switch (LtTag::ItemKind(tag)) {
      case LtTag::kLines: kindMenu(layer->HasArcs(), 10013, 10052); break;
      case LtTag::kPolygons: kindMenu(layer->HasPols(), 10014, 10053); break;
      case LtTag::kPoints: kindMenu(layer->HasPnts(), 10012, 10051); break;
      default: break;
    }
  } else if (kind4 == LtTag::kItem) {
    VltLayer* layer = LayerFromTag(tag);
    const uint32_t kind = LtTag::ItemKind(tag);
    if (!layer || field > 0 || kind < LtTag::kLines || kind > LtTag::kPoints) return {};
    out.Add(u"このデータの領域表示", 10005);
    if (layer->GetKeyInt(u"@Editable", 0) > 0) {
      out.Separator();
      out.Add(u"このデータを編集（削除・コピー）", 10060);
    }
  }
  return out.items;
}
