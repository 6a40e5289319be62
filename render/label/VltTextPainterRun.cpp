// Text runs with a drop shadow and an edge (halo): through the device context, or
// composed off-screen and put on the anti-aliased context.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/KwCharClass.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "render/label/VltTextPainter.h"

namespace {

// Off-screen run bitmaps larger than this on a side are not made; such runs go through
// the device context directly.
constexpr int kMaxRunBitmapSide = 16384;

bool IsBracket(char16_t c) { return c == 0xFF09 || c == 0xFF08 || c == u')' || c == u'('; }

// Supersampling factor of the anti-aliased text level.
double LevelFactor(int level) { return level == 1 ? 1.5 : level == 2 ? 2.0 : 4.0; }

// Our device context turns whole lines by the escapement and lays glyphs on their side
// through the vertical ("@") face; it has no separate glyph orientation. A font that
// turns its glyphs a quarter left over an unturned line is therefore drawn with the
// vertical face, and one that tilts a single glyph a little with the same escapement.
LOGFONTW GlyphTurnedFont(const LOGFONTW& lf) {
  LOGFONTW out = lf;
  if (lf.lfEscapement != 0 || lf.lfOrientation == 0) return out;
  if (lf.lfOrientation == 900) {
    if (!IsVerticalFace(lf)) out.SetFaceName(u"@" + lf.FaceName());
  } else if (std::abs(lf.lfOrientation) < 900) {
    out.lfEscapement = lf.lfOrientation;
  }
  return out;
}

}  // namespace

void DropVerticalMark(LOGFONTW& lf) {
  if (!IsVerticalFace(lf)) return;
  const KwString face = lf.FaceName();
  lf.SetFaceName(KwStringView(face).substr(1));
}

void VltTextPainter::BuildEdgeDisc(int32_t n) {
  if (n < 0) n = 0;
  edgeDisc.assign(static_cast<size_t>(n) + 1, 0);
  const int64_t nn = int64_t(n) * n;
  for (int32_t i = 0; i <= n; ++i) {
    // floor(sqrt(1 - i^2/n^2) * n) = floor(sqrt(n^2 - i^2)), worked out in integers.
    const int64_t v = nn - int64_t(i) * i;
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    edgeDisc[i] = static_cast<int32_t>(r);
  }
}

COLORREF VltTextPainter::ShadowShade(int32_t n, int32_t depth) const {
  auto channel = [n, depth](int dark, int light) { return static_cast<uint8_t>(dark + n * (light - dark) / depth); };
  return RGB(channel(shadowDark[0], shadowLight[0]), channel(shadowDark[1], shadowLight[1]),
             channel(shadowDark[2], shadowLight[2]));
}

void VltTextPainter::DrawShadow(gfx::DC& dc, KwStringView text, int32_t x, int32_t y, int32_t depth) {
  for (int32_t n = depth; n >= 1; --n) {
    dc.SetTextColor(ShadowShade(n, depth));
    dc.TextOut(x + n, y + n, text);
  }
}

void VltTextPainter::TextOutEffects(gfx::DC& dc, KwStringView text, COLORREF textColor, int32_t x, int32_t y,
                                    int32_t edgeWidth, int32_t shadowDepth, COLORREF edgeColor) {
  bool effect = false;
  if (shadowDepth > 0) {
    DrawShadow(dc, text, x, y, shadowDepth);
    effect = true;
  }
  if (edgeWidth > 0) {
    const int32_t e = edgeWidth;
    // The disc must be the one of this width; a table of another width is rebuilt so
    // that no entry past its end is ever read.
    if (edgeDisc.size() != static_cast<size_t>(e) + 1) BuildEdgeDisc(e);
    const int32_t step = std::clamp(e / 5, 1, 2);
    dc.SetTextColor(edgeColor);
    for (int32_t dx = -e; dx <= e; dx += step) {
      const int32_t d = edgeDisc[std::abs(dx)];
      for (int32_t dy = -d; dy <= d; dy += step) dc.TextOut(x - dx, y - dy, text);
    }
    effect = true;
  }
  if (effect) dc.SetTextColor(textColor);
  dc.TextOut(x, y, text);
}

