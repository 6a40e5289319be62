#pragma once
// The formatted-text engine behind HTML map labels, text along lines, drawing-shape balloons
// and the tooltip window: a small HTML-like markup (tags, attributes, a style sheet, named
// colours, images, tables, links and QR codes) measured and drawn on any gfx::DC in two
// passes. The measure pass records lines and table grids; the draw pass reuses that record,
// so a text is laid out once and drawn exactly as it was measured.
//
// How later code uses it:
//   CPPHtmlDrawer drawer;                      // default sheet, message font, 96 dpi
//   drawer.SetDpi(dc.Dpi());
//   SIZE s = drawer.MeasureHtml(dc, text);     // or DrawHtml(dc, text, {}, 3)
//   drawer.DrawHtmlInRect(dc, text, RECT{x, y, x + s.cx, y + s.cy});
//   drawer.LinkAreas();                        // where the links were drawn
// Images named by "handle=" are tokens the program registers with RegisterImageHandle; the
// markup can never name a window handle, a library or a remote file.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/label/HtmlLabelDrawer.h"
#include "ui/html/CPPDrawManager.h"
#include "ui/base/KwMessage.h"
#include "ui/html/KwHtmlColors.h"

class KwImageList;

// The style of the current run; copies are kept on the drawer's style stack.
struct HtmlStyle {
  KwString name;  // canonical name of the tag that pushed it
  int32_t size = 0;
  int32_t width = 0;
  int32_t edge = 0;
  int32_t edgeColor = -1;  // negative: derived from the text colour
  int32_t weight = 400;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strikeOut = 0;
  int32_t overline = 0;
  KwString face;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF borderLight = 0;
  COLORREF borderDark = 0;
  COLORREF bkMidColor = 0xFFFFFF;
  COLORREF bkEndColor = 0xFFFFFF;
  int32_t bkMode = gfx::TRANSPARENT;
  int32_t bkEffect = -1;
  KwString bkImage;
  int32_t textAlign = 0;      // 0 left, 1 center, 2 right
  int32_t verticalAlign = 3;  // 0 top, 1 middle, 2 bottom, 3 baseline
  int32_t borderStyle = 0;    // 0 none, 1 solid, 2 dashed, 3 dotted, 6 double
  int32_t borderWidth = 0;
  int32_t textTransform = 0;  // 0 none, 1 upper, 2 lower, 3 capitalize
  int32_t marginLeft = 2, marginRight = 2, marginTop = 2, marginBottom = 2;
  int32_t paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  int32_t linkKind = 0;  // 0 none, 1 href, 2 msg, 3 rel
  KwString linkTarget;
  int32_t height = 0;  // minimum table cell height
};

// One laid-out line.
struct HtmlLineInfo {
  int32_t width = 0;    // fixed content
  int32_t height = 0;   // line height (after the line factor)
  int32_t descent = 0;  // largest descent below the baseline
  int32_t percent = 0;  // percentage widths of rules on the line
  int32_t align = 0;    // 0 left, 1 center, 2 right
  bool operator==(const HtmlLineInfo&) const = default;
};

// Where a piece of link text was drawn.
struct HtmlLinkArea {
  RECT rect{};
  int32_t kind = 0;  // 1 href, 2 msg, 3 rel
  int32_t id = 0;
  KwString target;
};

struct HtmlTableCell {
  int32_t colSpan = 1;  // -1: covered by an earlier cell
  int32_t rowSpan = 1;
  int32_t contentWidth = 0, contentHeight = 0;
  int32_t cellWidth = 0, cellHeight = 0;
};

