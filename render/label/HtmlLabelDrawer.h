#pragma once
// The HTML text drawer as the label code sees it: a style sheet, a default style and font,
// a line-height factor, and one call that measures or draws an HTML text into a rectangle
// with the device context's current world transform. The user-interface library provides
// the drawer and installs its factory at start-up; without one, HTML labels measure empty
// and draw nothing.
#include <functional>
#include <memory>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"

// The drawer's default style: applied to the context before laying out.
struct HtmlDrawerStyle {
  gfx::BkMode bkMode = gfx::TRANSPARENT;
  COLORREF bkColor = 0xFFFFFF;
};

class HtmlLabelDrawer {
 public:
  // Bits of the DrawHtml mode.
  enum : int { kMeasureOnly = 1, kUseDefaultFont = 2 };

  virtual ~HtmlLabelDrawer() = default;
  virtual void SetDpi(int dpi) = 0;
  virtual void SetDefaultFont(const LOGFONTW& font) = 0;
  // Replaces the style map by the rules of the text.
  virtual void SetCssStyles(KwStringView css) = 0;
  // Each laid-out line height is multiplied by it.
  virtual void SetLineHeightFactor(double factor) = 0;
  virtual HtmlDrawerStyle* GetDefaultStyle() = 0;
  // Lays the text out in the rectangle (measure only, or draws too); returns the size used.
  virtual SIZE DrawHtml(gfx::DC& dc, KwStringView text, const RECT& rect, int mode) = 0;

  using Factory = std::function<std::unique_ptr<HtmlLabelDrawer>()>;
  static void SetFactory(Factory factory);
  // A new drawer, or null when no factory is installed.
  static std::unique_ptr<HtmlLabelDrawer> Create();
};

// Appends the style rules that make plain HTML look like the label font: body, paragraphs,
// headings, pre, code and a few inline tags, one line each with CR LF. The colour's top
// byte is ignored.
void BuildLabelCss(KwString& css, double pointSize, KwStringView fontFace, COLORREF colour);
