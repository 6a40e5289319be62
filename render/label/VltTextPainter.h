#pragma once
// The state of all label drawing of one painter: the label effect settings (read once
// from the settings store when the painter is made), the resolution and anti-aliased
// context of the target, the queue of deferred labels and the list of drawn ones with the
// heap that owns their texts, the font offset of the current layer with a stack to keep
// it, the view's clip rectangle, the frame drawer of label boxes and the small tables the
// effects reuse. The painter owns one for its whole life and writes a few fields directly
// between its calls (the edge width override, the dpi, the context and TateFontMode).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "model/base/VltTextHeap.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/CancelPoller.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/FontResolver.h"
#include "render/engine/VltLabelFrame.h"
#include "render/label/VltLabelRecord.h"

class KwGdiContext;
class RenderParams;

// Limits of one label text block: the work buffer holds 4095 characters and a
// terminator, the line table 1000 lines; the rest of a longer text is not shown.
inline constexpr int kLabelTextBufferChars = 4096;
inline constexpr int kLabelMaxLines = 1000;

// Alignment flags of a label text block (the anchor is that point of the text box).
enum : int32_t {
  kLabelAlignCenter = 0x1,
  kLabelAlignRight = 0x2,
  kLabelAlignMiddle = 0x4,
  kLabelAlignBottom = 0x8,
  kLabelAlignNoItalicAllowance = 0x1000,
};

// Effect word of a label: edge colour in bits 0-23, shadow level in 24-26, the contrast
// edge colour in bit 28, the edge mode in 30-31.
enum : uint32_t {
  kEffectEdgeColorMask = 0x00FFFFFF,
  kEffectShadowShift = 24,
  kEffectShadowMask = 0x07000000,
  kEffectContrastEdge = 0x10000000,
  kEffectEdgeModeShift = 30,
};
enum : int32_t { kEdgeNone = 0, kEdgeRunOnly = 1, kEdgeDisc = 2, kEdgeParenSmear = 3 };

// Flag bit 0 of a text run: the run is an ideographic variation sequence.
inline constexpr uint32_t kTextRunIvs = 1;

class VltTextPainter {
 public:
  VltTextPainter();
  ~VltTextPainter();
  VltTextPainter(const VltTextPainter&) = delete;
  VltTextPainter& operator=(const VltTextPainter&) = delete;

  // Empties the text heap, the deferred queue and the drawn-label list (not the label box list).
  void ResetLabels();
  void SetFontOffset(double x, double y) {
    fontOffsetX = x;
    fontOffsetY = y;
  }
  void PushFontOffset() { fontOffsetStack.emplace_back(fontOffsetX, fontOffsetY, 0.0); }
  // An empty stack leaves the offset as it is.
  void PopFontOffset();
  void SetClipRect(const _LRECT& rect) {
    clipRect = rect;
    clipCheck = 1;
  }
  // The paint's screen rectangle for the labels of a layer that keeps its texts on the
  // screen: a label that would leave it is not drawn until the frame is cleared again.
  void SetFrameRect(const _LRECT& screen) { SetClipRect(screen); }
  void ClearFrameRect() { clipCheck = 0; }
  void SetCallout(int32_t flag, POINT anchor) {
    calloutFlag = flag;
    calloutAnchor = anchor;
  }

  // ---- text runs with shadow and edge
  // The half heights of the disc of radius n at each horizontal distance 0..n.
  void BuildEdgeDisc(int32_t n);
  // One run through the device context, with the font and background mode already
  // selected there: the shadow copies, the edge copies, then the run.
  void TextOutEffects(gfx::DC& dc, KwStringView text, COLORREF textColor, int32_t x, int32_t y, int32_t edgeWidth,
                      int32_t shadowDepth, COLORREF edgeColor);
  // One run composed off-screen (supersampled, vertical faces laid out by the vertical
  // writing settings) and put on the anti-aliased context with its opacity (0 = opaque)
  // and rotation. The caller's text is never changed.
  void DrawTextRun(KwGdiContext* gdip, gfx::DC& dc, int32_t x, int32_t y, KwStringView text, const LOGFONTW& font,
                   COLORREF textColor, int32_t edgeWidth, int32_t shadowDepth, COLORREF edgeColor, uint8_t opacity,
                   uint32_t flags);

  // ---- label text blocks
  // Draws (draw != 0) or measures one label text at the anchor: lines turned by `angle`
  // degrees, aligned on the anchor, spaced by lineSpacing line heights (0 = 1.1). A
  // measuring call fills quad (bottom-left, top-left, top-right, bottom-right). Returns
  // the number of lines.
  int DrawTextBlock(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance, double advanceB,
                    int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align, int32_t draw, POINT quad[4],
                    uint32_t effects, int32_t ignoreAntiAliasSetting, int32_t htmlMode, double lineSpacing,
                    int32_t textAlpha, double* heightOverride);

