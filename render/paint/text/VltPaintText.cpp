// One label onto the map: its font turned into a device font for the paint's resolution
// and scale, size limits, rotation, the anchor and offsets, and the hand-over to the text
// painter. A text that begins with "@@" names a point symbol drawn in its place.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/KwNumFormat.h"
#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerAttrDisplay.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/DC.h"
#include "render/engine/PntPatDraw.h"
#include "render/engine/VltLabelFrame.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int kMaxSymbolPatterns = 100;
constexpr int32_t kAlignNone = 15;
constexpr int32_t kAlignRight = 2, kAlignHCentre = 1, kAlignBottom = 8, kAlignVCentre = 4;

double RecordDouble(const std::array<uint8_t, 40>& r, size_t at) {
  double v;
  std::memcpy(&v, r.data() + at, 8);
  return v;
}

}  // namespace

void VltPaint::SetTextSizeLimits(double minMm, double maxMm, int32_t minFix, int32_t maxFix) {
  m_minTextMm = minMm;
  m_maxTextMm = maxMm;
  m_minTextFix = minFix;
  m_maxTextFix = maxFix;
}

const gfx::Font& VltPaint::CachedLabelFont(const LOGFONTW& lf) {
  // One device font per change of the font's bytes.
  if (!m_labelFont || std::memcmp(&m_labelFontLog, &lf, sizeof(LOGFONTW)) != 0) {
    m_labelFontLog = lf;
    m_labelFont = gfx::Font(lf);
    ++m_labelFontsMade;
  }
  return *m_labelFont;
}

