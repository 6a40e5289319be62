// The deferred label flush: the queued labels are moved apart (by the rectangle solver or
// by vertical shift passes) and drawn; Escape stops the drawing.
#include <algorithm>
#include <optional>
#include <set>

#include "foundation/KwProfile.h"
#include "render/label/LabelRectList.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr uint8_t kDefaultCharset = 1;
constexpr int kSolverIterations = 11;
constexpr int kSolverPasses = 100;

bool ChangesLeader(const LabelBoxStyle& box) {
  return box.pointCount > 0 && (box.offsetX[0] != 0 || box.offsetY[0] != 0) &&
         (box.leaderPenStyle & 0xF) != gfx::PS_NULL;
}

}  // namespace

struct VltTextPainter::FlushFont {
  LOGFONTW last;                     // all zero until the first record
  std::optional<gfx::Font> mine;     // the font the flush selected
  std::optional<gfx::Font> earlier;  // the font it replaced
};

int DeferredAlignPasses(int32_t level, size_t labels) {
  if (level == 0) return 1;
  if (level > 0) return level;
  const long long n = 2000 / (static_cast<long long>(labels) + 1);
  return static_cast<int>(std::clamp<long long>(n, 1, 20));
}

bool VltTextPainter::EscapeDown() { return cancelPoller && cancelPoller->EscapePressed(); }

bool VltTextPainter::DrawDeferredPass(gfx::DC& dc, int32_t pollEsc, bool solver, FlushFont& ff) {
  const double res = dpi > 0 ? dpi : 96;
  for (size_t i = 0; i < deferred.size(); ++i) {
    if (pollEsc && (i & 31) == 1 && EscapeDown()) return false;
    const VltLabelRecord& rec = deferred[i];

    LOGFONTW lf = rec.font;
    lf.lfCharSet = kDefaultCharset;
    if (!(lf == ff.last)) {
      if (ff.mine && ff.earlier) dc.SelectObject(*ff.earlier);
      ff.last = lf;
      ff.mine = gfx::Font(lf);
      ff.earlier = dc.SelectObject(*ff.mine);
    }
    dc.SetBkMode(static_cast<gfx::BkMode>(rec.bkMode));
    dc.SetTextColor(rec.textColor);
    clipCheck = rec.clipCheck;
    fontOffsetX = rec.fontOffsetX;
    fontOffsetY = rec.fontOffsetY;

    POINT anchor = rec.anchor;
    const int32_t sx = rec.moveX, sy = rec.moveY;
    if (solver) {
      anchor.x -= sx;
      anchor.y -= sy;
    }
    // A copy of the box: drawing appends to the box list, and the change lasts one draw.
    std::optional<LabelBoxStyle> box;
    if (rec.boxIndex >= 1 && static_cast<size_t>(rec.boxIndex) <= labelBoxes.size()) box = labelBoxes[rec.boxIndex - 1];
    if (box && ChangesLeader(*box)) {
      auto mm = [&](int32_t v) {
        const double m = 25.4 * v / res;
        return box->fixedSize || rec.boxScale == 0 ? m : m / rec.boxScale;
      };
      // A leader keeps pointing at the labelled place: the anchor stays where it was
      // queued and the text follows its box through the first leader offset (x to the
      // right, y upward, while a displacement counts down the screen).
      if (solver) {
        if (sx != 0 || sy != 0) {
          box->offsetX[0] = static_cast<float>(box->offsetX[0] - mm(sx));
          box->offsetY[0] = static_cast<float>(box->offsetY[0] + mm(sy));
          anchor = rec.anchor;
        }
      } else if (sy != 0) {
        const float before = box->offsetY[0];
        box->offsetY[0] = static_cast<float>(box->offsetY[0] - mm(sy));
        if (box->offsetY[0] != before) anchor.y -= sy;
      }
    }
    tateFontMode = rec.tateFontMode;
    calloutFlag = rec.calloutFlag;
    calloutAnchor = rec.calloutAnchor;

    // The text is copied out of the heap: drawing may record the label again and grow it.
    const KwString text(GetLabelText(rec.textOffset));
    double height = rec.heightOverride;
    DrawLabel(dc, anchor, text, rec.font, rec.advance, rec.advanceB, rec.perGlyph, rec.fixedAdvance, rec.angle,
              rec.align, box ? &*box : nullptr, rec.params, rec.boxScale, 1, rec.boxAngle, rec.effects, 0,
              rec.lineWidthScale, rec.ignoreAntiAliasSetting, rec.htmlMode, rec.lineSpacing, rec.textAlpha,
              height > 0 ? &height : nullptr);
  }
  return true;
}