  // ---- framed labels, queues and the deferred flush
  void DrawLabel(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance, double advanceB,
                 int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align, const LabelBoxStyle* box,
                 const RenderParams* params, double boxScale, int32_t drawNow, double boxAngle, uint32_t effects,
                 int32_t noMove, double lineWidthScale, int32_t ignoreAntiAliasSetting, int32_t htmlMode,
                 double lineSpacing, int32_t textAlpha, double* heightOverride);
  void FlushDeferredLabels(gfx::DC& dc, int32_t pollEsc);
  void QueueDeferredLabel(const VltLabelRecord& record);
  void QueueDrawnLabel(const VltLabelRecord& record);
  int32_t AddLabelTextBox(const LabelBoxStyle* box);
  int64_t AddLabelText(KwStringView text);
  KwStringView GetLabelText(int64_t offset) const;
  bool LabelsOverlapY(int32_t i, int32_t j) const;
  bool LabelsOverlapX(int32_t i, int32_t j) const;
  int32_t ShiftLabelClear(int32_t i);
  void SortDeferredByTop();
  void SortDeferredByOrder();

  // The arrow record of a code in a rendering-parameter set (by code, any scale), or null.
  // The render library installs the lookup at start-up; until then only the built-in
  // arrow styles are drawn on leaders.
  using ArcArrowLookup = std::function<const ArcArrowStyle*(const RenderParams* params, int32_t code)>;
  static void SetArcArrowLookup(ArcArrowLookup lookup);

  // Process-wide values written by every construction: the vertical placement factors,
  // the leader colour mode and the box line width mode.
  static double Fwx() { return s_fwx.load(); }
  static double Fwy() { return s_fwy.load(); }
  static int32_t ArcArrowOrgColor() { return s_arcArrowOrgColor.load(); }
  static int32_t TextBoxLineWidthScaleMode() { return s_textBoxLineWidthScaleMode.load(); }

  // ---- state (fields in the order the painter has always kept them)
  int32_t drawMode = 0;  // 0 whole labels, 1 leaders only, 2 frames and texts only
  double shadowStepFactor = 0.02;
  double edgeFactor = 1.0;
  int32_t edgeWidthOverride = 0;  // pixels when at least 1
  uint8_t shadowAlpha = 60;
  uint8_t shadowDark[3] = {64, 64, 64};      // red, green, blue
  uint8_t shadowLight[3] = {192, 192, 192};  // red, green, blue
  int32_t heightCalc = 1;
  int32_t clipLine = 1;
  KwString htmlCss;
  double growMargin = 0.15;
  std::vector<_FPOINT>* glyphOutlines = nullptr;  // not owned; glyph boxes are appended
  int32_t perGlyphMode = 0;
  int32_t calloutFlag = 0;
  POINT calloutAnchor;
  std::vector<VltLabelRecord> deferred;
  std::vector<VltLabelRecord> drawn;
  std::vector<POINT> outlinePoints;
  double dpi = 96;
  VltLabelFrame frame;
  _LRECT clipRect;
  int32_t clipCheck = 0;
  int32_t keepDrawnLabels = 0;
  int32_t outlineCollect = 0;
  double fontOffsetX = 0;  // line heights, along the text
  double fontOffsetY = 0;  // line heights, across it (positive moves the text up)
  std::vector<_FPOINT> fontOffsetStack;
  std::vector<int32_t> edgeDisc;
  POINT leaderPoints[10];
  int32_t dropDrawnLabels = 0;
  int32_t curFontOffsetX = 0;  // pixels, from the last text block
  int32_t curFontOffsetY = 0;
  std::vector<LabelBoxStyle> labelBoxes;
  std::unique_ptr<VltTextHeap> textHeap;
  KwGdiContext* gdip = nullptr;  // not owned; null draws through the device context alone
  int32_t antiAliasV7 = 0;
  double antiAliasFactor = 1.0;
  int32_t tateHan = 0;
  int32_t tateItalic = 0;
  int32_t tateFontMode = 0;
  // Measures label texts (not owned); null measures on the device context with the
  // label font selected.
  const gfx::TextMeasurer* measurer = nullptr;
  // Asked whether the user pressed Escape while deferred labels are drawn (not owned);
  // null never stops.
  gfx::CancelPoller* cancelPoller = nullptr;

