// Label text blocks: one label text of one or more lines drawn (or measured) at an
// anchor, turned, aligned, spaced, offset by the layer's font offset, with shadow and
// edge effects and the vertical writing rules, glyph by glyph or line by line.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "foundation/KwCharClass.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool HasBracket(KwStringView text) {
  return std::any_of(text.begin(), text.end(),
                     [](char16_t c) { return c == 0xFF08 || c == 0xFF09 || c == u'(' || c == u')'; });
}

// The largest edge width worked with; wider values (from extreme settings) are cut so
// that the width stays a sane integer.
constexpr double kMaxEdgeWidth = 10000;

}  // namespace

// What one call works with.
struct VltTextPainter::Block {
  gfx::DC& dc;
  const LOGFONTW& font;
  double s = 0, c = 1;  // sine and cosine of the angle
  int h = 0;            // line height
  double advance = 0;
  int32_t fixedAdvance = 0;
  int32_t ignoreAntiAlias = 0;
  int32_t textAlpha = 0;
  bool vertical = false;
  bool effects = false;  // drawing with an edge or a shadow
  int edgeMode = 0;
  int W = 0;  // edge width
  int K = 0;  // shadow steps
  int S = 1;  // edge step
  COLORREF edgeColor = 0;
};

int VltTextPainter::DrawTextBlock(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance,
                                  double advanceB, int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align,
                                  int32_t draw, POINT quad[4], uint32_t effects, int32_t ignoreAntiAliasSetting,
                                  int32_t htmlMode, double lineSpacing, int32_t textAlpha, double* heightOverride) {
  // HTML labels are laid out by their own drawer (the height override serves them alone).
  if (htmlMode != 0) return DrawHtmlBlock(dc, anchor, text, font, angle, align, draw, quad, htmlMode, heightOverride);
  const double f = lineSpacing != 0 ? lineSpacing : 1.1;

  // The work buffer: at most 4095 characters are used (a pair is not split at the cut).
  std::array<char16_t, kLabelTextBufferChars> buf;
  size_t len = std::min(text.find(u'\0'), text.size());
  if (len > kLabelTextBufferChars - 1) {
    len = kLabelTextBufferChars - 1;
    if (KwIsHighSurrogate(text[len - 1])) --len;
  }
  std::copy_n(text.data(), len, buf.data());
  buf[len] = 0;

  // Lines: TAB shows as a space, CR hides the rest of its line, LF starts the next one;
  // lines past the table's 1000 are not shown.
  std::array<std::pair<int, int>, kLabelMaxLines> lines;
  int n = 0;
  int start = 0, cut = -1;
  const int ilen = static_cast<int>(len);
  for (int i = 0; i <= ilen; ++i) {
    if (i == ilen || buf[i] == u'\n') {
      if (n == kLabelMaxLines) break;
      lines[n++] = {start, (cut >= 0 ? cut : i) - start};
      start = i + 1;
      cut = -1;
    } else if (buf[i] == u'\r') {
      if (cut < 0) cut = i;
    } else if (buf[i] == u'\t') {
      buf[i] = u' ';
    }
  }
  auto lineAt = [&](int i) { return KwStringView(buf.data() + lines[i].first, lines[i].second); };

  const gfx::Font previousFont = dc.SelectObject(gfx::Font(font));
  int h = std::abs(font.lfHeight);
  if (heightCalc && lines[0].second > 0) {
    const SIZE m = Extent(dc, font, lineAt(0));
    if (m.cy > 0) h = m.cy;
  }
  double s = 0, c = 1;
  if (angle != 0) {
    s = std::sin(angle * kPi / 180);
    c = std::cos(angle * kPi / 180);
  }

  POINT p = anchor;
  if (n > 1) {
    if (align & kLabelAlignMiddle) {
      p.x += KwRound(-s * h * f) * (n - 1) / 2;
      p.y += KwRound(-c * h * f) * (n - 1) / 2;
    } else if (align & kLabelAlignBottom) {
      p.x += KwRound(-s * h * f) * (n - 1);
      p.y += KwRound(-c * h * f) * (n - 1);
    }
  }
  curFontOffsetX = curFontOffsetY = 0;
  if (fontOffsetX != 0) {
    curFontOffsetX += KwRound(c * h * fontOffsetX);
    curFontOffsetY += KwRound(-s * h * fontOffsetX);
  }
  if (fontOffsetY != 0) {
    curFontOffsetX += KwRound(-s * h * fontOffsetY);
    curFontOffsetY += KwRound(-c * h * fontOffsetY);
  }
  p.x += curFontOffsetX;
  p.y += curFontOffsetY;

  Block b{dc, font};
  b.s = s;
  b.c = c;
  b.h = h;
  b.advance = advance;
  b.fixedAdvance = fixedAdvance;
  b.ignoreAntiAlias = ignoreAntiAliasSetting;
  b.textAlpha = textAlpha;
  b.vertical = IsVerticalFace(font);
  const int edgeMode = static_cast<int>(effects >> kEffectEdgeModeShift);
  const int depth = static_cast<int>((effects & kEffectShadowMask) >> kEffectShadowShift);
  if (draw && (edgeMode != 0 || depth != 0)) {
    b.effects = true;
    b.edgeMode = edgeMode;
    b.edgeColor = (effects & kEffectContrastEdge) ? ContrastColor(dc.GetTextColor()) : (effects & kEffectEdgeColorMask);
    if (edgeWidthOverride > 0)
      b.W = edgeWidthOverride;
    else if (edgeMode != 0)
      b.W = static_cast<int>(std::min(h * std::fabs(edgeFactor) / 50 + 1, kMaxEdgeWidth));
    b.K = depth != 0 ? static_cast<int>(std::min(h * depth * shadowStepFactor + 1.5, kMaxEdgeWidth)) : 0;
    BuildEdgeDisc(b.W);
    b.S = b.W < 10 ? 1 : 2;
  }

  double lx = p.x, ly = p.y;
  int maxW = 0;
  for (int i = 0; i < n; ++i) {
    const KwStringView line = lineAt(i);
    int w, lh;
    if (perGlyph) {
      w = fixedAdvance ? static_cast<int>(FixedPitchRunWidth(line, advance, advanceB))
                       : static_cast<int>(Extent(dc, font, line).cx + CharSpacingWidth(line, advance));
      lh = h;
    } else {
      const SIZE m = Extent(dc, font, line);
      w = m.cx;
      lh = m.cy;
    }
    maxW = std::max(maxW, w);
    if (draw) {
      const int dx = (align & kLabelAlignCenter) ? w / 2 : (align & kLabelAlignRight) ? w : 0;
      const int dy = (align & kLabelAlignMiddle) ? lh / 2 : (align & kLabelAlignBottom) ? lh : 0;
      const _FPOINT t(lx - c * dx - s * dy, ly + s * dx - c * dy);
      if (perGlyph || perGlyphMode == 1)
        DrawGlyphs(b, line, t);
      else
        DrawLine(b, line, t);
    }
    lx += s * h * f;
    ly += c * h * f;
  }

  if (!draw && quad) {
    const double H = h * (f * (n - 1) + 1);
    const int xo = (align & kLabelAlignCenter) ? maxW / 2 : (align & kLabelAlignRight) ? maxW : 0;
    const int yo = (align & kLabelAlignMiddle)   ? static_cast<int>(H) / 2
                   : (align & kLabelAlignBottom) ? static_cast<int>(H)
                                                 : 0;
    double ax = 0, ay = 0;
    if (!(align & kLabelAlignNoItalicAllowance) && font.lfItalic) {
      if (b.vertical) {
        ax = s * h / 10;
        ay = c * h / 10;
      } else {
        maxW += h / 4;
      }
    }
    const double ox = anchor.x - c * xo - s * yo + ax, oy = anchor.y + s * xo - c * yo + ay;
    auto corner = [](double x, double y) { return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)}; };
    quad[0] = corner(ox + s * H, oy + c * H);
    quad[1] = corner(ox, oy);
    quad[2] = corner(ox + c * maxW, oy - s * maxW);
    quad[3] = corner(ox + c * maxW + s * H, oy - s * maxW + c * H);
  }
  dc.SelectObject(previousFont);
  return n;
}

