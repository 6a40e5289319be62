// The map view's commands and their update states, and the requests other windows send it.
#include <cstring>

#include "app/doc/CTrHoundDoc.h"
#include "app/tiles/TileCommands.h"
#include "app/view/CTrHoundView.h"
#include "model/base/DispModeBlock.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"

namespace {
constexpr uint32_t kFit = 42101, kZoomIn = 42102, kZoomOut = 42103, kBefore = 42109, kAfter = 42110;
constexpr uint32_t kScroll1 = 42121, kScroll5 = 42125, kScroll9 = 42129, kScrollBars = 42134, kIndirect = 42144;
constexpr uint32_t kSync0 = 42190, kSync2 = 42192, kSyncOp0 = 42193, kSyncOp1 = 42194, kSplit = 42199;
constexpr uint32_t kZoomMoveTool = 42105;
// The hidden scroll bars' range (the shown ones span several times that).
constexpr int32_t kShownRange = 100000;

// The tile layer's check state of a web-tile command; false when the id is not one of them.
bool TileCheck(const VltCJBK* tiles, uint32_t id, int& check) {
  auto band = [&](int code) { return tiles && tiles->IsZoomBandMap(code) ? 1 : 0; };
  switch (id) {
    case 41050: check = tiles && tiles->IsOldGridMode(); return true;
    case 41051: check = tiles && tiles->IsMapSet(0); return true;
    case 41211: check = band(0); return true;
    case 41212: check = band(2); return true;
    case 41213: check = band(3); return true;
    case 41214: check = band(5); return true;
    case 41221: check = band(10); return true;
    case 41222: check = band(11); return true;
    case 41223: check = band(12); return true;
    case 41224: check = band(13); return true;
    case 41225: check = band(15); return true;
    case 41229: check = tiles && tiles->IsUniformXyzMode(); return true;
    case 41062: check = tiles && !(tiles->monotone & 1); return true;
    case 41069: check = tiles && tiles->zoomEffect != 0; return true;
    default: break;
  }
  if (id >= 41063 && id <= 41066) {
    // Monotone with a contrast reduction of 0, 20, 40 or 60.
    check = tiles && (tiles->monotone & 1) && tiles->contrastReduction == int32_t(id - 41063) * 20;
    return true;
  }
  if (id >= 41053 && id <= 41058) {
    check = tiles && tiles->IsMapSet(int(id - 41052));
    return true;
  }
  return false;
}
}  // namespace

bool CTrHoundView::ScrollBarsShown() {
  int32_t minimum = 0, maximum = 0;
  return m_host && m_host->GetHScrollRange(minimum, maximum) && int64_t(minimum) + kShownRange < maximum;
}

void CTrHoundView::OnViewCommand(uint32_t id) {
  if (id == kFit) {
    FitAll();
    Redraw(0);
  } else if (id == kBefore) {
    PreviousView();
  } else if (id == kAfter) {
    NextView();
  } else if (id >= kScroll1 && id <= kScroll9) {
    if (id == kScroll5) {
      if (m_doc) m_doc->OnCommandRange(kZoomMoveTool);
      return;
    }
    // The keypad's layout: 1 is bottom left, 9 top right.
    const int32_t n = int32_t(id - kScroll1);
    ScrollBySteps((n % 3 - 1) * 2, (n / 3 - 1) * 2);
  } else if (id == kScrollBars) {
    if (ScrollBarsShown()) {
      m_scrollUpdate = true;
      SetScrollBarsOn(false);
      m_scrollUpdate = false;
    } else {
      m_scrollBarsOn = true;
      UpdateScrollBars();
    }
    ResetToClient();
  } else if (id == kIndirect) {
    if (VltDispMode* mode = GetDispMode()) {
      uint8_t& flag = mode->Block()[DispModeBlockAt::IndirectDraw];
      flag = flag == 0 ? 1 : 0;
      // The choice is kept for the next start.
      if (IsMainView())
        if (VltMgr* system = VltMgr::GetSystemProject()) system->SetModified(1);
    }
  } else if (id >= kSync0 && id <= kSync2) {
    if (m_doc) m_doc->SetViewSyncMode(int32_t(id - kSync0));
  } else if (id == kSyncOp0 || id == kSyncOp1) {
    if (m_doc) m_doc->SetViewSyncModeOp(int32_t(id - kSyncOp0));
  } else if (id == kSplit) {
    if (m_doc) m_doc->SetSplitView(-1);
  }
}