void VltTextPainter::FlushDeferredLabels(gfx::DC& dc, int32_t pollEsc) {
  if (deferred.empty()) return;
  const int32_t savedClipCheck = clipCheck;
  const double savedOffsetX = fontOffsetX, savedOffsetY = fontOffsetY;
  const int32_t savedTate = tateFontMode;
  FlushFont ff;

  constexpr const char16_t* kEnv = u"SystemEnvMgr";
  const int32_t mode = KwGetProfileInt(kEnv, u"AlignMode", 0);
  if (mode == 1) {
    const double margin = KwGetProfileDouble(kEnv, u"AlignMargin", 0);
    LabelRectList list;
    // How far each grown rectangle starts from its label's box: the growth is not a move.
    std::vector<std::pair<double, double>> growth(deferred.size());
    for (size_t i = 0; i < deferred.size(); ++i) {
      const VltLabelRecord& r = deferred[i];
      const _LRECT b{r.bounds.left, r.bounds.top, r.bounds.right, r.bounds.bottom};
      _FRECT f;
      list.Add(FRectFromLRect(f, b), static_cast<int32_t>(i), r.noMove == 0, margin);
      growth[i] = {list[static_cast<int>(i)].x0 - b.left, list[static_cast<int>(i)].y0 - b.top};
    }
    std::set<int> settled;
    long long lastSettled = -1;
    for (int it = 0; it < kSolverIterations; ++it) {
      if (list.Resolve(kSolverPasses, settled) < 1) break;
      if (static_cast<long long>(settled.size()) == lastSettled) break;
      lastSettled = static_cast<long long>(settled.size());
      for (int p = 0; p < list.GetCount(); ++p) {
        const LabelRect& rc = list[p];
        if (!rc.movable) continue;
        VltLabelRecord& r = deferred[rc.labelIndex];
        const auto [gx, gy] = growth[rc.labelIndex];
        const int32_t dx = static_cast<int32_t>(rc.x0 - gx - r.bounds.left);
        const int32_t dy = static_cast<int32_t>(rc.y0 - gy - r.bounds.top);
        r.moveX -= dx;
        r.moveY -= dy;
        r.bounds.left += dx;
        r.bounds.right += dx;
        r.bounds.top += dy;
        r.bounds.bottom += dy;
      }
    }
    DrawDeferredPass(dc, pollEsc, true, ff);
  } else {
    const int passes = DeferredAlignPasses(KwGetProfileInt(kEnv, u"AlignLevel", 0), deferred.size());
    size_t movable = 0;
    for (size_t i = 0; i < deferred.size(); ++i) {
      deferred[i].orderKey = static_cast<int32_t>(i);
      movable += deferred[i].noMove == 0;
    }
    if (movable > 0) {
      for (int pass = 0; pass < passes; ++pass) {
        SortDeferredByTop();
        int sum = 0;
        for (size_t i = 0; i < deferred.size(); ++i)
          if (deferred[i].noMove == 0) sum += ShiftLabelClear(static_cast<int32_t>(i));
        if (sum < 1) break;
      }
      SortDeferredByOrder();
    }
    if (!EscapeDown()) {
      drawMode = 1;
      if (DrawDeferredPass(dc, pollEsc, false, ff) && !EscapeDown()) {
        drawMode = 2;
        DrawDeferredPass(dc, pollEsc, false, ff);
      }
    }
    drawMode = 0;
  }

  if (ff.mine && ff.earlier) dc.SelectObject(*ff.earlier);
  clipCheck = savedClipCheck;
  fontOffsetX = savedOffsetX;
  fontOffsetY = savedOffsetY;
  tateFontMode = savedTate;
}
