// Labels fitted into a polygon: the polygon cut to the visible map, each visible piece
// labelled along its best edge, shrunk or shortened when the text does not fit, or at the
// polygon's stored label point; extra labels and notes stay at the polygon's anchor.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/core/PointInPolygon.h"
#include "geometry/core/PolygonMeasure.h"
#include "geometry/core/VectorAngle.h"
#include "geometry/curve/PolylineSimplify.h"
#include "graphics/mask/PolyMaskOp.h"
#include "model/layer/VltLayer.h"
#include "platform/gfx/DC.h"
#include "render/label/HtmlLabelDrawer.h"
#include "render/label/VltTextPainter.h"
#include "render/paint/VltPaint.h"
#include "render/paint/polygons/PolygonLabelFit.h"
#include "render/paint/text/VltLabelText.h"

namespace {

constexpr int32_t kAlignCentre = 5, kAlignBottomLeft = 8;
constexpr double kDeg = 180.0 / 3.14159265358979323846;

double Area(const LabelRing& r) {
  KwArray<_FPOINT> a;
  a.Vector() = r;
  return std::fabs(KwPolygonArea(a));
}

// Simplifies a closed ring; the ring may come back shorter but stays closed.
LabelRing SimplifyRing(const LabelRing& ring, double tol) {
  LabelRing out(ring.size());
  const int n = SimplifyPolylineDP(ring.data(), int(ring.size()), tol, out.data());
  out.resize(size_t(std::max(n, 0)));
  if (!out.empty()) out.back() = out.front();
  return out;
}

}  // namespace

int32_t VltPaint::DrawFittedPolygonLabels(const ItemLabelArgs& a, int32_t labelMode) {
  if (!IsLabelEnabled(m_elmDispFlags, a.db, a.itemId, nullptr)) return 0;
  ItemLabelArgs fitted = a;
  fitted.fitted = 1;
  fitted.placeMain = [this, &a, labelMode](LabelDrawArgs& d) { return FitPolygonLabel(d, a, labelMode); };
  return DrawItemLabels(fitted);
}