bool VltTextPainter::UsesGdip(const Block& b, bool verticalCluster, bool ivs, bool italic) const {
  if (!gdip) return false;
  if (verticalCluster && ivs && tateFontMode > 0) return true;
  const bool smooth = (b.ignoreAntiAlias == 0 && KwGdiLib::GetInstance()->UseAntiAliasFont() != 0) ||
                      (verticalCluster && italic && tateItalic != 0) || antiAliasFactor > 1.0;
  return smooth && !ivs;
}

void VltTextPainter::AddBox(const _FPOINT& o, double c, double s, double w, double h) {
  if (!glyphOutlines) return;
  glyphOutlines->emplace_back(o.x, o.y, 0.0);
  glyphOutlines->emplace_back(o.x + c * w, o.y - s * w, 0.0);
  glyphOutlines->emplace_back(o.x + c * w + s * h, o.y - s * w + c * h, 0.0);
  glyphOutlines->emplace_back(o.x + s * h, o.y + c * h, 0.0);
}

void VltTextPainter::GdiText(Block& b, KwStringView text, POINT g, bool& parenState, bool lineWise) {
  gfx::DC& dc = b.dc;
  if (!b.effects || text.empty() || text[0] == 0x3000) {
    dc.TextOut(g.x, g.y, text);
    return;
  }
  const COLORREF textColor = dc.GetTextColor();
  if (b.edgeMode != kEdgeParenSmear) {
    // Shadow, then the disc edge (mode 2 only), then the text.
    TextOutEffects(dc, text, textColor, g.x, g.y, b.edgeMode == kEdgeDisc ? b.W : 0, b.K, b.edgeColor);
    return;
  }
  DrawShadow(dc, text, g.x, g.y, b.K);
  if (lineWise) {
    dc.SetTextColor(b.edgeColor);
    for (int t = -b.W; t <= b.W; t += b.S) {
      if (b.vertical)
        dc.TextOut(g.x, g.y - t, text);
      else
        dc.TextOut(g.x - t, g.y, text);
    }
  } else {
    // The smear runs along the text between full-width parentheses; the parentheses
    // themselves are not smeared.
    const char16_t u = text[0];
    if (u == 0xFF08) {
      parenState = true;
    } else if (u == 0xFF09) {
      parenState = false;
    } else if (parenState) {
      const int w = (u == 0x4E00 || u == 0x2015) ? 2 * b.W : b.W;
      dc.SetTextColor(b.edgeColor);
      for (int t = -w; t <= w; ++t) dc.TextOut(g.x + static_cast<int>(b.c * t), g.y - static_cast<int>(b.s * t), text);
    }
  }
  dc.SetTextColor(textColor);
  dc.TextOut(g.x, g.y, text);
}