void VltTextPainter::DrawTextRun(KwGdiContext* context, gfx::DC& dc, int32_t x, int32_t y, KwStringView textIn,
                                 const LOGFONTW& font, COLORREF textColor, int32_t e, int32_t d, COLORREF edgeColor,
                                 uint8_t opacity, uint32_t flags) {
  // The run is worked on as a copy: the vertical rules may replace characters, and the
  // caller's text must stay as it was.
  KwString text(textIn.substr(0, std::min(textIn.find(u'\0'), textIn.size())));
  if (text.empty()) return;
  const int32_t h = std::abs(font.lfHeight);
  KwGdiLib* lib = KwGdiLib::GetInstance();
  const int p41 = lib->GetParam(41), p42 = lib->GetParam(42), p43 = lib->GetParam(43), p44 = lib->GetParam(44);
  const int level = lib->GetParam(45);
  const bool aaFont = lib->UseAntiAliasFont() != 0;
  const bool vertical = IsVerticalFace(font);
  const bool firstHalf = KwIsHalfWidth(text[0]);

  // 1. Runs the device context draws as well as the composition would.
  const bool condA = p41 != 0 && tateFontMode == 0 && p42 < h && h < p43;
  const bool condB = vertical && !font.lfItalic && p44 == 0;
  const bool keepsVerticalRules =
      (flags & kTextRunIvs) || (tateHan && firstHalf) || (tateItalic && font.lfItalic && !firstHalf);
  if (!context || ((condA || condB) && (!vertical || !keepsVerticalRules))) {
    TextOutEffects(dc, text, textColor, x, y, e, d, edgeColor);
    return;
  }

  // 2. Supersampling.
  LOGFONTW lf = font;
  double S = antiAliasFactor;
  if (aaFont && level > 0) S = std::max(S, LevelFactor(level));
  if (!aaFont) lf.lfQuality = gfx::NONANTIALIASED_QUALITY;
  if (antiAliasV7 == 1 && S <= 1) {
    int m = p42 >= 32 ? p42 : 32;
    if (dpi > 72) m = static_cast<int>(m * dpi / 72);
    if (h > 0 && h <= m) S = double(m) / h;
  }
  if (!(S > 0)) S = 1;

  // 3. Bitmap size.
  const SIZE ext = Extent(dc, font, text);
  const int cx = ext.cx, cy = ext.cy;
  lf.lfHeight = static_cast<int32_t>(font.lfHeight * S);
  lf.lfWidth = static_cast<int32_t>(std::abs(font.lfWidth) * S);
  lf.lfCharSet = 1;  // DEFAULT_CHARSET
  double Wd, Hd;
  if (antiAliasV7 == 1) {
    Hd = (cy + d + 4 + 2.0 * e) * S + 32;
    Wd = (cx + cx / 4 + d + 2.0 * e) * S + 32;
  } else {
    const int m = static_cast<int>((d + 2.0 * e) * S);
    Hd = (cy + 4) * S + m + 32;
    Wd = (cx + cx / 4) * S + m + 32;
  }
  if (!(Wd < kMaxRunBitmapSide) || !(Hd < kMaxRunBitmapSide)) {
    TextOutEffects(dc, text, textColor, x, y, e, d, edgeColor);
    return;
  }
  int W = static_cast<int>(Wd), H = static_cast<int>(Hd);
  if (font.lfItalic) {
    W += W / 4;
    if (antiAliasV7 != 1) H += H / 4;
  }
  double wf = 1;
  if (lf.lfWidth > 0 && lf.lfHeight != 0) {
    wf = 2.0 * lf.lfWidth / std::abs(lf.lfHeight);
    W = static_cast<int>(W / wf);
  }
  if (W <= 0 || H <= 0 || W >= kMaxRunBitmapSide || H >= kMaxRunBitmapSide) {
    TextOutEffects(dc, text, textColor, x, y, e, d, edgeColor);
    return;
  }
  int r = font.lfOrientation;

  // 4. Composition, with real alpha: the bitmap starts transparent, so white text, white
  // halos and white edges stay visible (no colour is keyed out).
  auto bitmap = std::make_shared<gfx::Bitmap>(W, H, gfx::BitmapFormat::Argb32);
  if (bitmap->IsNull()) return;
  if (vertical) {
    ComposeVertical(dc, bitmap, text, lf, textColor, e, d, edgeColor, r);
  } else {
    auto composer = KwGdiLib::CreateContextOnBitmap(bitmap);
    if (!composer) return;
    const gfx::GpBrush textBrush = gfx::GpBrush::Solid(KwColorRefAToArgb(textColor));
    int off = 0;
    if (d > 0 || e > 0) {
      LOGFONTW plain = lf;
      plain.lfQuality = gfx::NONANTIALIASED_QUALITY;
      if (d > 0) {
        const int D = static_cast<int>(d * S + 0.5);
        for (int k = 1; k <= D; ++k) {
          const COLORREF c = ShadowShade(k, D);
          const gfx::GpBrush shade = gfx::GpBrush::Solid((uint32_t(shadowAlpha) << 24) | (GetRValue(c) << 16) |
                                                         (GetGValue(c) << 8) | GetBValue(c));
          composer->DrawText(plain, &shade, float(k), float(k), text);
        }
      }
      if (e > 0) {
        const int E = static_cast<int>(e * S + 0.5);
        off = E;
        const int step = static_cast<int>(std::max(1.0, std::min(double(E / 5), 2 * S)));
        const gfx::GpBrush edge = gfx::GpBrush::Solid(KwColorRefAToArgb(edgeColor & 0xFFFFFF));
        for (int i = 0; i <= E; i += step)
          for (int j = 0; j <= E; j += step) composer->DrawText(plain, &edge, float(2 * i), float(2 * j), text);
      }
    }
    composer->DrawText(lf, &textBrush, float(off), float(off), text);
  }

  // 5. The bitmap onto the target, turned with the run.
  const bool rotated = r != 0;
  if (rotated) context->RotateAt(static_cast<float>(-r / 10.0), float(x), float(y));
  W = static_cast<int>(W * wf);
  const int xOff = 2 * e + static_cast<int>((cy / 6) * wf);
  const int yOff = 2 * e;
  const int savedInterpolation = context->GetInterpolationMode();
  bool setInterpolation = false;
  if (vertical) {
    context->SetInterpolationMode(aaFont ? gfx::InterpolationModeHighQualityBicubic
                                         : gfx::InterpolationModeNearestNeighbor);
    setInterpolation = true;
  } else if (level > 0) {
    context->SetInterpolationMode(gfx::InterpolationModeHighQualityBicubic);
    setInterpolation = true;
  }
  // The source never reaches past the bitmap (a wide font makes W larger than it).
  const int sw = std::min(W, bitmap->Width()), sh = std::min(H, bitmap->Height());
  context->DrawImageRect(bitmap.get(), x - xOff, y - yOff, static_cast<int>(W / S), static_cast<int>(H / S), 0, 0, sw,
                         sh, opacity, 0);
  if (setInterpolation) context->SetInterpolationMode(savedInterpolation);
  if (rotated) context->ResetTransform();
}