// The attributes of one picture element.
struct HtmlImageAttrs {
  int32_t index = 0;
  int32_t idres = 0;
  int32_t iddll = 0;
  int64_t handle = 0;
  int32_t cx = 0, cy = 0;
  int32_t width = 0, height = 0;
  int32_t style = 0, hotStyle = 0;
  int32_t useMask = 0;
  int32_t widthMode = 0, heightMode = 0;  // 0 pixels, 1 percentage, 2 set by "size"
  COLORREF maskColor = 0xFF00FF;
  KwString file;
  KwString srcdll;
  // The percentages as written ("width=50%"), which a bitmap applies to its natural size.
  int32_t widthPercent = 0, heightPercent = 0;
};

class CPPHtmlDrawer : public HtmlLabelDrawer {
 public:
  // Bits of the DrawHtml flags.
  enum : uint32_t { kMeasure = 1, kWholeDefaultFont = 2 };
  // Deepest style nesting (tags and tables); deeper openings are ignored.
  static constexpr size_t kMaxNesting = 1000;
  // Rows and columns of one table beyond these are not laid out.
  static constexpr int32_t kMaxTableCells = 1000;
  // Lengths, counts and positions are held inside this range so that sums cannot overflow.
  static constexpr int32_t kMaxCoord = (1 << 27) - 1;
  // Larger fonts are made at this cell height: glyphs of a bigger font would not fit in memory.
  static constexpr int32_t kMaxFontPixels = 10000;
  // Backgrounds and tiles wider or higher than this are not filled (their fills work on
  // bitmaps of the filled size).
  static constexpr int32_t kMaxFillSide = 16384;

  CPPHtmlDrawer();
  ~CPPHtmlDrawer() override;

  // --- settings ---
  void SetDpi(int dpi) override;
  int Dpi() const { return m_dpi; }
  void SetDefaultFont(const LOGFONTW& font) override;
  const LOGFONTW& DefaultFont() const { return m_defaultFont; }
  void SetCssStyles(KwStringView css) override { LoadStyleSheet(&css); }
  void SetLineHeightFactor(double factor) override;
  HtmlDrawerStyle* GetDefaultStyle() override;
  void SetBreakOnControlChars(bool on);
  void SetKeepTextColor(bool on) { m_keepTextColor = on; }
  CPPDrawManager& GetDrawManager() { return m_drawManager; }
  // The icons "ilst" without a source draws from (not owned; null for none).
  void SetImageList(const KwImageList* list) { m_imageList = list; }
  // Offset, darkness (percent, at most 100), soft flag and blur of image shadows.
  void SetImageShadow(int32_t dx, int32_t dy, uint8_t darkness, bool soft, int32_t blurX, int32_t blurY);
  COLORREF ShadowColor() const { return m_shadowColor; }
  // The program's pictures that "handle=<token>" may name (the tooltip's icon). An icon or a
  // bitmap; registering null removes the token.
  void RegisterImageHandle(int64_t token, std::shared_ptr<const KwIcon> icon);
  void RegisterImageHandle(int64_t token, std::shared_ptr<const gfx::Bitmap> bitmap);
  // The link under the mouse (-2: none); hovered links take the "a:hover" rule.
  // A change makes the next draw pass lay the text out again (hovered links may look different).
  void SetHoveredLink(int32_t id) {
    if (id != m_hoverLink) ++m_settingsGeneration;
    m_hoverLink = id;
  }
  int32_t HoveredLink() const { return m_hoverLink; }

