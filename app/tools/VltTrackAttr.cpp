#include "app/tools/VltTrackAttr.h"

#include <algorithm>

#include "app/tools/VltInquiryWindow.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "platform/KwFormat.h"
#include "render/view/VltHitList.h"
#include "render/view/VltHitListSink.h"

namespace {

constexpr uint32_t kHighlight = 0x20000;
constexpr uint32_t kRedrawMarks = 0x70000000;
// Hits of the second pass (the shifted layers) carry this tag.
constexpr int32_t kShiftedTag = 1;
constexpr uint32_t kSearchOptions = 0x12;

bool SameItem(const VltHit& a, const VltHit& b) {
  return a.itemId == b.itemId && a.layerId == b.layerId && a.kind == b.kind;
}

_ITEMID ItemOf(const VltHit& hit) {
  _ITEMID id{};
  id.Kind = hit.kind;
  id.LayerId = hit.layerId;
  id.ItemId = hit.itemId;
  return id;
}

bool SameRef(const _ITEMID& a, const _ITEMID& b) {
  return a.Kind == b.Kind && a.LayerId == b.LayerId && a.ItemId == b.ItemId;
}

bool IsNone(const _ITEMID& id) { return id.Kind == 0 && id.LayerId == 0 && id.ItemId == 0; }

// The point moved by a device offset in the view.
_FPOINT ShiftByDevice(VltTrackView& view, const _FPOINT& p, double dx, double dy) {
  _FPOINT d, out = p;
  if (view.WorldToDevice(p, d)) view.DeviceToWorld(_FPOINT(d.x + dx, d.y + dy), out);
  return out;
}

}  // namespace

VltTrackAttr::VltTrackAttr() {
  if (VltMgr* project = GetMgr())
    if (VltSysEnv* env = project->GetSysEnv()) windowMode = env->AttrInqMode;
}

VltTrackAttr::~VltTrackAttr() = default;

const KwRuntimeClass& VltTrackAttr::ClassVltTrackAttr() {
  static const KwRuntimeClass info{u"VltTrackAttr", 0xFFFF, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<VltTrackAttr>(); }};
  return info;
}

void VltTrackAttr::Begin() {
  VltTrack::Begin();
  if (VltMgr* project = GetMgr()) m_window = Services().CreateInquiryWindow(*project, mode);
  if (m_window && windowMode > 0) {
    m_window->Enable(false);
    m_window->Show(false);
  }
  Resume();
  Services().ActivateMainFrame();
}

void VltTrackAttr::Resume() {
  if (mode == 20) SetStatusText(u"住所照会 左（照会する位置を指定）   ESCキー（キャンセル）");
  else if (mode == 21) SetStatusText(u"地点（座標等）照会 左（照会する位置を指定）   ESCキー（キャンセル）");
  else ShowResourceMessage(kStringInquiring, 0);
  if (!m_window || !m_window->Exists()) return;
  const bool hidden = (mode & 0x8000) ? windowMode == 3 : windowMode > 0;
  if (!hidden) m_window->Show(true);
}

void VltTrackAttr::Suspend() {
  if (m_window && m_window->Exists()) m_window->Show(false);
}

void VltTrackAttr::ShowWindow() {
  if (m_window && m_window->Exists() && !m_window->IsVisible()) m_window->Show(true);
}

bool VltTrackAttr::EndsForClosedWindow() {
  if (windowMode != 0 || !m_window || m_window->Exists()) return false;
  Cancel();
  return true;
}

void VltTrackAttr::OnMouseMove(VltTrackView& v, uint32_t flags, const _FPOINT& point) {
  if (EndsForClosedWindow()) return;
  VltTrack::OnMouseMove(v, flags, point);
}

void VltTrackAttr::OnLButtonDown(VltTrackView& v, uint32_t, const _FPOINT& point) {
  if (EndsForClosedWindow()) return;
  switch (mode) {
    case 20: InquireAddress(v, point); break;
    case 21: InquirePosition(point); break;
    case 3: InquireContainingPolygons(v, point); break;
    default: InquireAt(v, point); break;
  }
}

void VltTrackAttr::DrawMark(VltTrackView& v, const _FPOINT& point, int32_t) {
  VltMgr* project = GetMgr();
  if (project && project->GetSysEnv() && project->GetSysEnv()->CrossHair2) DrawCrossHair(v, point);
}

