#include "app/layers/LayerTreeCommands.h"

#include <algorithm>

#include "app/layers/LayerTreeLinks.h"
#include "app/layers/LayerTreeModel.h"
#include "app/tiles/TileCommands.h"
#include "model/db/VltDb.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"

namespace {

constexpr double kMinSpan = 1.0 / 60;  // a minute of arc
constexpr const char16_t kElevationLayer[] = u"標高メッシュデータ";
constexpr int32_t kYes = 6;

// Widens `rect` by `other`; the first merged rectangle is copied.
void Merge(_FRECT& rect, int32_t& count, const _FRECT& other) {
  if (count == 0) {
    rect = other;
  } else {
    rect.minx = std::min(rect.minx, other.minx);
    rect.miny = std::min(rect.miny, other.miny);
    rect.maxx = std::max(rect.maxx, other.maxx);
    rect.maxy = std::max(rect.maxy, other.maxy);
  }
  ++count;
}

bool IsTransparencyId(int32_t id, int32_t last) { return id >= 10100 && id <= last; }

// The drawing kind of a shape command; 0 for none.
int32_t DrawKindOf(int32_t id) {
  static const int32_t kinds[] = {1, 3, 4, 5, 51, 93, 9, 41, 6, 61, 2};
  return id >= 10061 && id <= 10071 ? kinds[id - 10061] : 0;
}

// A decimal index text; -1 when it is none.
int32_t ParseIndex(const KwString& text) {
  if (text.empty() || text.size() > 9) return -1;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

VltFolder<VltLayer>* HolderOf(VltMgr& project, const VltLayer& layer) {
  return const_cast<VltFolder<VltLayer>*>(project.GetLayerRoot()->FindFolderOfItem(layer.GetId()));
}

}  // namespace

int32_t LtTransparencyAlpha(int32_t id) { return id == 10100 ? 255 : (10110 - id) * 2550 / 100; }

LayerTreeCommands::LayerTreeCommands(LayerTreeModel& model, LtCommandHost& host) : m_model(model), m_host(host) {}

void LayerTreeCommands::Redraw() { m_model.Services().document->RedrawViews(0); }
void LayerTreeCommands::Tell(const KwString& text) { m_model.Services().messages->Inform(text); }

void LayerTreeCommands::RunEntryOrTell(KwStringView entry, int32_t value, std::vector<KwString> args) {
  int32_t result = 0;
  if (!m_host.RunDocEntry(entry, value, 0, std::move(args), &result)) Tell(kLtNotAvailable);
}

void LayerTreeCommands::RunDrawingData(int32_t code, std::vector<KwString> args) {
  // The drawing-data entry answers 0 for the codes whose work the program does not have.
  int32_t result = 0;
  if (!m_host.RunDocEntry(u"OnDrawingData", code, 0, std::move(args), &result) || result == 0) Tell(kLtNotAvailable);
}

void LayerTreeCommands::Export(bool geoJson, const std::vector<int32_t>& indexes) {
  if (!m_host.ExportLayers(geoJson, indexes)) Tell(kLtNotAvailable);
}

void LayerTreeCommands::Run(int32_t id, uint64_t value) {
  VltMgr* project = m_model.GetProject();
  if (!project || !value) return;
  const auto tag = uint32_t(value);
  const auto sub = uint32_t(value >> 32) & 0xFFFFFF;
  const uint32_t kind4 = LtTag::Kind4(tag), kind8 = LtTag::Kind8(tag);
  if (kind4 == LtTag::kBackground) return OnBackground(id);
  if (tag == LtTag::kElevation) return OnElevation(id, *project);
  if (kind8 == LtTag::kTileLinkGroup) {
    if (tag == LtTag::kTileLinkGroup) return OnTileLinkGroup(id, *project);
    if ((tag & 0x2000) && !(tag & 0x1000)) return OnTileLink(id, tag, *project);
    return;
  }
  if (kind8 == LtTag::kProject || kind4 == LtTag::kGroup) return OnFolder(id, tag, *project);
  if (kind4 == LtTag::kDrawing) return tag == LtTag::kDrawing ? OnDrawingData(id, *project) : OnShape(id, tag, *project);
  if (kind4 == LtTag::kElement) return OnElement(id, tag, sub, *project);
  if (kind4 == LtTag::kLayer) return OnLayer(id, tag, *project);
  if (kind4 == LtTag::kItemKind) return OnItemKind(id, tag);
  if (kind4 == LtTag::kItem) return OnItem(id, tag, sub);
}

// ---- zoom -------------------------------------------------------------------------------------------

void LayerTreeCommands::ZoomViewToExtent(_FRECT rect) {
  _FRECT view;
  double w = kMinSpan, h = kMinSpan;
  if (m_host.GetViewBounds(view)) {
    w = std::min(view.maxx - view.minx, kMinSpan);
    h = std::min(view.maxy - view.miny, kMinSpan);
  }
  if (rect.maxx - rect.minx < kMinSpan) {
    const double c = (rect.minx + rect.maxx) / 2;
    rect.minx = c - w / 2, rect.maxx = c + w / 2;
  }
  if (rect.maxy - rect.miny < kMinSpan) {
    const double c = (rect.miny + rect.maxy) / 2;
    rect.miny = c - h / 2, rect.maxy = c + h / 2;
  }
  m_host.ZoomToRect(rect);
  Redraw();
}

void LayerTreeCommands::ZoomViewToPoint(const _FPOINT& p) {
  ZoomViewToExtent(_FRECT{p.x - kMinSpan / 2, p.y - kMinSpan / 2, p.x + kMinSpan / 2, p.y + kMinSpan / 2});
}

int32_t LayerTreeCommands::GetLayerZoomExtent(VltLayer& layer, int32_t count, _FRECT& rect) {
  count = layer.GetExtent(0, false, count, rect);
  if (layer.HasImage()) {
    CoordInfo frame = layer;
    frame.ConvertToDegree();
    _FPOINT corners[4];
    if (frame.GetCorners(corners))
      for (const _FPOINT& c : corners) Merge(rect, count, _FRECT{c.x, c.y, c.x, c.y});
  }
  return count;
}

void LayerTreeCommands::ZoomFolder(VltFolder<VltLayer>& folder, bool wholeProject, VltMgr& project) {
  _FRECT rect;
  int32_t count = 0;
  for (int32_t j = folder.GetItemCount(kVltFolderWholeTree) - 1; j >= 0; --j) {
    VltLayer* layer = folder.GetItemAt(j);
    if (!layer || !layer->GetStatus()) continue;
    count = GetLayerZoomExtent(*layer, count, rect);
    _FRECT frame;
    if (IsHMeshLayer(layer) && layer->CoordInfo::GetExtent(frame)) Merge(rect, count, frame);
  }
  LtServices& services = m_model.Services();
  if (auto* pictures = VltFolder<VltPictureItem>::FindByPath(project.GetPictureFolder(), folder.GetTitle().c_str())) {
    std::vector<VltPictureItem*> items;
    pictures->CollectItems(items);
    for (VltPictureItem* picture : items) {
      _FRECT frame;
      if (picture && services.pictures->GetLonLatExtent(*picture, frame)) Merge(rect, count, frame);
    }
  }
  if (wholeProject)
    for (int32_t i = 0, n = services.shapes->Count(project); i < n; ++i) {
      _FRECT bounds;
      if (VltBase* shape = services.shapes->ShapeAt(project, i); shape && services.shapes->GetVisibleBounds(*shape, bounds) > 0)
        Merge(rect, count, bounds);
    }
  if (count > 0) ZoomViewToExtent(rect);
}

// ---- project and group nodes -------------------------------------------------------------------

void LayerTreeCommands::OnFolder(int32_t id, uint32_t tag, VltMgr& project) {
  const bool isProject = LtTag::Kind8(tag) == LtTag::kProject;
  VltFolder<VltLayer>* root = project.GetLayerRoot();
  VltFolder<VltLayer>* folder = isProject ? root : root->FindFolderById(LtTag::Id(tag));
  if (!folder) return;
  LtServices& services = m_model.Services();
  switch (id) {
    case 10001:
    case 10002: {
      int32_t shown = id == 10001 ? 1 : 0;
      LtSetGroupShown(project, folder, shown, services);
      if (isProject) {
        for (int32_t i = 0, n = services.shapes->Count(project); i < n; ++i)
          if (VltBase* shape = services.shapes->ShapeAt(project, i)) shape->SetStatus(shown);
        if (auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK()))
          for (CJKmlLink& link : tiles->tileLinks) link.shown = shown;
      }
      Redraw();
      m_model.Repaint();
      return;
    }
    case 10003:
    case 10004: {
      if (isProject) return;
      m_model.SaveGroupExpansion();
      const int32_t from = root->IndexOfSubfolder(folder->GetId());
      root->MoveSubfolder(id == 10003 ? 0 : root->GetChildCount(), from);
      m_model.RenumberDrawOrder();
      m_model.BuildTree(&project);
      Redraw();
      return;
    }
    case 10005: return ZoomFolder(*folder, isProject, project);
    case 10009:
      if (isProject) {
        if (m_model.ConfirmUnregister(0, nullptr) != kYes) return;
        m_host.ResetDocument();
      } else {
        if (m_model.ConfirmUnregister(1, nullptr) != kYes) return;
        m_model.DeleteItemByTag(LtTag::kGroup + folder->GetId(), false);
        LtRemoveGroupWithLinks(project, folder, services);
        LtReplayUndoHistory(project);
      }
      Redraw();
      return;
    case 10010: {
      KwString title = folder->GetTitle();
      if (!m_host.AskTitle(folder->GetTitle(), title)) return;
      LtRenameGroup(project, folder, title);
      if (isProject) project.SetName(title.c_str());
      m_model.Repaint();
      return;
    }
    case 10019: {
      const KwString text = project.GetKey((folder->GetTitle() + u"_Description").c_str(), u"");
      if (!text.empty()) m_host.ShowHtml(text);
      return;
    }
    case 10020:
    case 10021: {
      std::vector<int32_t> indexes;
      for (int32_t j = 0, n = folder->GetItemCount(kVltFolderWholeTree); j < n; ++j)
        if (VltLayer* layer = folder->GetItemAt(j)) indexes.push_back(project.GetLayerIndexById(layer->GetId()));
      return Export(id == 10021, indexes);
    }
    default:
      if (IsTransparencyId(id, 10110)) {
        LtSetGroupAlpha(project, folder, std::max(1, LtTransparencyAlpha(id)), services);
        Redraw();
      }
      return;
  }
}