 private:
  SIZE Extent(gfx::DC& dc, const LOGFONTW& font, KwStringView text) const;
  // The shadow copy n of depth copies, from the dark colour (next to the text) to the light one.
  COLORREF ShadowShade(int32_t n, int32_t depth) const;
  void DrawShadow(gfx::DC& dc, KwStringView text, int32_t x, int32_t y, int32_t depth);
  void ComposeVertical(gfx::DC& dc, const std::shared_ptr<gfx::Bitmap>& bitmap, KwString& text, LOGFONTW& lf,
                       COLORREF textColor, int32_t e, int32_t d, COLORREF edgeColor, int& rotation);
  struct Block;
  bool UsesGdip(const Block& b, bool verticalCluster, bool ivs, bool italic) const;
  void DrawGlyphs(Block& b, KwStringView line, _FPOINT t);
  void DrawLine(Block& b, KwStringView line, _FPOINT t);
  // The device-context text of a glyph or line with the block's effects.
  void GdiText(Block& b, KwStringView text, POINT g, bool& parenState, bool lineWise);
  void AddBox(const _FPOINT& origin, double c, double s, double w, double h);
  // The HTML branch of DrawTextBlock.
  int DrawHtmlBlock(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double angle, int32_t align,
                    int32_t draw, POINT quad[4], int32_t htmlMode, const double* heightOverride);
  // A record of this call's label with the quad's bounding box, queued as drawn or deferred.
  void RecordLabel(gfx::DC& dc, POINT anchor, KwStringView text, const LOGFONTW& font, double advance, double advanceB,
                   int32_t perGlyph, int32_t fixedAdvance, double angle, int32_t align, const LabelBoxStyle* box,
                   const RenderParams* params, double boxScale, double boxAngle, uint32_t effects, uint8_t noMove,
                   double lineWidthScale, int32_t ignoreAntiAliasSetting, int32_t htmlMode, double lineSpacing,
                   int32_t textAlpha, const double* heightOverride, const POINT quad[4], bool drawn);
  // The leader of a framed label from the frame (quad from its bottom-left corner, closed)
  // to the anchor, with its arrow or symbol.
  void DrawLeader(gfx::DC& dc, POINT anchor, const LabelBoxStyle& box, const RenderParams* params, double boxScale,
                  double boxAngle, int32_t align, double lineWidthScale, POINT quad[5]);
  // The font the flush keeps selected while the records' fonts do not change.
  struct FlushFont;
  // One pass over the deferred queue; false when Escape ended it.
  bool DrawDeferredPass(gfx::DC& dc, int32_t pollEsc, bool solver, FlushFont& font);
  bool EscapeDown();

  static std::atomic<double> s_fwx;
  static std::atomic<double> s_fwy;
  static std::atomic<int32_t> s_arcArrowOrgColor;
  static std::atomic<int32_t> s_textBoxLineWidthScaleMode;
};

// Geometry of framed labels. The quad is bottom-left, top-left, top-right, bottom-right.
// Scaled about the mean of its corners, each corner rounded.
void ScaleQuad(const POINT quad[4], double factor, POINT out[4]);
// Grown by d on every side in its own frame.
void ExpandQuad(const POINT quad[4], double d, POINT out[4]);
// The point of the quad a leader starts from, by the alignment flags (1 centre, 2 right;
// 4 middle, 8 bottom; corners and side middles, anything else bottom-left).
POINT AttachPoint(const POINT quad[4], int32_t align);
// Moves the point d toward the target (truncated) when they are more than 1 apart.
void MovePointToward(POINT target, POINT& point, double d);
// A leader's vector symbol at the tip (moved back toward `from`), turned along the leader;
// in the leader colour unless the symbol keeps its own colours.
void DrawLeaderSymbol(gfx::DC& dc, KwGdiContext* gdiContext, int deviceDpi, const ArcArrowStyle& arrowRecord,
                      double widthMm, double back, POINT tip, POINT from, COLORREF colour, double lineWidthMm,
                      double factor);
// Number of vertical shift passes of the deferred flush for an "AlignLevel" value.
int DeferredAlignPasses(int32_t level, size_t labels);

// _FRECT from _LRECT (each coordinate as a double) and back (each rounded half away from zero).
_FRECT& FRectFromLRect(_FRECT& out, const _LRECT& in);
_LRECT& LRectFromFRect(_LRECT& out, const _FRECT& in);
// A vertical face: its name begins with "@".
inline bool IsVerticalFace(const LOGFONTW& lf) { return lf.lfFaceName[0] == u'@'; }
// The face name without its leading "@" (nothing changes for other faces).
void DropVerticalMark(LOGFONTW& lf);
// Turns (x, y) by the angle whose sine and cosine are s and c.
void RotateVector(double x, double y, double s, double c, double& outX, double& outY);
// Each channel moved half way round: (channel + 127) mod 256.
COLORREF ContrastColor(COLORREF color);
// The width a character spacing adds to a run: spacing per full-width character, half
// of it per other one, less the last character's share.
double CharSpacingWidth(KwStringView text, double spacing);
// The width of a run set at a fixed pitch (half a pitch for half-width characters), less
// the trailing value (or its half) for the last character.
double FixedPitchRunWidth(KwStringView text, double pitch, double trailing);