void CTrHoundView::OnViewCommandUI(KwCmdUI& ui) {
  if (!HasProjectLayers()) {
    ui.Enable(false);
    return;
  }
  const uint32_t id = ui.id;
  ui.Enable(true);
  int check = 0;
  if (id == kZoomIn) {
    ui.Enable(CanZoomIn());
  } else if (id == kZoomOut) {
    ui.Enable(CanZoomOut());
  } else if (id == kBefore) {
    ui.Enable(m_historyCount >= 2);
  } else if (id == kAfter) {
    ui.Enable(m_historySize >= m_historyCount + 1);
  } else if (id == kScrollBars) {
    ui.SetCheck(ScrollBarsShown() ? 1 : 0);
  } else if (id == kIndirect) {
    VltDispMode* mode = GetDispMode();
    ui.SetCheck(mode && mode->Block()[DispModeBlockAt::IndirectDraw] != 0 ? 1 : 0);
  } else if (id >= kSync0 && id <= kSyncOp1) {
    // The split rule: the splitter decides; without one nothing is enabled or checked.
    const int32_t panes = m_host ? m_host->SplitterPanes() : -1;
    if (panes < 0 || !m_doc) {
      ui.Enable(false);
      return;
    }
    const bool op = id >= kSyncOp0;
    const int32_t value = op ? int32_t(id - kSyncOp0) : int32_t(id - kSync0);
    ui.SetCheck((op ? m_doc->GetViewSyncModeOp() : m_doc->GetViewSyncMode()) == value ? 1 : 0);
    ui.Enable(panes >= 2 && (!op || m_doc->GetViewSyncMode() != 0));
  } else if (id == kSplit) {
    ui.SetCheck(m_doc && m_doc->IsSplitView() ? 1 : 0);
  } else {
    // The tile layer of this view: the sub view has its own.
    VltCJBK* tiles = IsMainView() ? MainTileLayer(GetMgr()) : SubTileLayer(GetMgr());
    if (TileCheck(tiles, id, check)) {
      ui.SetCheck(check);
    } else if (const int32_t state = TileCommandCheck(tiles, id); state >= 0) {
      ui.SetCheck(state);
      // A kind entry shows the kind's name; one beyond the preset patterns has nothing to show.
      if (id >= 41241 && id <= 41249) {
        const KwString label = TileKindLabel(tiles, int32_t(id - 41241));
        if (label.empty())
          ui.Enable(false);
        else
          ui.SetText(label);
      }
    }
  }
}

int32_t CTrHoundView::OnScrollBarMessage(intptr_t wParam, intptr_t lParam) {
  if (wParam != 0 && lParam != 0) {
    m_scrollBarsOn = true;
    UpdateScrollBars();
    return 1;
  }
  if (wParam != 0) {
    m_scrollUpdate = true;
    SetScrollBarsOn(false);
    m_scrollUpdate = false;
    ResetToClient();
    return 0;
  }
  int32_t minimum = 0, maximum = 0;
  return m_host && m_host->GetHScrollRange(minimum, maximum) && minimum < maximum ? 1 : 0;
}

int32_t CTrHoundView::OnElevationResult(bool ok, double metres) {
  if (m_doc && m_doc->GetFrame())
    m_doc->GetFrame()->SetPaneText(5, ok ? KwFormat(u"%5.1f (m)", metres) : KwString(u"*****"));
  return 0;
}

int32_t CTrHoundView::OnZoomBarNotify(int32_t kind, int32_t value) {
  if (kind == 1) {
    // The frame sets the preset scale of that zoom level (levels count down from 30019).
    if (m_host) {
      m_host->SendFrameCommand(uint32_t(30019 - value));
      m_host->UpdateNow();
    }
  } else if (kind == 2) {
    switch (value) {
      case 1: ScrollVert(2); break;
      case 2: ScrollVert(3); break;
      case 3: ScrollHorz(2); break;
      case 4: ScrollHorz(3); break;
      default: break;
    }
  }
  return 0;
}

uint32_t CTrHoundView::OnGetScaleMessage() {
  if (!m_transformReady || !HasProjectLayers()) return 0;
  const float scale = float(m_scale);
  uint32_t bits = 0;
  std::memcpy(&bits, &scale, sizeof bits);
  return bits;
}