int32_t VltPaint::DrawLabelText(const LabelDrawArgs& a) {
  if (!m_dc) return 0;
  gfx::DC& dc = *m_dc;
  COLORREF color = a.color;
  if (FilterColor(color)) return 0;
  if ((a.align & 0xF) == kAlignNone || a.align == kAlignNone) return 0;
  const RenderParams* params = a.params ? a.params : m_systemParams;
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;

  // Working font and sizes in device pixels.
  LOGFONTW lf = a.font;
  lf.lfQuality = gfx::PROOF_QUALITY;
  const int32_t ratioNum = m_settings.logPointAdj ? 72 : 96;
  LabelSizeRequest size;
  size.height = double(lf.lfHeight) * dpi / ratioNum;
  size.width = double(lf.lfWidth) * dpi / ratioNum;
  // Sizes come from stored font records: scaled in 64 bits, so a huge one cannot overflow.
  auto scaled = [&](int32_t v) {
    return int32_t(std::clamp<int64_t>(int64_t(v) * int32_t(dpi) / ratioNum, INT32_MIN, INT32_MAX));
  };
  lf.lfHeight = scaled(lf.lfHeight);
  lf.lfWidth = scaled(lf.lfWidth);
  bool fixedPitch = false;
  std::array<uint8_t, 40> record{};
  if (a.sizeRecord) {
    FilterTextSize(a.sizeRecord, record);
    int32_t flags;
    std::memcpy(&flags, record.data() + 4, 4);
    fixedPitch = (flags & 1) != 0;
    const double adj = m_settings.logPointAdj ? 4.0 / 3.0 : 1.0;
    const double hMm = RecordDouble(record, 16), wMm = RecordDouble(record, 24), sMm = RecordDouble(record, 32);
    size.height = -hMm / 25.4 * dpi * adj;
    size.width = std::abs(wMm / 2 / 25.4 * dpi * adj);
    lf.lfHeight = int32_t(size.height);
    lf.lfWidth = int32_t(size.width);
    size.spacing = sMm / 25.4 * dpi;
    size.pitch = fixedPitch ? (sMm + wMm) / 25.4 * dpi : size.spacing;
  }
  if (size.height == 0) return 0;
  if (!a.sizeFix && m_symbolScale > 0) size.mapFactor = m_layerScale / m_symbolScale;
  size.minHeight = m_minTextMm * dpi / 25.4;
  size.maxHeight = m_maxTextMm * dpi / 25.4;
  size.minFix = m_minTextFix != 0;
  size.maxFix = m_maxTextFix != 0;
  if (!FitLabelSize(size)) return 0;
  const double fontW = fixedPitch && m_settings.fixPitchAdj ? size.width * 0.8 : size.width;
  lf.lfHeight = m_settings.lfHeightFloor ? int32_t(size.height) : KwRound(size.height);
  lf.lfWidth = m_settings.lfHeightFloor ? int32_t(fontW) : KwRound(fontW);

  // Rotation.
  const double v = m_sysEnv.rotText && !a.noViewRotation ? m_rotationDeg : 0;
  const double angle = a.angle + v;
  lf.lfEscapement = lf.lfOrientation = KwRound(angle * 10);
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  lf.lfPitchAndFamily = std::min<uint8_t>(lf.lfPitchAndFamily, 2);
  if (m_textNonAntialiased) lf.lfQuality = gfx::NONANTIALIASED_QUALITY;

  const gfx::Font previousFont = dc.SelectObject(CachedLabelFont(lf));
  const COLORREF previousColor = dc.SetTextColor(color);

  // A text box whose style refuses the view's scale hides the label.
  if (a.box && params) {
    const TextBox* tb = const_cast<RenderParams*>(params)->GetTextBox(a.box->frameKind, 1, nullptr);
    if (tb && !IsInScaleRange(tb->Scale)) {
      dc.SelectObject(previousFont);
      dc.SetTextColor(previousColor);
      return 0;
    }
  }

  POINT anchor;
  if (a.deviceAnchor) {
    anchor = {KwRound(a.anchor[0]), KwRound(a.anchor[1])};
  } else {
    WorldToDevicePt(_FPOINT{a.anchor[0], a.anchor[1]}, anchor);
  }
  const int32_t align = a.align & 0xF;
  if (a.pixelOffset && !a.box) {
    const double dx = a.pixelOffset->x, dy = a.pixelOffset->y;
    const double ax = (align & kAlignRight) ? -dx : (align & kAlignHCentre) ? 0 : dx;
    const double ay = (align & kAlignBottom) ? -dy : (align & kAlignVCentre) ? 0 : dy;
    if (angle == 0) {
      anchor.x += int32_t(ax);
      anchor.y += int32_t(ay);
    } else if ((align & (kAlignHCentre | kAlignVCentre)) != (kAlignHCentre | kAlignVCentre)) {
      const double r = angle * kPi / 180;
      anchor.x = int32_t(anchor.x + ax * std::cos(r) + ay * std::sin(r));
      anchor.y = int32_t(anchor.y - ax * std::sin(r) + ay * std::cos(r));
    }
  }

  // Box scale factors: a box that scales with the map follows the view scale; its lines
  // follow the reference scale unless sizes are fixed.
  const double boxScale = a.box && a.box->fixedSize == 0 && m_scale > 0 ? m_layerScale / m_scale : 1.0;
  const double boxLineScale = a.box && !a.sizeFix && m_symbolScale > 0 ? m_layerScale / m_symbolScale : 1.0;

  VltTextPainter& painter = *m_textPainter;
  painter.dpi = dpi;
  painter.gdip = m_gdip;

  if (IsSymbolText(a.text)) {
    DrawSymbolText(a.text, lf, size.height, a.angle, v, color, anchor, a.noViewRotation);
    dc.SelectObject(previousFont);
    dc.SetTextColor(previousColor);
    return 1;
  }

  KwString text(a.text);
  CutLabelText(text);
  painter.fontOffsetStack.push_back({painter.fontOffsetX, painter.fontOffsetY});
  const int32_t savedTate = painter.tateFontMode;
  if (m_drawLayer) {
    painter.fontOffsetX = m_drawLayer->GetKeyDouble(u"@FontOffsetX", 0);
    painter.fontOffsetY = m_drawLayer->GetKeyDouble(u"@FontOffsetY", 0);
    const int32_t tate = m_drawLayer->GetKeyInt(u"@TateFontMode", -999);
    if (tate != -999 && tate != painter.tateFontMode) painter.tateFontMode = tate;
  }
  double heightOverride = size.height;
  const int32_t chukiAlign = m_dispMode ? m_dispMode->Block()[DispModeBlockAt::ChukiAlign] : 0;
  painter.DrawLabel(dc, anchor, text, lf, size.pitch, size.spacing, a.sizeRecord ? 1 : 0, fixedPitch ? 1 : 0, angle,
                    align, a.box, params, boxScale, chukiAlign ? 0 : 1, v, a.edgeWord, a.noTextAlign, boxLineScale,
                    a.noGdiplus, a.textKind, a.lineSpacing, a.alpha, &heightOverride);
  painter.fontOffsetX = painter.fontOffsetStack.back().x;
  painter.fontOffsetY = painter.fontOffsetStack.back().y;
  painter.fontOffsetStack.pop_back();
  painter.tateFontMode = savedTate;
  dc.SelectObject(previousFont);
  dc.SetTextColor(previousColor);
  if (a.textKind > 1 && CheckCancel()) return -1;
  return 1;
}

