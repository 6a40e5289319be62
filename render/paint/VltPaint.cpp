// The painter object: settings, construction, cancellation, symbol colours, web failure
// counts and the caller modes.
#include "render/paint/VltPaint.h"

#include <chrono>

#include "foundation/KwProfile.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/image/KwWIC.h"
#include "graphics/mask/PolyMaskBuf.h"
#include "graphics/mask/PolyMaskOp.h"
#include "platform/gfx/CancelPoller.h"
#include "render/label/VltTextPainter.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";
constexpr COLORREF kNoColor = 0xFFFFFFFF;
constexpr uint32_t kPeekIntervalMs = 3000;
constexpr int32_t kMinImageSizeMiB = 4;
constexpr int32_t kHttpOk = 200;

int32_t Int(const char16_t* key, int32_t def) { return KwGetProfileInt(kSection, key, def); }
double Dbl(const char16_t* key, double def) { return KwGetProfileDouble(kSection, key, def); }
COLORREF Clr(const char16_t* key, COLORREF def) { return KwGetProfileColor(kSection, key, def); }

const RenderParams*& SystemParamsSlot() {
  static const RenderParams* params = nullptr;
  return params;
}

thread_local int t_pumpDepth = 0;

}  // namespace

// ---- settings -------------------------------------------------------------------------------

VltPaintSettings VltPaintSettings::Read() {
  VltPaintSettings s;
  s.fastPrint = Int(u"FastPrint", 1);
  s.fastPaint = Int(u"FastPaint", 1);
  s.fastPolFill = Int(u"FastPolFill", 1);
  s.polCenterPointMode = Int(u"PolCenterPointMode", 0);
  s.noMaskBlt = Int(u"NoMaskBlt", 0);
  s.maxPolChildFill = Int(u"MaxPolChildFill", 30000);
  s.fastChildProc = Int(u"FastChildProc", 0);
  s.compassGamma = Int(u"CompassGamma", 0);
  s.semiCoordConv = Int(u"SemiCoordConv", 1);
  s.nullPenHideArrow = Int(u"NullPenHideArrow", 0);
  s.imageDrawMode = Int(u"ImageUltraFine", 1) ? 3 : 0;
  s.symFixWidth = Int(u"SymFixWidth", 0);
  s.symWidthFactor = Dbl(u"SymWidthFactor", 1.0);
  s.symColor = Clr(u"SymColor", kNoColor);
  s.symColor500 = Clr(u"SymColor500", kNoColor);
  s.symColor1000 = Clr(u"SymColor1000", kNoColor);
  s.symColor2500 = Clr(u"SymColor2500", kNoColor);
  s.checkKill = Int(u"CheckKill", 1);
  s.checkPeek = Int(u"CheckPeek", 1);
  s.logPointAdj = Int(u"LogPointAdj", 0);
  s.fixPitchAdj = Int(u"FixPitchAdj", 1);
  s.textOverPrintMode = Int(u"TextOverPrintMode", 0);
  s.symOverPrintMode = Int(u"TextOverPrintMode", 0);
  s.hMeshTextPX = Int(u"HMeshTextPX", 35);
  s.hMeshTextPY = Int(u"HMeshTextPY", 20);
  s.maxImageSize = std::max(Int(u"MaxImageSize", 64), kMinImageSizeMiB);
  s.maxImageLogPixels = Int(u"MaxImageLogPixels", 0);
  s.maxWMSpx = Int(u"MaxWMSpx", 900);
  s.wmtsGdiP = Int(u"WMTSGdiP", 0);
  s.wvecFontColor = Clr(u"WvecFontColor", 0x80000000);
  s.multiArcId = Int(u"MultiArcId", 0);
  s.drawPatRect = Int(u"DrawPatRect", 1);
  s.bkPicResoFactor = Dbl(u"BkPicResoFactor", 1.0);
  s.ccth = Dbl(u"CCTH", 1.5);
  s.sfont = Dbl(u"SFONT", 0.8);
  s.hMargin = Dbl(u"HMARGIN", 0.75);
  s.vMargin = Dbl(u"VMARGIN", 0.25);
  s.ovMargin1 = Dbl(u"OVMARGIN1", 0.1);
  s.ovMargin2 = Dbl(u"OVMARGIN2", 0.9);
  s.aaNoCut = Int(u"AANoCut", 0);
  s.aaCutMode = Int(u"AACutMode", 0);
  s.aaDebug = Int(u"AADebug", 0);
  s.textNonAntialiased = Int(u"TEXT_NONANTIALIASED", 0);
  s.moireFix = Int(u"MoireFix", 0);
  s.lineSymbolGdip = Int(u"LineSymbolGDIP", 1);
  s.cjbkGp = Int(u"CJBKGP", 2);
  s.cjbkDpi = Int(u"CJBKDPI", 150);
  s.cjBkFixLevel = Int(u"CjBkFixLevel", 0);
  const int32_t firstBar = KwGetProfileInt(u"ScaleBar", u"Mode", 0);
  s.scaleBarMode = KwGetProfileInt(u"ScaleBar2", u"Mode", firstBar);
  s.defaultTextAlign = Int(u"DefautlTextAlign", 0);
  s.hatchMag = Int(u"HatchMag", 1);
  s.hatchRate = Dbl(u"HatchRate", 1.0);
  s.lfHeightFloor = Int(u"lfHeightFloor", 1);
  s.polSymMode = Int(u"PolSymMode", 0);
  return s;
}

