#include "render/label/VltTextPainter.h"

#include "foundation/KwCharClass.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProfileLock.h"

std::atomic<double> VltTextPainter::s_fwx{0.75};
std::atomic<double> VltTextPainter::s_fwy{0.65};
std::atomic<int32_t> VltTextPainter::s_arcArrowOrgColor{0};
std::atomic<int32_t> VltTextPainter::s_textBoxLineWidthScaleMode{0};

VltTextPainter::VltTextPainter() : textHeap(std::make_unique<VltTextHeap>(VltTextHeap::kTextLayout)) {
  constexpr const char16_t* kText = u"TextPaint";
  constexpr const char16_t* kEnv = u"SystemEnvMgr";
  KwProfileLock lock(0);
  shadowStepFactor = KwGetProfileDouble(kText, u"ShadowFactor", 1.0) * 0.02;
  edgeFactor = KwGetProfileDouble(kText, u"EdgeFactor", 1.0);
  shadowAlpha = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowAlpha", 60));
  shadowDark[0] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorDarkR", 64));
  shadowDark[1] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorDarkG", 64));
  shadowDark[2] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorDarkB", 64));
  shadowLight[0] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorLightR", 192));
  shadowLight[1] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorLightG", 192));
  shadowLight[2] = static_cast<uint8_t>(KwGetProfileInt(kText, u"ShadowColorLightB", 192));
  KwGetProfileString(htmlCss, kText, u"HtmlCss", u"");
  clipLine = KwGetProfileInt(kText, u"ClipLine", 1);
  heightCalc = KwGetProfileInt(kText, u"HeightCalc", 1);
  tateHan = KwGetProfileInt(kEnv, u"TateHan", 0);
  tateItalic = KwGetProfileInt(kEnv, u"TateItalic", 0);
  tateFontMode = KwGetProfileInt(kEnv, u"TateFontMode", 0);
  s_fwx = KwGetProfileDouble(kEnv, u"fwx", 0.75);
  s_fwy = KwGetProfileDouble(kEnv, u"fwy", 0.65);
  s_arcArrowOrgColor = KwGetProfileInt(kEnv, u"ArcArrowOrgColor", 0);
  s_textBoxLineWidthScaleMode = KwGetProfileInt(kEnv, u"TextBoxLineWidthScaleMode", 0);
  growMargin = KwGetProfileDouble(kEnv, u"AuxGrowRectMargin", 0.15);
  antiAliasV7 = KwGetProfileInt(kEnv, u"AntiAliasV7", 0);
  antiAliasFactor = KwGetProfileDouble(kEnv, u"AntiAliasFactor", 1.0);
}

VltTextPainter::~VltTextPainter() = default;

void VltTextPainter::ResetLabels() {
  textHeap->Reset();
  deferred.clear();
  drawn.clear();
}

void VltTextPainter::PopFontOffset() {
  if (fontOffsetStack.empty()) return;
  fontOffsetX = fontOffsetStack.back().x;
  fontOffsetY = fontOffsetStack.back().y;
  fontOffsetStack.pop_back();
}

SIZE VltTextPainter::Extent(gfx::DC& dc, const LOGFONTW& font, KwStringView text) const {
  if (measurer) return measurer->Extent(font, text);
  return dc.GetTextExtent(text);
}

// ---- shared helpers

_FRECT& FRectFromLRect(_FRECT& out, const _LRECT& in) {
  out.minx = in.left;
  out.miny = in.top;
  out.maxx = in.right;
  out.maxy = in.bottom;
  return out;
}

_LRECT& LRectFromFRect(_LRECT& out, const _FRECT& in) {
  out.left = KwRound(in.minx);
  out.top = KwRound(in.miny);
  out.right = KwRound(in.maxx);
  out.bottom = KwRound(in.maxy);
  return out;
}

void RotateVector(double x, double y, double s, double c, double& outX, double& outY) {
  outX = x * c - y * s;
  outY = x * s + y * c;
}

COLORREF ContrastColor(COLORREF color) {
  return RGB(static_cast<uint8_t>((GetRValue(color) + 127) % 256), static_cast<uint8_t>((GetGValue(color) + 127) % 256),
             static_cast<uint8_t>((GetBValue(color) + 127) % 256));
}

double CharSpacingWidth(KwStringView text, double spacing) {
  double sum = 0, last = 0;
  for (char16_t c : text) {
    if (c == 0) break;
    last = KwIsFullWidth(c) ? spacing : spacing / 2;
    sum += last;
  }
  return sum - last;
}

double FixedPitchRunWidth(KwStringView text, double pitch, double trailing) {
  double sum = 0;
  bool lastFull = false, any = false;
  for (size_t i = 0; i < text.size() && text[i] != 0; ++i) {
    const char16_t c = text[i];
    any = true;
    if (KwIsSurrogate(c)) {
      // A pair counts one pitch; a lone surrogate at the end takes nothing with it.
      if (i + 1 < text.size() && text[i + 1] != 0) ++i;
      sum += pitch;
      lastFull = true;
    } else if (KwIsFullWidth(c)) {
      sum += pitch;
      lastFull = true;
    } else {
      sum += pitch / 2;
      lastFull = false;
    }
  }
  if (!any) return 0;
  return sum - (lastFull ? trailing : trailing / 2);
}