// ---- layer nodes -------------------------------------------------------------------------------------

void LayerTreeCommands::OnLayer(int32_t id, uint32_t tag, VltMgr& project) {
  VltLayer* layer = LayerTreeModel::LayerFromTag(tag);
  if (!layer) return;
  VltFolder<VltLayer>* folder = HolderOf(project, *layer);
  LtServices& services = m_model.Services();
  const uint32_t layerId = layer->GetId();
  auto redrawIf = [this](int32_t changed) {
    if (changed) Redraw();
  };
  switch (id) {
    case 10001:
    case 10002: {
      int32_t shown = id == 10001 ? 1 : 0;
      LtSetLayerShown(project, layer, shown, services);
      LtSyncGroupOverlays(project, folder);
      Redraw();
      m_model.Repaint();
      return;
    }
    case 10003:
    case 10004: {
      if (!folder) return;
      const int32_t from = folder->IndexOf(layerId);
      // The layer moves among the folder's own layers.
      const int32_t to = id == 10003 ? 0 : folder->GetOwnItemCount() - 1;
      folder->MoveItem(to, from);
      m_model.RenumberDrawOrder();
      Redraw();
      m_model.BuildTree(&project);
      return;
    }
    case 10005: {
      _FRECT rect;
      int32_t count = 0;
      if (IsHMeshLayer(layer) || IsNetworkLinkLayer(layer) || IsPictureLayer(layer) || IsScreenOverlayLayer(layer))
        count = layer->CoordInfo::GetExtent(rect) ? 1 : 0;
      else
        count = GetLayerZoomExtent(*layer, 0, rect);
      if (count > 0) ZoomViewToExtent(rect);
      return;
    }
    case 10009: {
      if (m_model.ConfirmUnregister(1, nullptr) != kYes) return;
      m_model.DeleteItemByTag(LtTag::kLayer + layerId, false);
      LtRemoveLayerWithLinks(project, layer, services);
      if (folder && folder != project.GetLayerRoot() && folder->GetItemCount(kVltFolderWholeTree) == 0) {
        m_model.DeleteItemByTag(LtTag::kGroup + folder->GetId(), false);
        LtRemoveGroupWithLinks(project, folder, services);
      }
      LtReplayUndoHistory(project);
      Redraw();
      return;
    }
    case 10010: {
      KwString name = layer->GetName();
      if (!m_host.AskTitle(layer->GetName(), name)) return;
      LtRenameLayer(project, layer, name);
      m_model.Repaint();
      return;
    }
    case 10011: return redrawIf(m_host.RunLayerFont(layer) == 1);
    case 10012: return redrawIf(m_host.RunIconByCode(layer, 4) == 1);
    case 10013:
    case 10014: return redrawIf(m_host.RunColorByCode(layer, id == 10013 ? 1 : 3) == 1);
    case 10019: {
      const KwString text = layer->GetKey(u"Description", u"");
      if (!text.empty()) m_host.ShowHtml(text);
      return;
    }
    case 10020:
    case 10021: return Export(id == 10021, {project.GetLayerIndexById(layerId)});
    case 10051:
    case 10052:
    case 10053: return redrawIf(m_host.EditLayerFields(layer, id == 10051 ? 4 : id == 10052 ? 1 : 3));
    case 10060: {
      m_host.EndAllTools();
      m_host.SetEditLayerId(services.document->GetEditLayerId() == layerId ? 0 : layerId);
      int32_t shown = 1;
      LtSetLayerShown(project, layer, shown, services);
      LtSyncGroupOverlays(project, folder);
      Redraw();
      m_model.Repaint();
      return;
    }
    default:
      if (id >= 10061 && id <= 10067) {
        m_host.SetEditLayerId(layerId);
        RunEntryOrTell(u"OnDraw2Shape", DrawKindOf(id));
        m_model.Repaint();
      } else if (IsTransparencyId(id, 10110)) {
        LtSetLayerAlpha(project, layer, folder, std::max(1, LtTransparencyAlpha(id)), services);
        Redraw();
      }
      return;
  }
}