// ---- construction ---------------------------------------------------------------------------

void VltPaint::SetSystemRenderParams(const RenderParams* params) { SystemParamsSlot() = params; }

VltPaint::VltPaint()
    : m_settings(VltPaintSettings::Read()),
      m_transform(std::make_unique<VltViewTransform>()),
      m_baseTransform(std::make_unique<VltViewTransform>()),
      m_textPainter(std::make_unique<VltTextPainter>()),
      m_maskOp(std::make_unique<PolyMaskOp>()),
      m_maskBuf(std::make_unique<PolyMaskBuf>()),
      m_codec(std::make_unique<KwWIC>()) {
  m_systemParams = SystemParamsSlot();
  m_fastPaint = m_settings.fastPaint;
  m_hatchRate = m_settings.hatchRate;
  m_textNonAntialiased = m_settings.textNonAntialiased;
  VltPaintLineSymbols& symbols = m_neighbours->LineSymbols();
  if (symbols.Available()) symbols.SetGdiPlus(m_settings.lineSymbolGdip);
}

VltPaint::~VltPaint() = default;

// ---- cancellation ---------------------------------------------------------------------------

gfx::CancelPoller& VltPaint::Poller() {
  if (m_poller) return *m_poller;
  if (gfx::CancelPoller* p = m_neighbours->Ui().CancelPoller()) return *p;
  static gfx::NoCancelPoller never;
  return never;
}