void VltTextPainter::DrawGlyphs(Block& b, KwStringView line, _FPOINT t) {
  gfx::DC& dc = b.dc;
  const double s = b.s, c = b.c;
  const int h = b.h;
  bool parenState = false;
  for (size_t i = 0; i < line.size();) {
    const char16_t u = line[i];
    size_t count = 1;
    bool ivs = false;
    const bool half = KwIsHalfWidth(u) && !KwIsSurrogate(u);
    if (!half) {
      if (KwIsSurrogate(u)) {
        if (i + 1 < line.size()) count = 2;
      } else if (i + 1 < line.size() && KwIsIvsLead(line[i + 1])) {
        count = std::min<size_t>(3, line.size() - i);
        ivs = true;
      }
    }
    // A copy: the vertical rules may replace characters of the cluster.
    KwString cluster(line.substr(i, count));
    double adv;
    if (b.fixedAdvance)
      adv = half ? b.advance / 2 : b.advance;
    else
      adv = Extent(dc, b.font, cluster).cx + (half ? b.advance / 2 : b.advance);

    POINT g{static_cast<int32_t>(t.x), static_cast<int32_t>(t.y)};
    _FPOINT box = t;
    const bool italic = b.vertical && b.font.lfItalic;
    const bool hanRule = b.vertical && tateHan && KwIsHalfWidth(u);
    if (b.vertical) {
      if (hanRule) {
        adv = b.fixedAdvance ? b.advance : Extent(dc, b.font, cluster).cy + b.advance;
        g.x += KwRound(s * h / 2);
        g.y += KwRound(c * h / 2);
        box.x += s * h / 2;
        box.y += c * h / 2;
      } else {
        g.x -= KwRound(s * h / 40 - 1);
        g.y -= KwRound(c * h / 40 - 1);
        box.x -= s * h / 40;
        box.y -= c * h / 40;
      }
    }

    if (UsesGdip(b, b.vertical, ivs, italic)) {
      if (dc.GetBkMode() == gfx::OPAQUE) dc.TextOut(g.x, g.y, KwIsFullWidth(u) ? u"\u3000" : u" ");
      DrawTextRun(gdip, dc, g.x, g.y, cluster, b.font, dc.GetTextColor(), b.edgeMode != 0 ? b.W : 0, b.K, b.edgeColor,
                  static_cast<uint8_t>(b.textAlpha), ivs ? kTextRunIvs : 0);
    } else {
      std::optional<gfx::Font> previous;
      if (b.vertical && (hanRule || (b.font.lfItalic && tateItalic))) {
        LOGFONTW turned = b.font;
        DropVerticalMark(turned);
        turned.lfOrientation = (turned.lfOrientation + 900) % 3600;
        turned.lfEscapement = turned.lfOrientation;
        if (!hanRule) {
          const bool bracket = HasBracket(cluster);
          if (!bracket)
            for (char16_t& ch : cluster)
              if (KwIsHyphenChar(ch)) ch = 0xFF4C;
          if (bracket) {
            turned.lfEscapement = turned.lfOrientation - 750;
            g.y += KwRound(s * h / 6);
          } else {
            g.x += KwRound(s * h);
            g.y += KwRound(c * h);
          }
          box.x += s * h;
          box.y += c * h;
        }
        g.x += KwRound(s * h / 4);
        g.y += KwRound(c * h / 4);
        box.x += s * h / 4;
        box.y += c * h / 4;
        previous = dc.SelectObject(gfx::Font(turned));
      }
      GdiText(b, cluster, g, parenState, false);
      if (previous) dc.SelectObject(*previous);
    }
    if (glyphOutlines) {
      const SIZE m = Extent(dc, b.font, cluster);
      AddBox(box, c, s, m.cx, m.cy);
    }
    t.x += c * adv;
    t.y -= s * adv;
    i += count;
  }
}