// ---- background map, elevation mesh, tile links ------------------------------------------------------

void LayerTreeCommands::OnBackground(int32_t id) {
  KwString entry;
  int32_t value = 0;
  if (id == 10032)
    RunEntryOrTell(u"OnBkMapSettings", 30);
  else if (TileTreeCommandOf(id, entry, value))
    RunEntryOrTell(entry, value);
}

void LayerTreeCommands::OnElevation(int32_t id, VltMgr& project) {
  VltLayer* layer = project.FindLayer(kElevationLayer);
  if (!project.GetHMeshMgr() || !layer) return;
  switch (id) {
    case 10001:
    case 10002:
      layer->SetStatus(id == 10001 ? 1 : 0);
      m_model.Repaint();
      Redraw();
      return;
    case 10009:
      if (m_model.ConfirmUnregister(0, kElevationLayer) != kYes) return;
      project.ReplaceHMeshMgr(nullptr);
      project.RemoveLayer(int32_t(layer->GetId()), false, true);
      m_model.Repaint();
      Redraw();
      return;
    case 10033: return RunEntryOrTell(u"OnElevationGradient", 0);
    case 10034: return RunEntryOrTell(u"OnElevationStepColors", 0);
    default: return;
  }
}

void LayerTreeCommands::OnTileLinkGroup(int32_t id, VltMgr& project) {
  auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK());
  if (!tiles) return;
  LtWmtsAccess& wmts = *m_model.Services().wmts;
  if (id == 10001 || id == 10002) {
    for (CJKmlLink& link : tiles->tileLinks) link.shown = id == 10001 ? 1 : 0;
  } else if (id == 10009) {
    if (m_model.ConfirmUnregister(0, u"全てのタイル形式画像リンクデータ") != kYes) return;
    m_model.DeleteItemByTag(LtTag::kTileLinkGroup, true);
    for (int32_t i = wmts.Count(project) - 1; i >= 0; --i) wmts.Remove(project, i);
    tiles->tileLinks.clear();
  } else if (id == 10060) {
    RunEntryOrTell(u"OnTileLinkSettings", 0);
  } else if (IsTransparencyId(id, 10108)) {
    const int32_t alpha = LtTransparencyAlpha(id);
    for (int32_t i = 0, n = wmts.Count(project); i < n; ++i) wmts.SetAlpha(project, i, alpha);
    for (CJKmlLink& link : tiles->tileLinks) link.opacity = alpha;
  } else {
    return;
  }
  project.SetModified(1);
  m_model.Repaint();
  Redraw();
}