uint32_t VltPaint::Ticks() const {
  if (m_ticks) return m_ticks();
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void VltPaint::Cancel() { m_cancelled = 1; }

int32_t VltPaint::IsCancelled() { return m_cancelled; }

int32_t VltPaint::CheckCancel() {
  gfx::CancelPoller& poller = Poller();
  if (!m_cancelled && m_settings.checkKill && poller.EscapePressed()) m_cancelled = 1;
  const uint32_t now = Ticks();
  // Unsigned difference, so that the tick counter may wrap.
  if (uint32_t(now - m_lastPeek) > kPeekIntervalMs) {
    if (m_settings.checkPeek && !InPaintPump()) {
      ++t_pumpDepth;
      poller.PumpSafeEvents();
      --t_pumpDepth;
    }
    m_lastPeek = now;
  }
  return m_cancelled;
}

bool VltPaint::InPaintPump() { return t_pumpDepth > 0; }

void VltPaint::PumpPaintMessages() {
  if (!m_settings.checkKill) return;
  // A pump inside a pump would let an event handler start drawing into the picture that is
  // being drawn; the outer pump already keeps the window alive.
  if (InPaintPump()) return;
  gfx::CancelPoller& poller = Poller();
  // Escape held while the fill pumps is the key that started nothing new: it must not
  // leave the paint cancelled.
  if (poller.EscapePressed()) m_cancelled = 0;
  poller.FlushKeyInput();
  ++t_pumpDepth;
  poller.PumpSafeEvents();
  --t_pumpDepth;
  if (poller.EscapePressed()) m_cancelled = 0;
}

// ---- symbol colours -------------------------------------------------------------------------

COLORREF VltPaint::GetSymbolColor(uint32_t styleCode, COLORREF colour) {
  const uint32_t list = (styleCode >> 20) & 0xFF;
  const bool defaultColour = colour == 0 || colour == COLORREF(-1) || colour == COLORREF(-2);
  if (!defaultColour && (m_settings.symColor >> 24) != 0x80) return colour;
  if (m_settings.symColor != kNoColor) colour = m_settings.symColor & 0xFFFFFF;
  const COLORREF perList[3] = {m_settings.symColor500, m_settings.symColor1000, m_settings.symColor2500};
  if (list >= 1 && list <= 3 && perList[list - 1] != kNoColor) colour = perList[list - 1];
  return colour;
}

// ---- caller modes ---------------------------------------------------------------------------

void VltPaint::SetPrinting(int32_t on) {
  m_printing = on;
  UpdateFastPaint();
}

void VltPaint::SetNoFastPaint(int32_t on) {
  m_noFastPaint = on;
  UpdateFastPaint();
}

void VltPaint::UpdateFastPaint() {
  if (m_noFastPaint)
    m_fastPaint = 0;
  else if (m_printing)
    m_fastPaint = m_settings.fastPrint;
}

void VltPaint::SetScreenTextRect(const _LRECT& rect) {
  m_screenText = 1;
  m_screenTextRect = rect;
}

void VltPaint::SuspendGdiContext() {
  m_suspendedGdip.push_back(m_gdip);
  m_gdip = nullptr;
}

void VltPaint::PushGdiContext(KwGdiContext* context) {
  m_suspendedGdip.push_back(m_gdip);
  m_gdip = context;
}

void VltPaint::ResumeGdiContext() {
  if (m_suspendedGdip.empty()) return;
  m_gdip = m_suspendedGdip.back();
  m_suspendedGdip.pop_back();
}

void VltPaint::AddOverlayItems(const std::vector<VltScreenOverlay*>& items) {
  m_overlayItems.insert(m_overlayItems.end(), items.begin(), items.end());
}

void VltPaint::CountHttpFailure(int32_t status) {
  if (status == 0 || status == kHttpOk) return;
  ++m_httpFailures[status];
}

int32_t VltPaint::GetHttpFailureCount(int32_t status) const {
  if (status == 0) return int32_t(m_httpFailures.size());
  auto it = m_httpFailures.find(status);
  return it == m_httpFailures.end() ? 0 : it->second;
}

// ---- operations drawn by neighbouring subsystems --------------------------------------------

void VltPaint::DrawGrid() { m_neighbours->Layout().DrawGrid(*this); }
void VltPaint::DrawAxisLabels() { m_neighbours->Layout().DrawAxisLabels(*this); }
void VltPaint::DrawAxisLabelsXY() { m_neighbours->Layout().DrawAxisLabelsXY(*this); }
void VltPaint::DrawScaleBar(int32_t mode) { m_neighbours->Decorations().DrawScaleBar(*this, mode); }
void VltPaint::DrawQRMap() { m_neighbours->Decorations().DrawQRMap(*this); }
void VltPaint::DrawLayerOverlay() { m_neighbours->Decorations().DrawLayerOverlay(*this); }
void VltPaint::DrawFlagMarks() { m_neighbours->Decorations().DrawFlagMarks(*this); }
void VltPaint::DrawHMeshes() { m_neighbours->Surfaces().DrawHMeshes(*this); }
void VltPaint::DrawTins() { m_neighbours->Surfaces().DrawTins(*this); }
void VltPaint::DrawLasPointClouds() { m_neighbours->Surfaces().DrawLasPointClouds(*this); }
void VltPaint::DrawPointClouds() { m_neighbours->PointClouds().DrawPointClouds(*this); }