VltLayer* VltTrackAttr::FindLayer(VltMgr& project, int32_t layerId) {
  if (VltLayer* layer = project.GetLayerById(uint32_t(layerId))) return layer;
  VltMgr* own = GetMgr();
  return own ? own->FindBkLayerById(uint32_t(layerId)) : nullptr;
}

// ---- nearest items ---------------------------------------------------------------------------

bool VltTrackAttr::InquireAt(VltTrackView& v, const _FPOINT& point) {
  VltMgr* project = GetMgr();
  if (!project) return false;
  const std::vector<int32_t> kinds = mode != 0 ? std::vector<int32_t>{mode} : std::vector<int32_t>{4, 2, 1, 3};
  for (int32_t kind : kinds) {
    if (InquireProject(*project, kind, point, v)) return true;
    for (int32_t i = 0; i < project->GetBkProjectCount(); ++i) {
      VltMgr* back = project->GetBkProject(i);
      if (!back || back->GetStatus() == 0 || back->GetLayerCount() == 0) continue;
      if (InquireProject(*back, kind, point, v)) return true;
    }
  }
  Services().DrawFlagMarks();
  ShowResourceError(kStringNothingFound);
  return false;
}

void VltTrackAttr::SearchLayers(VltMgr& project, int32_t kind, const _FPOINT& point, VltHitList& hits, double scale,
                                const std::vector<uint32_t>& shifted, bool onlyShifted, VltDispMode* dispMode) {
  const bool scaleCheck =
      dispMode && dispMode->Block().FlagSet(DispModeBlockAt::Background)[DispFlagAt::ScaleCtrl] != 0;
  std::vector<VltLayer*> order;
  VltLayer* current = project.GetCurrentLayer();
  if (current) order.push_back(current);
  std::vector<uint32_t> ids;
  project.GetLayerOrder(ids);
  for (uint32_t id : ids) {
    VltLayer* layer = project.GetLayerById(id);
    if (!layer || layer == current || layer->GetStatus() == 0) continue;
    if (scaleCheck && !layer->IsVisibleAtScale(scale)) continue;
    order.push_back(layer);
  }
  VltHitListSink sink(hits);
  for (VltLayer* layer : order) {
    const bool isShifted = std::find(shifted.begin(), shifted.end(), layer->GetId()) != shifted.end();
    if (isShifted != onlyShifted || layer->IsExcludedFromInquiry(kind)) continue;
    layer->FindNearestInCurrentSystem(point, kind, sink, kSearchOptions, scale);
    // Polygons: the first layer that has any stops the pass (nested areas of one layer).
    if (kind == kVltKindPol && hits.GetCount() > 0) break;
  }
}