void LayerTreeCommands::OnTileLink(int32_t id, uint32_t tag, VltMgr& project) {
  auto* tiles = dynamic_cast<VltCJBK*>(project.GetCJBK());
  const size_t index = tag & 0xFFF;
  if (!tiles || index >= tiles->tileLinks.size()) return;
  std::vector<CJKmlLink>& links = tiles->tileLinks;
  LtWmtsAccess& wmts = *m_model.Services().wmts;
  auto client = [&](const CJKmlLink& link) {
    const int32_t w = link.url == kCJWmtsLinkUrl ? ParseIndex(link.third) : -1;
    return w >= 0 && w < wmts.Count(project) ? w : -1;
  };
  if (id == 10001 || id == 10002) {
    links[index].shown = id == 10001 ? 1 : 0;
  } else if (id == 10003 || id == 10004) {
    CJKmlLink link = links[index];
    links.erase(links.begin() + std::ptrdiff_t(index));
    if (id == 10003)
      links.insert(links.begin(), std::move(link));
    else
      links.push_back(std::move(link));
  } else if (id == 10009) {
    if (m_model.ConfirmUnregister(1, nullptr) != kYes) return;
    m_model.DeleteItemByTag(LtTag::kTileLink + uint32_t(links.size() - 1), false);
    if (const int32_t w = client(links[index]); w >= 0) {
      wmts.Remove(project, w);
      // The later clients moved up by one: so do the entries that show them.
      for (CJKmlLink& link : links)
        if (link.url == kCJWmtsLinkUrl && ParseIndex(link.third) >= w) link.third = KwFormat(u"%d", ParseIndex(link.third) - 1);
    }
    links.erase(links.begin() + std::ptrdiff_t(index));
  } else if (IsTransparencyId(id, 10108)) {
    const int32_t alpha = LtTransparencyAlpha(id);
    links[index].opacity = alpha;
    if (const int32_t w = client(links[index]); w >= 0) wmts.SetAlpha(project, w, alpha);
  } else {
    return;
  }
  project.SetModified(1);
  m_model.BuildTree(&project);
  Redraw();
}

