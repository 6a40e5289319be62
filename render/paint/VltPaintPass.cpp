// The paint pass: walks the display mode's draw order through the step dispatcher, draws
// the background projects interleaved with, at or after the project's own steps, and ends
// with the credit.
#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/gdiplus/KwGdiLib.h"
#include "model/layer/VltLayer.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/DC.h"
#include "render/engine/FillRectWithPolBrush.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintWideArea.h"

namespace {

constexpr int32_t kEscapePolls = 1000;
constexpr int32_t kBackgroundBrush = 200, kBrushTransparent = 1;
// A nested project may link back to one that is being drawn; the chain ends here.
constexpr int32_t kMaxNesting = 8;
thread_local int32_t t_nesting = 0;

bool IsExcludedFromBackground(uint16_t code) {
  switch (code) {
    case 0:
    case 2:
    case 601:
    case 602:
    case 603:
    case 604:
    case 701:
    case 702:
    case 703:
    case 704:
    case 1701:
    case 1702:
    case 1703:
    case 1704:
    case 1991:
    case 1992:
      return true;
    default:
      return false;
  }
}

int32_t LayerCount(VltPaintProject* p) {
  VltDispModeProject* tree = p ? p->GetLayerTree() : nullptr;
  return tree ? tree->GetLayerCount() : 0;
}

bool Drawable(VltPaintProject* p) { return p && LayerCount(p) > 0 && p->GetStatus() != 0; }

// The two cell arrays of one project.
struct ProjectCells {
  std::unique_ptr<VltPaintCells> polygons, wideArea;
};

}  // namespace

void VltPaint::DrawMapBackground() {
  if (m_layersOnly || m_backgroundDone || !m_defaultParams) return;
  // The lookup is not const in the parameter store; the pass only reads the record.
  PolBrush* brush = const_cast<RenderParams*>(m_defaultParams)->GetPolBrush(kBackgroundBrush, 1, nullptr);
  if (!brush) return;
  if (brush->Mode == kBrushTransparent) {
    m_dc->SetBkMode(gfx::TRANSPARENT);
    m_dc->SetBkColor(0xFFFFFF);
  } else {
    m_dc->SetBkMode(gfx::OPAQUE);
  }
  KwGdiContext* ctx =
      m_gdip && KwGdiLib::GetInstance()->UseForPolygons() && !(brush->GdiplusFlag & 1) ? m_gdip : nullptr;
  const RECT rc{int(std::lround(m_device.minx)) - 1, int(std::lround(m_device.miny)) - 1,
                int(std::lround(m_device.maxx)) + 2, int(std::lround(m_device.maxy)) + 2};
  FillRectWithPolBrush(ctx, *m_dc, *brush, rc);
}

void VltPaint::RunProjectStep(std::vector<VltPaintLayerEntry>& list, VltPaintCells* polygons, VltPaintCells* wide) {
  if (m_dispMode && m_dispMode->Block()[DispModeBlockAt::DrawLayerMode] && !m_layersOnly)
    DrawLayerSteps(list, polygons, wide);
  else
    DrawStep(list, polygons, wide);
}