  // --- links under the mouse ---
  // A window told about links: its sink, the message number and the lParam sent along. In
  // force only with both a sink and a message; a receiver without a sink is cleared.
  struct LinkReceiver {
    KwMessageSink sink;
    uint32_t message = 0;
    intptr_t lParam = 0;
    bool InForce() const { return sink && message != 0; }
  };
  // Told the link id under the mouse (-2 for none) when it changes.
  void SetHoverReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam);
  // Told a clicked "msg" link (wParam: the target, a zero-terminated UTF-16 text valid for
  // the call).
  void SetMessageLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam);
  // Asked first about a clicked "href" link; an answer above 0 means it took the link.
  void SetHrefLinkReceiver(KwMessageSink sink, uint32_t message, intptr_t lParam);
  // Tracks the link under `point` (client coordinates of the surface drawn on); true when the
  // window is to show the hand cursor, false when it shows its own.
  bool UpdateLinkCursor(POINT point);
  // Activates the link under the point, if any.
  void ClickAt(POINT point);
  // Opens a link target: web and mail addresses with the desktop's program; anything else
  // only when the user agrees, and never a program. Falls back to the default web browser.
  // 1 when something was started.
  int32_t OpenLink(const KwString& target);
  // Asks the user whether to open a target that is not a web or mail address (default: a
  // yes/no message box).
  using LinkConfirm = std::function<bool(const KwString& target)>;
  void SetLinkConfirm(LinkConfirm confirm) { m_linkConfirm = std::move(confirm); }
  // The browser command line as an argument vector with the target: cut at the first
  // placeholder (a quoted one with its quotes), the target appended as one argument.
  static std::vector<KwString> BrowserArgv(const KwString& command, const KwString& target);

  // --- passes ---
  SIZE DrawHtml(gfx::DC& dc, KwStringView text, const RECT& rect, int mode) override;
  SIZE MeasureHtml(gfx::DC& dc, KwStringView text);
  SIZE DrawHtmlInRect(gfx::DC& dc, KwStringView text, const RECT& rect);
  const std::vector<HtmlLinkArea>& LinkAreas() const { return m_linkAreas; }
  const std::vector<HtmlLineInfo>& Lines() const { return m_lines; }
  const std::vector<std::vector<HtmlTableCell>>& TableGrids() const { return m_tableGrids; }
  const std::vector<std::vector<int32_t>>& TableSizes() const { return m_tableSizes; }
  const HtmlStyle& CurrentStyle() const { return m_style; }

  // --- style sheet ---
  // Null loads the default sheet.
  void LoadStyleSheet(const KwStringView* sheet);
  void SetDefaultStyleSheet(KwStringView face = {}, int32_t points = 0, COLORREF color = 0, uint32_t flags = 0);
  const KwString& StyleSheetText() const { return m_sheetText; }
  const KwString* FindStyleRule(KwStringView selector) const;
  void SetStyleRule(KwStringView selector, KwStringView declarations);
  void ApplyStyleRule(KwStringView selector, HtmlStyle& style);
  void ApplyDeclarations(KwStringView declarations, HtmlStyle& style);
  void ResetStyle();

  // --- value readers ---
  double ReadLength(KwStringView value, double current, bool fontMode);
  int32_t ReadInteger(KwStringView value, int32_t current) const;
  static int32_t ParseFontStyle(KwStringView value, int32_t current);
  static int32_t ParseFontWeight(KwStringView value);
  static int32_t ParseTextAlign(KwStringView value, int32_t current);
  static int32_t ParseVerticalAlign(KwStringView value, int32_t current);
  static int32_t ParseTextTransform(KwStringView value, int32_t current);
  static int32_t ParseBorderStyle(KwStringView value, int32_t current);
  int32_t ParseBorderWidth(KwStringView value, int32_t current);
  static void ParseTextDecoration(KwStringView value, HtmlStyle& style);
  static void ParseFontStyleLetters(KwStringView value, HtmlStyle& style);
  int32_t ParseImageStyle(KwStringView value) const;
  static int32_t ParseBgEffect(KwStringView value, int32_t current);
  COLORREF ParseColor(KwStringView text, COLORREF fallback) const { return m_colors->ParseColor(text, fallback); }
  // The drawer's own colour names (shared with other drawers until changed).
  CPPHtmlColorNames& ColorNames();

  // --- tokenizer (positions advance) ---
  void SplitNextTag(KwStringView text, int32_t& pos, KwString& run, KwString& tag) const;
  static KwString GetTagName(KwStringView text, int32_t& pos);
  static KwString GetAttrName(KwStringView text, int32_t& pos);
  static KwString GetAttrValue(KwStringView text, int32_t& pos, char16_t separator, KwStringView delimiters);
  static bool SkipToWord(KwStringView text, int32_t& pos, bool operators = false);
  static char16_t FindOneOf(KwStringView text, int32_t& pos, KwStringView set);
  static char16_t SkipChars(KwStringView text, int32_t& pos, KwStringView set);
  static bool ExpectChar(KwStringView text, int32_t& pos, char16_t c);
  // "<" + name in `lower` (an already lower-cased text) at or after pos.
  static bool FindTag(KwStringView lower, int32_t& pos, KwStringView name);
  static KwString Lower(KwStringView text);

  // --- tables ---
  static SIZE GetTableSize(KwStringView table);
  static void SkipTable(KwStringView lower, int32_t& pos);

  // --- sources ---
  std::shared_ptr<const KwIcon> LoadIconFromApp(int32_t id, int32_t width, int32_t height) const;
  std::shared_ptr<const KwIcon> LoadIconFromFile(KwStringView path, int32_t width, int32_t height) const;
  std::shared_ptr<const gfx::Bitmap> LoadBitmapFromApp(int32_t id) const;
  std::shared_ptr<const gfx::Bitmap> LoadBitmapFromFile(KwStringView path) const;
  std::shared_ptr<const gfx::Bitmap> LoadImageFileBitmap(KwStringView path) const;
  KwString LoadStringFromApp(int32_t id) const;
  // Markup cannot make the program load a library: these always give nothing.
  std::shared_ptr<const KwIcon> LoadIconFromModule(int32_t, int32_t, int32_t, KwStringView) const { return nullptr; }
  std::shared_ptr<const gfx::Bitmap> LoadBitmapFromModule(int32_t, KwStringView) const { return nullptr; }
  KwString LoadStringFromModule(int32_t, KwStringView) const { return KwString(); }
  void DrawBackgroundImage(gfx::DC& dc, int32_t x, int32_t y, int32_t width, int32_t height, KwStringView source);

 private:
  struct Pass;
  SIZE RunPass(gfx::DC& dc, KwStringView text, const RECT& rect, uint32_t flags);
  SIZE DrawHtmlLine(gfx::DC& dc, KwStringView text, const RECT& rect, bool measure);
  SIZE DrawTable(gfx::DC& dc, KwStringView table, const RECT& rect, bool measure);
  SIZE DrawTableMeasure(gfx::DC& dc, KwStringView table, const RECT& rect, const KwString& lower);
  SIZE DrawTableDraw(gfx::DC& dc, KwStringView table, const RECT& rect, const KwString& lower);
  // Lays out (or draws) the content of a cell from pos to its end; returns its size. With
  // skip the content is only passed over.
  SIZE CellContent(gfx::DC& dc, KwStringView table, const KwString& lower, int32_t& pos, RECT rect, bool measure,
                   bool skip);
  std::pair<int32_t, int32_t> ParseTableAttributes(KwStringView attrs, HtmlStyle& style);
  // Saves the style under "table", "tr" or "td", applies the level's rule and the attributes
  // of the tag at pos (which moves past it); gives the spans. Close restores it.
  std::pair<int32_t, int32_t> OpenTableLevel(gfx::DC& dc, KwStringView level, KwStringView table, int32_t& pos,
                                             KwString* tag = nullptr);
  void CloseTableLevel(gfx::DC& dc, KwStringView level);
  int32_t GetWidthAttr(KwStringView tag, int32_t available, int32_t minimum, bool percentOfMinimum);

  bool PushPopStyle(bool closing);
  void SelectRunFont(gfx::DC& dc);
  void HandleTag(gfx::DC& dc, const KwString& written, bool measure);
  void TextRun(gfx::DC& dc, KwString text, bool measure, bool transform);
  void HorizontalRule(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure);
  void StringElement(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure);
  void QrElement(gfx::DC& dc, KwStringView tag, int32_t pos, bool measure);
  void ImageElement(gfx::DC& dc, const KwString& name, KwStringView tag, int32_t pos, bool measure);
  void ReadImageAttrs(KwStringView tag, int32_t pos, HtmlImageAttrs& attrs);
  bool HasImageShadow(const HtmlImageAttrs& attrs) const;
  // Reserves, places and (drawing) paints one picture; paint gets the corner and the look.
  template <class Paint>
  void PlacePicture(int32_t w, int32_t h, const HtmlImageAttrs& attrs, bool measure, Paint paint);

  void BeginLine(bool measure);
  void NewLine(int64_t count, bool measure);
  void Tab(int64_t count);
  POINT PlaceText(int32_t extentHeight, bool measure);
  POINT PlaceObject(int32_t height, bool measure);
  void AlignLineStart();
  void TextOutWithEdge(gfx::DC& dc, int32_t x, int32_t y, KwStringView text, int32_t edge, int32_t edgeColor);
  void AddLinkArea(const RECT& rect);
  void MoveX(int64_t dx);

  // settings
  bool m_keepTextColor = false;
  double m_lineFactor = 1.0;
  bool m_breakOnControl = true;
  int m_dpi = 96;
  LOGFONTW m_defaultFont{};
  HtmlDrawerStyle m_defaultStyle;
  const KwImageList* m_imageList = nullptr;
  int32_t m_shadowDx = 4, m_shadowDy = 4, m_shadowBlurX = 7, m_shadowBlurY = 7;
  uint8_t m_shadowDarkness = 50;
  bool m_shadowSoft = true;
  COLORREF m_shadowColor = 0x808080;
  std::map<int64_t, std::shared_ptr<const KwIcon>> m_handleIcons;
  std::map<int64_t, std::shared_ptr<const gfx::Bitmap>> m_handleBitmaps;

  // style sheet and colours
  KwString m_sheetText;
  std::map<KwString, KwString> m_rules;
  // Drawers built while the theme colours stay the same share one name map; a drawer that
  // changes a name gets its own copy first.
  std::shared_ptr<CPPHtmlColorNames> m_colors;
  CPPDrawManager m_drawManager;

  // pass state
  HtmlStyle m_style;
  HtmlLineInfo m_line;
  std::vector<HtmlStyle> m_styleStack;
  gfx::DC* m_dc = nullptr;
  LOGFONTW m_logFont{};
  gfx::TextMetrics m_tm;
  int32_t m_widest = 0;
  int32_t m_lineIndex = 0;
  int32_t m_tableRow = 0;
  int32_t m_tableIndex = -1;
  int32_t m_tableDepth = 0;
  RECT m_rect{};
  POINT m_pen{};
  int32_t m_hoverLink = -2;
  int32_t m_linkId = -1;
  std::vector<HtmlLineInfo> m_lines;
  std::vector<HtmlLinkArea> m_linkAreas;
  LinkReceiver m_hoverReceiver, m_messageReceiver, m_hrefReceiver, m_relReceiver;
  LinkConfirm m_linkConfirm;
  // Extents of the text runs in the order the measure pass met them; the draw pass places
  // its runs by them instead of measuring each again.
  std::vector<SIZE> m_runExtents;
  size_t m_runIndex = 0;
  std::vector<std::vector<HtmlTableCell>> m_tableGrids;
  std::vector<std::vector<int32_t>> m_tableSizes;
  // What the last measure pass laid out, so that a draw pass of another text (or after a
  // settings change) measures first instead of reading a record that does not match.
  KwString m_measuredText;
  uint32_t m_measuredFlags = 0;
  uint64_t m_settingsGeneration = 1, m_measuredGeneration = 0;
};

// An icon (colour and mask) from a picture: transparent where its alpha is below one half.
std::shared_ptr<const KwIcon> KwIconFromPicture(const gfx::Bitmap& picture);

// Installs the drawer as the label painter's HTML drawer (called at start-up).
void KwInstallHtmlLabelDrawer();