// ---- drawing data, shapes and their elements ---------------------------------------------------------

void LayerTreeCommands::OnDrawingData(int32_t id, VltMgr& project) {
  LtShapeAccess& shapes = *m_model.Services().shapes;
  const int32_t count = shapes.Count(project);
  switch (id) {
    case 10001:
    case 10002:
      for (int32_t i = 0; i < count; ++i)
        if (VltBase* shape = shapes.ShapeAt(project, i)) shape->SetStatus(id == 10001 ? 1 : 0);
      if (count > 0) Redraw();
      m_model.Repaint();
      return;
    case 10005: {
      _FRECT rect;
      int32_t merged = 0;
      for (int32_t i = 0; i < count; ++i) {
        _FRECT bounds;
        if (VltBase* shape = shapes.ShapeAt(project, i); shape && shapes.GetVisibleBounds(*shape, bounds) > 0)
          Merge(rect, merged, bounds);
      }
      if (merged > 0) ZoomViewToExtent(rect);
      return;
    }
    case 10009:
      if (m_model.ConfirmUnregister(0, u"全ての作図データ") != kYes) return;
      for (int32_t i = count - 1; i >= 0; --i) {
        if (VltBase* shape = shapes.ShapeAt(project, i)) m_model.DeleteItemByTag(LtTag::kDrawing + LtTag::Id(shape->GetId()), false);
        project.RemoveShape(i, true, true);
      }
      Redraw();
      return;
    case 10020: return RunDrawingData(71);
    case 10021: return RunDrawingData(73);
    case 10023: return RunDrawingData(6);
    case 10067: return;
    default:
      if (const int32_t kind = DrawKindOf(id)) {
        int32_t result = 0;
        if (!m_host.RunDocEntry(u"OnDrawShape", kind, 0, {}, &result)) Tell(kLtNotAvailable);
      } else if (IsTransparencyId(id, 10108)) {
        for (int32_t i = 0; i < count; ++i)
          if (VltBase* shape = shapes.ShapeAt(project, i)) shapes.SetAlpha(*shape, LtTransparencyAlpha(id));
        if (count > 0) Redraw();
      }
      return;
  }
}