int32_t VltPaint::Paint(int32_t) {
  if (!m_dc || !m_project || !m_dispMode) return 0;
  if (m_view.width <= 0 || m_view.height <= 0) return 0;
  // Wait (a bounded while) for a held Escape to be let go.
  gfx::CancelPoller& poller = Poller();
  bool escape = poller.EscapePressed();
  for (int32_t i = 0; escape && i < kEscapePolls; ++i) escape = poller.EscapePressed();
  if (m_settings.checkKill && escape) return 0;
  if (LayerCount(m_project) <= 0) return 0;

  VltLayer* const current = m_project->GetCurrentLayer();
  UpdateViewTransform();
  SetCurrentLayer(current);
  UpdateViewTransform();
  m_currentLayer = current;
  if (!m_layersOnly && m_dispMode->Block()[DispModeBlockAt::Wai]) m_neighbours->Surfaces().PreloadWaiTiles(*this);
  DrawMapBackground();
  m_dc->SetBkMode(gfx::TRANSPARENT);

  const DispModeBlock& block = m_dispMode->Block();
  const bool align = block[DispModeBlockAt::ChukiAlign] != 0;
  (void)align;
  const int32_t back = m_layersOnly ? 0 : block[DispModeBlockAt::BackProject];
  enum { kInterleaved, kAfter, kAt51 } placement = (back & 8) ? kAt51 : (back & 4) ? kAfter : kInterleaved;
  const bool backOn = (back & 1) != 0;

  auto makeCells = [&](VltPaintProject* p) {
    ProjectCells c;
    c.polygons = std::make_unique<VltPaintCells>(size_t(LayerCount(p)) + 1);
    VltPaintWideArea* set = m_neighbours->WideArea().WideAreaSet(*this);
    const int32_t wa = set ? set->CountRegisteredLayers() : 0;
    c.wideArea = std::make_unique<VltPaintCells>(size_t(std::max(0, wa)));
    return c;
  };
  ProjectCells own = makeCells(m_project);
  std::vector<ProjectCells> bkCells;
  if (backOn)
    for (int32_t j = 0; j < m_project->GetBkProjectCount(); ++j) {
      VltPaintProject* bk = m_project->GetBkProject(j);
      bkCells.push_back(Drawable(bk) ? makeCells(bk) : ProjectCells{});
    }

  std::vector<VltPaintLayerEntry> list;
  BuildLayerDrawList(m_project, list, m_visibilityOverrides);
  m_stepPositions.clear();
  for (size_t i = 0; i < m_drawOrder.size(); ++i)
    if (!m_drawOrder[i].skip) m_stepPositions.emplace(m_drawOrder[i].code, int32_t(i));

  // One step for the background projects, last to first, with the members swapped.
  auto backgroundStep = [&]() {
    VltPaintProject* const savedProject = m_project;
    VltDispMode* const savedMode = m_dispMode;
    const int32_t savedGiven = m_dispModeGiven, savedRange = m_scaleRangeControl;
    m_scaleRangeControl = 1;
    for (size_t j = bkCells.size(); j-- > 0;) {
      VltPaintProject* bk = savedProject->GetBkProject(int32_t(j));
      if (!Drawable(bk) || !bkCells[j].polygons || !IsInScaleRange(bk->GetScaleControl())) continue;
      m_project = bk;
      if ((back & 2) && bk->GetDispMode()) {
        m_dispMode = bk->GetDispMode();
        m_dispModeGiven = 0;
      }
      std::vector<VltPaintLayerEntry> bkList;
      BuildLayerDrawList(bk, bkList, m_visibilityOverrides);
      RunProjectStep(bkList, bkCells[j].polygons.get(), bkCells[j].wideArea.get());
      m_dispMode = savedMode;
    }
    m_project = savedProject;
    m_dispMode = savedMode;
    m_dispModeGiven = savedGiven;
    m_scaleRangeControl = savedRange;
  };

  const DrawOrderCodes order = m_drawOrder;
  for (const _VltPaintDrawOrder& e : order) {
    m_currentStep = e.code;
    if (e.skip) continue;
    if (CheckCancel()) break;
    if (backOn && placement == kInterleaved) {
      if (!IsExcludedFromBackground(e.code)) backgroundStep();
      if (CheckCancel()) break;
    } else if (backOn && placement == kAt51 && e.code == 51) {
      for (const _VltPaintDrawOrder& b : order) {
        if (b.skip || IsExcludedFromBackground(b.code)) continue;
        m_currentStep = b.code;
        backgroundStep();
      }
      m_currentStep = 51;
      if (CheckCancel()) break;
      continue;
    }
    RunProjectStep(list, own.polygons.get(), own.wideArea.get());
  }

  if (backOn && placement == kAfter && !m_cancelled) {
    VltPaintProject* const savedProject = m_project;
    VltDispMode* const savedMode = m_dispMode;
    const int32_t savedGiven = m_dispModeGiven, savedRange = m_scaleRangeControl;
    m_scaleRangeControl = 1;
    for (size_t j = bkCells.size(); j-- > 0;) {
      VltPaintProject* bk = savedProject->GetBkProject(int32_t(j));
      if (Drawable(bk) && bkCells[j].polygons && IsInScaleRange(bk->GetScaleControl())) {
        m_project = bk;
        if ((back & 2) && bk->GetDispMode()) {
          m_dispMode = bk->GetDispMode();
          m_dispModeGiven = 0;
        }
        std::vector<VltPaintLayerEntry> bkList;
        BuildLayerDrawList(bk, bkList, m_visibilityOverrides);
        for (const _VltPaintDrawOrder& b : order) {
          if (b.skip || IsExcludedFromBackground(b.code) || (b.code >= 1101 && b.code <= 1523)) continue;
          if (CheckCancel()) break;
          m_currentStep = b.code;
          RunProjectStep(bkList, bkCells[j].polygons.get(), bkCells[j].wideArea.get());
          if (b.code >= 101 && b.code <= 523) {
            m_currentStep = uint16_t(b.code + 1000);
            RunProjectStep(bkList, bkCells[j].polygons.get(), bkCells[j].wideArea.get());
            m_currentStep = b.code;
          }
        }
        m_dispMode = savedMode;
      }
      if (CheckCancel()) break;
    }
    m_project = savedProject;
    m_dispMode = savedMode;
    m_dispModeGiven = savedGiven;
    m_scaleRangeControl = savedRange;
  }

  own.polygons->Clear();
  own.wideArea->Clear();
  bkCells.clear();
  DrawCredit(nullptr);
  SetCurrentLayer(current);
  UpdateViewTransform();
  return m_cancelled ? 0 : 1;
}