void VltTextPainter::ComposeVertical(gfx::DC& dc, const std::shared_ptr<gfx::Bitmap>& bitmap, KwString& text,
                                     LOGFONTW& lf, COLORREF textColor, int32_t e, int32_t d, COLORREF edgeColor,
                                     int& r) {
  std::unique_ptr<gfx::DC> mem = dc.CreateCompatibleDC();
  if (!mem) return;
  mem->SelectBitmap(bitmap);
  mem->SetTextColor(textColor);
  mem->SetBkMode(gfx::TRANSPARENT);
  const bool firstHalf = KwIsHalfWidth(text[0]);
  const bool italicRule = tateItalic && !firstHalf && lf.lfItalic;
  if (italicRule || tateFontMode != 0) {
    // The glyphs are turned a quarter left over an unturned line and placed by the
    // vertical factors.
    double fx = italicRule ? 0.775 : Fwx(), fy = italicRule ? 0.775 : Fwy();
    LOGFONTW turned = lf;
    turned.lfEscapement = 0;
    turned.lfOrientation = 900;
    DropVerticalMark(turned);
    const LOGFONTW drawn = GlyphTurnedFont(turned);
    const gfx::Font mainFont(drawn);
    mem->SelectObject(mainFont);
    const SIZE e2 = Extent(*mem, drawn, text);
    if (italicRule && text.size() == 1) {
      if (text[0] == u'一') fx = 0.35;
      if (text[0] == u'二') fx = 0.6;
      if (text[0] == u'三') fx = 0.65;
    }
    int px = static_cast<int>(-e2.cy * fx), py = static_cast<int>(e2.cy * fy);
    int bx = 0, by = 0;
    bool hyphenated = false, bracketed = false;
    for (size_t i = text.size(); i-- > 0;) {
      if (KwIsHyphenChar(text[i]))
        hyphenated = true;
      else if (IsBracket(text[i]))
        bracketed = true;
    }
    if (bracketed) {
      // Brackets are drawn one by one, upright and tilted slightly; the rest as turned glyphs.
      LOGFONTW tilted = turned;
      tilted.lfItalic = 0;
      tilted.lfOrientation = -50;
      const LOGFONTW tiltedDrawn = GlyphTurnedFont(tilted);
      const gfx::Font tiltedFont(tiltedDrawn);
      for (size_t i = 0; i < text.size();) {
        const size_t n = (KwIsHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
        const KwStringView one = KwStringView(text).substr(i, n);
        int w;
        if (IsBracket(text[i])) {
          mem->SelectObject(tiltedFont);
          const SIZE s = Extent(*mem, tiltedDrawn, one);
          w = s.cx;
          TextOutEffects(*mem, one, textColor, bx + 2 * e + w / 3, by + 2 * e + s.cy / 10, e, d, edgeColor);
          mem->SelectObject(mainFont);
        } else {
          w = Extent(*mem, drawn, one).cx;
          TextOutEffects(*mem, one, textColor, 2 * e + px, 2 * e + py, e, d, edgeColor);
        }
        px += w / 10 + w;
        bx += w / 10 + w;
        i += n;
      }
    } else {
      if (hyphenated)
        for (char16_t& c : text)
          if (KwIsHyphenChar(c)) c = 0xFF4C;
      TextOutEffects(*mem, text, textColor, 2 * e + px, 2 * e + py, e, d, edgeColor);
    }
  } else {
    lf.lfEscapement = 0;
    if (tateHan && firstHalf) {
      // A half-width character keeps the horizontal face and turns with the line.
      DropVerticalMark(lf);
      lf.lfOrientation = (lf.lfOrientation + 900) % 3600;
      r = (r + 900) % 3600;
    }
    mem->SelectObject(gfx::Font(lf));
    TextOutEffects(*mem, text, textColor, 2 * e, 2 * e, e, d, edgeColor);
  }
}