void LayerTreeCommands::OnShape(int32_t id, uint32_t tag, VltMgr& project) {
  LtShapeAccess& shapes = *m_model.Services().shapes;
  const uint32_t shapeId = LtTag::Id(tag);
  VltBase* shape = shapes.ShapeById(project, shapeId);
  if (!shape) return;
  int32_t index = 0;
  for (int32_t i = 0, n = shapes.Count(project); i < n; ++i)
    if (VltBase* s = shapes.ShapeAt(project, i); s && s->GetId() == shape->GetId()) {
      index = i;
      break;
    }
  switch (id) {
    case 10001:
    case 10002:
      shape->SetStatus(id == 10001 ? 1 : 0);
      Redraw();
      m_model.Repaint();
      return;
    case 10005: {
      _FRECT bounds;
      if (shapes.GetVisibleBounds(*shape, bounds) > 0) ZoomViewToExtent(bounds);
      return;
    }
    case 10009:
      if (m_model.ConfirmUnregister(0, u"指定の作図データ") != kYes) return;
      m_model.DeleteItemByTag(LtTag::kDrawing + shapeId, false);
      project.RemoveShape(int32_t(shape->GetId()), false, true);
      Redraw();
      return;
    case 10020:
    case 10021:
    case 10023:
      return RunDrawingData(id == 10020 ? 7 : id == 10021 ? 72 : 6, {KwFormat(u"%d", index)});
    default:
      if (const int32_t kind = DrawKindOf(id)) {
        int32_t result = 0;
        if (!m_host.RunDocEntry(u"OnDrawShape", kind, index, {}, &result)) Tell(kLtNotAvailable);
      } else if (IsTransparencyId(id, 10108)) {
        shapes.SetAlpha(*shape, LtTransparencyAlpha(id));
        Redraw();
      }
      return;
  }
}