bool VltTrackAttr::InquireProject(VltMgr& project, int32_t kind, const _FPOINT& point, VltTrackView& v) {
  VltTrackServices& services = Services();
  VltHitList hits;
  const double pixels = project.GetApertureSize() * services.GetScreenDpi() / 25.4;
  const _FPOINT tolerance = v.PixelsToWorldSize(pixels);
  hits.toleranceX = tolerance.x;
  hits.toleranceY = tolerance.y;
  double scale = 0;
  if (VltTrackView* capture = GetCaptureView()) capture->GetScale(scale);
  else v.GetScale(scale);
  VltDispMode* dispMode = v.GetDispMode() ? v.GetDispMode() : project.GetDispMode();

  POINT offset{};
  std::vector<uint32_t> shifted;
  const bool shiftOn = services.GetShiftedLayers(offset, shifted);
  if (!shiftOn) shifted.clear();
  SearchLayers(project, kind, point, hits, scale, shifted, false, dispMode);
  if (shiftOn && !shifted.empty()) {
    VltHitList second;
    second.toleranceX = hits.toleranceX;
    second.toleranceY = hits.toleranceY;
    SearchLayers(project, kind, ShiftByDevice(v, point, -offset.x, -offset.y), second, scale, shifted, true, dispMode);
    for (int32_t i = 0; i < second.GetCount(); ++i) {
      VltHit hit = second.Hit(i);
      hit.tag = kShiftedTag;
      bool merged = false;
      for (int32_t j = 0; j < hits.GetCount(); ++j) {
        VltHit& have = hits.Hit(j);
        if (!SameItem(have, hit)) continue;
        if (hit.distance < have.distance) {
          have.distance = hit.distance;
          have.point = hit.point;
          have.tag = kShiftedTag;
        }
        merged = true;
        break;
      }
      if (!merged) {
        hits.AddHit(ItemOf(hit), hit.distance, hit.point, hit.extra);
        hits.Hit(hits.GetCount() - 1).tag = kShiftedTag;
      }
    }
  }
  hits.SortByDistance();

  // The head must be an item the map shows: arcs only when their layer draws arcs, and no
  // item that is left out of lists.
  int32_t first = 0;
  for (; first < hits.GetCount(); ++first) {
    const VltHit& head = hits.Hit(first);
    VltLayer* layer = project.GetLayerById(uint32_t(head.layerId));
    if (!layer) continue;
    if (head.kind == kVltKindArc) {
      const LayerDisp* display = layer->GetLayerDisp(kVltKindArc, 0);
      if (!display || display->LDShape[0] == 0) continue;
    }
    if (layer->ItemHasFlags(head.kind, head.itemId, kVltFlagExcluded)) continue;
    break;
  }
  if (first >= hits.GetCount()) return false;

  VltHit head = hits.Hit(first);
  if (head.tag == kShiftedTag) head.point = ShiftByDevice(v, head.point, offset.x, offset.y);
  if (m_window) {
    m_window->SetProject(&project);
    for (int32_t i = first; i < hits.GetCount(); ++i) {
      const VltHit& hit = i == first ? head : hits.Hit(i);
      m_window->SetQueryPoint(ItemOf(hit), hit.point, false, 0, i == first);
    }
  }
  const _ITEMID headId = ItemOf(head);
  if (VltLayer* layer = project.GetLayerById(uint32_t(head.layerId))) {
    layer->SetItemFlags(head.kind, head.itemId, 0, 0x20000000 | kHighlight);
    if (head.kind == kVltKindPol) SetPolygonArcFlags(headId, 0, 0x20000000);
  }
  const bool moved = !IsNone(highlighted) && !SameRef(highlighted, headId);
  VltLayer* oldLayer = moved ? FindLayer(project, highlighted.LayerId) : nullptr;
  if (oldLayer) {
    oldLayer->SetItemFlags(highlighted.Kind, highlighted.ItemId, kHighlight, 0x60000000);
    if (highlighted.Kind == kVltKindPol) SetPolygonArcFlags(highlighted, 0, 0x20000000);
    services.DrawFlagMarks();
  }
  RedrawViewNow(v);
  if (oldLayer) {
    oldLayer->SetItemFlags(highlighted.Kind, highlighted.ItemId, kRedrawMarks, 0);
    if (highlighted.Kind == kVltKindPol) SetPolygonArcFlags(highlighted, 0x30000000, 0);
  }
  services.MoveFlagMark(head.point);
  highlighted = headId;
  ShowWindow();
  return true;
}

void VltTrackAttr::RedrawViewNow(VltTrackView& v) {
  VltDispMode* dispMode = v.GetDispMode();
  if (!dispMode)
    if (VltMgr* project = GetMgr()) dispMode = project->GetDispMode();
  if (!dispMode) {
    v.DrawMap();
    return;
  }
  uint8_t& marks = dispMode->Block()[DispModeBlockAt::ItemOptionBits];
  const uint8_t saved = marks;
  marks = 0;
  v.DrawMap();
  marks = saved;
}

// ---- containing polygons, address, position ----------------------------------------------------

bool VltTrackAttr::InquireContainingPolygons(VltTrackView&, const _FPOINT& point) {
  VltMgr* project = GetMgr();
  if (!project) return false;
  VltHitList hits;
  VltHitListSink sink(hits);
  VltLayer* current = project->GetCurrentLayer();
  std::vector<uint32_t> ids;
  project->GetLayerOrder(ids);
  for (uint32_t id : ids) {
    VltLayer* layer = project->GetLayerById(id);
    if (!layer || (layer != current && layer->GetStatus() == 0) || layer->NoAttrInq) continue;
    layer->FindPolygonsInCurrentSystem(point, sink);
  }
  if (hits.GetCount() == 0) {
    Services().DrawFlagMarks();
    ShowResourceError(kStringNothingFound);
    return false;
  }
  if (m_window) {
    m_window->SetProject(project);
    for (int32_t i = 0; i < hits.GetCount(); ++i) m_window->SetQueryPoint(ItemOf(hits.Hit(i)), hits.Hit(i).point, false, 0, i == 0);
  }
  highlighted = ItemOf(hits.Hit(0));
  Services().MoveFlagMark(point);
  ShowWindow();
  return true;
}