int32_t VltPaint::DrawSymbolText(KwStringView text, const LOGFONTW&, double height, double angle, double viewAngle,
                                 COLORREF color, POINT anchor, int32_t noViewRotation) {
  SymbolTextRef ref;
  if (!m_dc || !ParseSymbolText(text, ref) || !m_project) return 0;
  RenderParams* params = const_cast<RenderParams*>(m_project->FindRenderParams(ref.setName));
  if (!params) return 0;
  PntPat* found[kMaxSymbolPatterns];
  const int n = params->FindPntPats(ref.code, found, kMaxSymbolPatterns, nullptr);
  const PntPat* pick = nullptr;
  for (int i = 0; i < n && !pick; ++i)
    if (IsInScaleRange(found[i]->Scale) && PntPat::GetImageKind(found[i]) != 0) pick = found[i];
  if (!pick) return 0;
  PntPat copy;
  PntPat::CopyFrom(&copy, pick);
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const double h = std::abs(height);
  const int kind = PntPat::GetImageKind(&copy) & 3;
  KwGdiContext* gdip = m_gdip;
  const _FRECT& clip = m_clipDevice;
  if (kind == 2) {
    double a = angle + viewAngle;
    switch (ref.turn) {
      case u'R':
        a = angle + m_rotationDeg;
        break;
      case u'T':
        a = angle + viewAngle;
        break;
      case u'S':
        a = angle + (m_sysEnv.rotSymbol && !noViewRotation ? m_rotationDeg : 0);
        break;
      case u'N':
        a = angle;
        break;
      default:
        break;
    }
    // The symbol is as wide as the text is high: c pixels per symbol unit. Its box about
    // its origin (y upwards) must reach the clip rectangle.
    VSymbolHeader head;
    if (!head.Read(BlobBytes(copy.Image))) return 0;
    const double left = std::min(head.Rect[0], head.Rect[2]), right = std::max(head.Rect[0], head.Rect[2]);
    const double bottom = std::min(head.Rect[1], head.Rect[3]), top = std::max(head.Rect[1], head.Rect[3]);
    if (!(right - left > 0) || !(h > 0)) return 0;
    const double c = h / (right - left);
    const double x0 = anchor.x - (copy.Spot.x - left) * c, x1 = anchor.x + (right - copy.Spot.x) * c;
    const double y0 = anchor.y - (top - copy.Spot.y) * c, y1 = anchor.y + (copy.Spot.y - bottom) * c;
    if (x1 < clip.minx || x0 > clip.maxx || y1 < clip.miny || y0 > clip.maxy) return 0;
    copy.Factor = float(c / (dpi / 25.4));
    copy.FactorY = 0;
    // The turn goes into the copy's own image: the rendering parameters stay as they were.
    auto image = std::make_shared<std::vector<uint8_t>>(*copy.Image);
    const float turn = float(a);
    std::memcpy(image->data() + 40, &turn, 4);
    copy.Image = image;
    // A symbol kept off the anti-aliased path takes the label's colour in place of its own.
    if (copy.GdiplusFlag & 1) {
      gdip = nullptr;
      copy.ColorOverride |= 1;
    }
    DrawPntPat(gdip, *m_dc, copy, anchor, 1.0, int(dpi), 0, 1.0, color, 0);
    return 1;
  }
  // A bitmap of bw x bh pixels (authored at 96 dpi): drawn when its box reaches the clip
  // rectangle, |h| wide as millimetres at 96 dpi.
  const auto dib = BlobBytes(copy.Image);
  if (dib.size() < 12) return 0;
  int32_t bw, bh;
  std::memcpy(&bw, dib.data() + 4, 4);
  std::memcpy(&bh, dib.data() + 8, 4);
  if (bw <= 0 || !(h > 0)) return 0;
  const double fx = h / 25.4 * dpi, fy = fx * std::abs(double(bh)) / bw;
  if (anchor.x + fx < clip.minx || anchor.x - fx > clip.maxx || anchor.y + fy < clip.miny || anchor.y - fy > clip.maxy)
    return 0;
  copy.Factor = 1;
  if (copy.GdiplusFlag & 1) {
    gdip = nullptr;
    copy.ColorOverride |= 1;  // drawn with no override colour all the same (-1)
  }
  DrawPntPat(gdip, *m_dc, copy, anchor, 1.0, int(dpi), 0, h / (bw / 96.0 * 25.4), kNoOverrideColor, angle + viewAngle);
  return 1;
}

int32_t VltPaint::PickLabelAnchor(const UnionLabelPos* members, int32_t count, int32_t anchorMode) {
  return PickUnionLabelMember(members, count, anchorMode);
}

bool VltPaint::IsLabelSizeDrawable(const AttrFieldSlots& t, int32_t sizeFix, const LOGFONTW& font) const {
  if (t.v[AttrFieldSlots::kFont] >= 0 || t.v[AttrFieldSlots::kTextSize] >= 0 || t.v[AttrFieldSlots::kNoteCount] > 0 ||
      t.v[AttrFieldSlots::kNoteBCount] > 0)
    return true;
  const int32_t dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  double h = double(int64_t(font.lfHeight) * dpi / 96);
  if (!sizeFix && m_scale > 0) h = KwRound(h * m_layerScale / m_scale);
  const double a = std::abs(h), m = m_minTextMm * dpi / 25.4, M = m_maxTextMm * dpi / 25.4;
  if (!m_minTextFix && (m > a || a < 3)) return false;
  if (!m_maxTextFix && M > 0 && a > M) return false;
  return true;
}