void LayerTreeCommands::OnElement(int32_t id, uint32_t tag, uint32_t sub, VltMgr& project) {
  LtShapeAccess& shapes = *m_model.Services().shapes;
  VltBase* shape = shapes.ShapeById(project, LtTag::Id(tag));
  LtShapeElement element;
  if (!shape || !shapes.GetVisibleElement(*shape, int32_t(sub), element)) return;
  _FRECT extent;
  if ((id != 10005 && id != 10067) || !shapes.GetElementExtent(*shape, int32_t(sub), extent)) return;
  ZoomViewToExtent(extent);
  if (id == 10067)
    m_host.SetTrackTool(u"VltTrackTRShape2", {KwFormat(u"%d", int32_t(shape->GetId())), KwFormat(u"%d", int32_t(sub))}, 9);
}

// ---- item kinds and items -----------------------------------------------------------------------

void LayerTreeCommands::OnItemKind(int32_t id, uint32_t tag) {
  VltLayer* layer = LayerTreeModel::LayerFromTag(tag);
  if (!layer) return;
  int32_t result = 0;
  switch (LtTag::ItemKind(tag)) {
    case LtTag::kLines:
      if (id == 10013) result = m_host.RunColorByCode(layer, 1);
      if (id == 10052) result = m_host.EditLayerFields(layer, 1);
      break;
    case LtTag::kPolygons:
      if (id == 10014) result = m_host.RunColorByCode(layer, 3);
      if (id == 10053) result = m_host.EditLayerFields(layer, 3);
      break;
    case LtTag::kPoints:
      if (id == 10012) result = m_host.RunIconByCode(layer, 4);
      if (id == 10051) result = m_host.EditLayerFields(layer, 4);
      break;
    default: break;
  }
  if (!result) return;
  Redraw();
  m_model.UpdateLayerItem(layer);
}

void LayerTreeCommands::OnItem(int32_t id, uint32_t tag, uint32_t sub) {
  VltLayer* layer = LayerTreeModel::LayerFromTag(tag);
  if (!layer || (id != 10005 && id != 10060)) return;
  const auto itemId = int32_t(sub);
  int32_t editKind = 0;
  switch (LtTag::ItemKind(tag)) {
    case LtTag::kLines:
      if (const VltArc* arc = layer->GetArc(itemId)) {
        ZoomViewToExtent(arc->Bounds);
        editKind = 1;
      }
      break;
    case LtTag::kPolygons:
      if (const VltPol* pol = layer->GetPol(itemId)) {
        ZoomViewToExtent(pol->Bounds);
        editKind = 3;
      }
      break;
    case LtTag::kPoints:
      if (const VltPnt* pnt = layer->GetPnt(itemId)) {
        ZoomViewToPoint(pnt->Pos);
        editKind = 4;
      }
      break;
    default: break;
  }
  if (id == 10060 && editKind) StartItemEdit(*layer, editKind, itemId);
}

int32_t LayerTreeCommands::StartItemEdit(VltLayer& layer, int32_t kind, int32_t itemId) {
  int32_t circle = 0;
  if (kind == 4)
    if (VltDb* db = layer.GetDb(4)) circle = LtCircleMode(*db, db->FindField(u"@Circle"), itemId);
  std::vector<KwString> args{KwFormat(u"%d", kind), KwFormat(u"%d", itemId), KwFormat(u"%d", circle),
                             KwFormat(u"%d", int32_t(layer.GetId())), u"One"};
  m_host.EndAllTools();
  m_host.SetEditLayerId(layer.GetId());
  m_host.SetTrackTool(u"VltTrackDraw2", args, 9);
  return 1;
}

// ---- the handler ----------------------------------------------------------------------------------

void LtTreeCommandHandler::OnTreeCommand(int32_t id, uint64_t itemValue) {
  if (!m_model) return;
  LayerTreeCommands(*m_model, *m_host).Run(id, itemValue);
}