int32_t VltPaint::FitPolygonLabel(LabelDrawArgs& d, const ItemLabelArgs& a, int32_t labelMode) {
  VltLayer* layer = m_drawLayer;
  const int32_t id = a.itemId;
  d.alpha = 0;
  d.align = kAlignCentre;
  d.lineSpacing = 0;
  d.pixelOffset = nullptr;
  m_textPainter->edgeWidthOverride = 0;
  KwPointArray outline;
  if (!layer || !layer->GetPolPoints(id, outline, false, false) || outline.GetSize() < 3 ||
      (labelMode != 2 && outline.GetSize() > 200))
    return DrawLabelText(d);

  // Device outline and holes.
  auto toDevice = [this](const std::vector<_FPOINT>& world) {
    LabelRing r;
    r.reserve(world.size());
    for (const _FPOINT& p : world) {
      _FPOINT q;
      WorldToDevice(p, q);
      r.push_back({q.x, q.y, 0});
    }
    return r;
  };
  LabelRing ring = toDevice(outline.Vector());
  std::vector<std::vector<_FPOINT>> worldHoles;
  layer->GetPolRegion(id, worldHoles, false);
  std::vector<LabelRing> holes;
  for (const auto& h : worldHoles) holes.push_back(toDevice(h));
  const double dpi = m_logicalDpi > 0 ? m_logicalDpi : 96;
  const double tol = m_settings.ccth * dpi / 25.4;
  if (tol > 0) {
    LabelRing s = SimplifyRing(ring, tol);
    if (s.size() > 2) {
      s.erase(s.begin());
      s.push_back(s.front());
      s = SimplifyRing(s, tol);
    }
    if (s.size() > 3 && Area(s) >= 1) ring = s;
    for (LabelRing& h : holes) {
      LabelRing sh = SimplifyRing(h, tol);
      if (sh.size() > 3) h = sh;
    }
  }

  // The text's sizes: the normal and the small font, as the label would draw them.
  const double ratio = m_settings.logPointAdj ? 72.0 : 96.0;
  double h = std::fabs(double(d.font.lfHeight)) * dpi / ratio, w = std::fabs(double(d.font.lfWidth)) * dpi / ratio;
  if (d.sizeRecord) {
    double hMm, wMm;
    std::memcpy(&hMm, d.sizeRecord->data() + 16, 8);
    std::memcpy(&wMm, d.sizeRecord->data() + 24, 8);
    h = std::fabs(hMm) / 25.4 * dpi;
    w = std::fabs(wMm / 2 / 25.4 * dpi);
  }
  LabelSizeRequest size;
  size.height = h;
  size.width = w;
  if (!a.sizeFix && m_symbolScale > 0) size.mapFactor = m_layerScale / m_symbolScale;
  size.minHeight = m_minTextMm * dpi / 25.4;
  size.maxHeight = m_maxTextMm * dpi / 25.4;
  size.minFix = m_minTextFix != 0;
  size.maxFix = m_maxTextFix != 0;
  if (h == 0 || !FitLabelSize(size)) return 0;
  const double sf = m_settings.sfont;
  const int32_t hN = KwRound(size.height), wN = KwRound(size.width);
  const int32_t hS = int32_t(hN * sf), wS = int32_t(wN * sf);
  KwString text(d.text);
  // Rich texts are measured as the HTML drawer lays them out, in each font in turn.
  std::unique_ptr<HtmlLabelDrawer> html;
  if (d.textKind != 0) {
    html = HtmlLabelDrawer::Create();
    if (html) html->SetDpi(int(dpi));
  }
  auto measure = [&](KwStringView t, int32_t height, int32_t width) -> SIZE {
    if (!m_dc) return {0, 0};
    LOGFONTW lf = d.font;
    lf.lfHeight = -std::abs(height);
    lf.lfWidth = width;
    lf.lfEscapement = lf.lfOrientation = 0;
    const gfx::Font previous = m_dc->SelectObject(gfx::Font(lf));
    SIZE e{0, 0};
    if (d.textKind == 0) {
      e = m_dc->GetTextExtent(t);
    } else if (html) {
      html->SetDefaultFont(lf);
      e = html->DrawHtml(*m_dc, t, RECT{}, HtmlLabelDrawer::kMeasureOnly | HtmlLabelDrawer::kUseDefaultFont);
    }
    m_dc->SelectObject(previous);
    return e;
  };
  auto box = [&](KwStringView t, int32_t height, int32_t width, bool cut) {
    const SIZE e = measure(t, height, width);
    const double margin = cut ? double(((height / 2) * 3) / 2) : double(int32_t(height * m_settings.hMargin));
    return std::pair<double, double>{double(e.cx) + margin, double(height)};
  };
  const auto boxN = box(text, hN, wN, false), boxS = box(text, hS, wS, false);

  // The small size: the record's sizes, or the font's, times "SFONT".
  std::array<uint8_t, 40> smallRecord{};
  auto useSmall = [&](LabelDrawArgs& e) {
    if (e.sizeRecord) {
      smallRecord = *e.sizeRecord;
      for (int off : {16, 24, 32}) {
        double v;
        std::memcpy(&v, smallRecord.data() + off, 8);
        v *= sf;
        std::memcpy(smallRecord.data() + off, &v, 8);
      }
      e.sizeRecord = &smallRecord;
    } else {
      e.font.lfHeight = int32_t(e.font.lfHeight * sf);
      e.font.lfWidth = int32_t(e.font.lfWidth * sf);
    }
  };

  const _FRECT clip{m_device.minx + 1, m_device.miny + 1, m_device.maxx - 2, m_device.maxy - 2};
  const std::vector<LabelRing> pieces = BuildLabelPieces(ring, holes, clip, *m_maskOp);
  const LabelFitMargins margins{m_settings.vMargin, m_settings.ovMargin1, m_settings.ovMargin2};
  const VltPol* pol = layer->GetPol(id);
  int32_t result = 0;
  for (const LabelRing& piece : pieces) {
    if (piece.size() <= 3 || Area(piece) < 1) continue;
    LabelDrawArgs e = d;
    KwString pieceText = text;
    m_textPainter->edgeWidthOverride = 0;
    _FPOINT centroid;
    _FPOINT interior;
    const bool haveInterior = PieceInteriorPoint(piece, *m_maskOp, interior);
    auto hitsThis = [&](const _FPOINT& dev) {
      _FPOINT world;
      DeviceToWorld(dev, world);
      return layer->HitPol(world, id, 0) == id;
    };
    _FPOINT anchor;
    if (PolygonCentroid(piece, &centroid) && hitsThis(centroid)) {
      anchor = centroid;
    } else if (haveInterior) {
      anchor = interior;
    } else {
      continue;
    }
    e.angle = 0;
    e.align = a.deviceAnchor ? kAlignCentre : 0;
    int32_t debugMark = 0;
    bool turned = false;
    if (labelMode == 2) {
      _FPOINT stored;
      if (pol && pol->Label.z > 0 && (WorldToDevice(pol->Label, stored), true) &&
          PointInPolygonVec(_FPOINT{stored.x, stored.y, 0}, piece) == 1)
        anchor = stored;
      else if (haveInterior && hitsThis(interior))
        anchor = interior;
      else
        continue;
    } else {
      if (!haveInterior) continue;
      _FPOINT j, k;
      int attempt = 0;
      std::pair<double, double> fit;
      const std::pair<double, double> boxes[3] = {boxN, boxS, boxS};
      for (int t = 0; t < 3 && !attempt; ++t)
        if (FindLabelBaseline(piece, boxes[t].first, boxes[t].second, t == 2 ? 1 : 0, holes, margins, j, k)) {
          attempt = t + 1;
          fit = boxes[t];
        }
      // A hyphenated text may fit once cut at a hyphen.
      KwString cut;
      std::pair<double, double> cutS{0, 0};
      const size_t hyphen = (m_settings.aaCutMode & 1) ? pieceText.find(u'-') : pieceText.rfind(u'-');
      const bool canCut = m_settings.aaNoCut == 0 && hyphen != KwString::npos;
      if (!attempt && canCut) {
        cut = pieceText.substr((m_settings.aaCutMode & 2) ? hyphen : hyphen + 1);
        const auto cN = box(cut, hN, wN, true);
        cutS = box(cut, hS, wS, true);
        const std::pair<double, double> cutBoxes[3] = {cN, cutS, cutS};
        for (int t = 0; t < 3 && !attempt; ++t)
          if (FindLabelBaseline(piece, cutBoxes[t].first, cutBoxes[t].second, t == 2 ? 1 : 0, holes, margins, j, k)) {
            attempt = t + 4;
            fit = cutBoxes[t];
          }
        if (attempt) pieceText = cut;
      }
      if (attempt) {
        if (attempt != 1 && attempt != 4) useSmall(e);
        debugMark = attempt == 1 ? 0 : attempt;
        const double dx = k.x - j.x, dy = -(k.y - j.y);
        const double folded = LineAngle(dx, dy) * kDeg, unfolded = Atan2Safe(dx, dy) * kDeg;
        const bool forward = std::fabs(folded - unfolded) < 0.01;
        const _FPOINT start = forward ? j : k, end = forward ? k : j;
        e.angle = folded;
        e.align = forward ? 0 : kAlignBottomLeft;
        const double len = std::hypot(end.x - start.x, end.y - start.y);
        anchor = {start.x + (end.x - start.x) / len * (fit.second / 4), start.y + (end.y - start.y) / len * (fit.second / 4),
                  0};
        turned = true;
      } else if (m_settings.aaNoCut == 0) {
        const auto smallBox = cut.empty() ? boxS : cutS;
        const bool cutNow = canCut && smallBox.first * smallBox.second > Area(piece);
        if (cutNow) pieceText = cut;
        debugMark = cutNow ? 8 : 7;
        useSmall(e);
      } else if (m_settings.aaNoCut == 2) {
        debugMark = 9;
        useSmall(e);
      }
    }
    (void)turned;
    if (m_settings.aaDebug && debugMark >= 2) pieceText += char16_t(0x2460 + debugMark - 1);  // circled digit
    e.text = pieceText;
    e.anchor[0] = anchor.x;
    e.anchor[1] = anchor.y;
    e.anchor[2] = 0;
    e.deviceAnchor = 1;
    const int32_t r = DrawLabelText(e);
    result = (result == -1 || r == -1) ? -1 : (result | r);
  }
  return result;
}