void VltPaint::PaintWideAreaImagesOnly() {
  if (!m_project || m_view.width <= 0 || m_view.height <= 0) return;
  gfx::CancelPoller& poller = Poller();
  bool escape = poller.EscapePressed();
  for (int32_t i = 0; escape && i < kEscapePolls; ++i) escape = poller.EscapePressed();
  UpdateViewTransform();
  SetCurrentLayer(m_project->GetCurrentLayer());
  UpdateViewTransform();
  m_neighbours->Surfaces().DrawWideAreaImageSet(*this);
}

void VltPaint::PaintNestedProject(VltPaintProject* project) {
  VltPaintProject* const savedProject = m_project;
  VltLayer* const savedCurrent = m_currentLayer;
  VltDispMode* const savedMode = m_dispMode;
  const int32_t savedGiven = m_dispModeGiven, savedRange = m_scaleRangeControl, savedDone = m_backgroundDone,
                savedNoCredit = m_noCredit;
  const DrawOrderCodes savedOrder = m_drawOrder;
  m_scaleRangeControl = 1;
  m_project = project;
  if (t_nesting < kMaxNesting && Drawable(project) && IsInScaleRange(project->GetScaleControl()) &&
      project->GetDispMode()) {
    m_dispMode = project->GetDispMode();
    m_dispMode->CopyDrawOrder(m_drawOrder);
    m_dispModeGiven = 0;
    m_backgroundDone = 1;
    m_noCredit = 1;
    ++t_nesting;
    Paint(1);
    --t_nesting;
  }
  m_project = savedProject;
  m_currentLayer = savedCurrent;
  m_dispMode = savedMode;
  m_drawOrder = savedOrder;
  m_dispModeGiven = savedGiven;
  m_scaleRangeControl = savedRange;
  m_backgroundDone = savedDone;
  m_noCredit = savedNoCredit;
  UpdateViewTransform();
  if (m_project) SetCurrentLayer(m_project->GetCurrentLayer());
  UpdateViewTransform();
}