void VltTextPainter::DrawLine(Block& b, KwStringView line, _FPOINT t) {
  gfx::DC& dc = b.dc;
  const double s = b.s, c = b.c;
  const int h = b.h;
  POINT g{static_cast<int32_t>(t.x), static_cast<int32_t>(t.y)};
  _FPOINT box = t;
  bool italic = false;
  if (b.vertical) {
    g.x -= KwRound(s * h / 40 - 1);
    g.y -= KwRound(c * h / 40 - 1);
    box.x -= s * h / 40;
    box.y -= c * h / 40;
    italic = b.font.lfItalic != 0;
  }
  const bool ivs = std::any_of(line.begin(), line.end(), [](char16_t ch) { return KwIsIvsLead(ch); });
  // The line's box: a vertical line is as wide as the text is high and 1.1 times as long.
  auto lineBox = [&](double& w, double& ht, _FPOINT& origin) {
    const SIZE m = Extent(dc, b.font, line);
    if (b.vertical) {
      w = m.cy;
      ht = m.cx * 1.1;
      origin.x -= c * m.cy * 0.2;
      origin.y += s * m.cy * 0.2;
    } else {
      w = m.cx;
      ht = m.cy;
    }
  };
  if (UsesGdip(b, b.vertical, ivs, italic)) {
    if (dc.GetBkMode() == gfx::OPAQUE) {
      double w = 0, ht = 0;
      _FPOINT o = box;
      lineBox(w, ht, o);
      const POINT q[4] = {{KwRound(o.x), KwRound(o.y)},
                          {KwRound(o.x + c * w), KwRound(o.y - s * w)},
                          {KwRound(o.x + c * w + s * ht), KwRound(o.y - s * w + c * ht)},
                          {KwRound(o.x + s * ht), KwRound(o.y + c * ht)}};
      const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(dc.GetBkColor()));
      const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
      dc.Polygon(q, 4);
      dc.SelectObject(oldPen);
      dc.SelectObject(oldBrush);
    }
    DrawTextRun(gdip, dc, g.x, g.y, line, b.font, dc.GetTextColor(), b.edgeMode != 0 ? b.W : 0, b.K, b.edgeColor,
                static_cast<uint8_t>(b.textAlpha), ivs ? kTextRunIvs : 0);
  } else {
    bool parenState = false;
    GdiText(b, line, g, parenState, true);
  }
  if (glyphOutlines) {
    double w = 0, ht = 0;
    _FPOINT o = box;
    lineBox(w, ht, o);
    AddBox(o, c, s, w, ht);
  }
}