bool VltTrackAttr::InquireAddress(VltTrackView& v, const _FPOINT& point) {
  VltTrackServices& services = Services();
  VltLayer* current = GetEditLayer();
  services.BeginWaitProgress();
  struct EndWait {
    VltTrackServices& s;
    ~EndWait() { s.EndWaitProgress(); }
  } endWait{services};
  if (!current || !services.HasGeocodeDb()) return false;
  services.MoveFlagMark(point);
  _FRECT bounds;
  _FPOINT centre = point;
  if (v.GetViewBounds(bounds)) centre = _FPOINT((bounds.minx + bounds.maxx) / 2, (bounds.miny + bounds.maxy) / 2);
  const double searchMetres = KwGetProfileInt(u"RGC", u"M", 1000);
  const double acceptMetres = KwGetProfileInt(u"RGC", u"S", 25);
  double hx = searchMetres, hy = searchMetres, ax = acceptMetres, unused = 0;
  current->MetresToNativeLength(searchMetres, &hx, &hy, &centre);
  current->MetresToNativeLength(acceptMetres, &ax, &unused, &centre);
  VltAddressRecord record;
  if (services.ReverseGeocode(*current, point, hx, hy, ax, record) <= 0) {
    ShowErrorMessage(u"指定の付近に住所参照データが見つかりませんでした");
    return false;
  }
  // A city written as the town ("…市" with no city) is reported as the city.
  if (record.city.empty() && record.town.size() > 0 && record.town.back() == u'市') {
    record.city = record.town;
    record.town.clear();
  }
  std::vector<KwString> texts(10);
  texts[0] = record.prefecture + record.city + record.town + record.area;
  bool firstNumber = true;
  for (int i = 0; i < 3; ++i) {
    if (record.numbers[i] <= 0) continue;
    texts[0] += (firstNumber ? KwString() : KwString(u"-")) + KwFormat(u"%d", record.numbers[i]);
    firstNumber = false;
    texts[size_t(5 + i)] = KwFormat(u"%d", record.numbers[i]);
  }
  texts[1] = record.prefecture;
  texts[2] = record.city;
  texts[3] = record.town;
  texts[4] = record.area;
  if (m_window) m_window->ShowPositionInfo(texts, point);
  ShowWindow();
  return true;
}

bool VltTrackAttr::InquirePosition(const _FPOINT& point) {
  Services().MoveFlagMark(point);
  if (m_window) m_window->ShowPositionInfo2(point);
  ShowWindow();
  return true;
}

// ---- the end ---------------------------------------------------------------------------------------

void VltTrackAttr::EndCapture() {
  m_ending = true;
  VltTrackServices& services = Services();
  VltMgr* project = GetMgr();
  if (project && !IsNone(highlighted)) {
    VltLayer* layer = project->GetLayerById(uint32_t(highlighted.LayerId));
    VltTrackView* v = eventView ? eventView : view;
    if (v && v->GetZoomBarState() != 0) {
      if (layer) layer->SetItemFlags(highlighted.Kind, highlighted.ItemId, kHighlight, 0);
      services.CloseInquiryWindows();
      services.DrawFlagMarks();
      services.RedrawViews(0);
    } else if (layer) {
      layer->SetItemFlags(highlighted.Kind, highlighted.ItemId, kHighlight, 0x20000000);
      if (v) RedrawViewNow(*v);
      layer->SetItemFlags(highlighted.Kind, highlighted.ItemId, 0x20000000, 0);
      if (highlighted.Kind == kVltKindPol) SetPolygonArcFlags(highlighted, 0x20000000, 0);
      services.DrawFlagMarks();
      services.InvalidateViewsNow();
    } else {
      services.DrawFlagMarks();
    }
  }
  // The window belongs to the tool: it goes with it whatever was found.
  services.CloseInquiryWindows();
  m_window.reset();
  VltTrack::EndCapture();
  m_ending = false;
}
