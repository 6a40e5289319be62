// The HTML drawer object: settings, the two passes over a text (plain stretches and tables
// stacked from top to bottom) and the picture and string sources the markup can name.
#include "ui/html/CPPHtmlDrawer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>

#include "foundation/KwResourceModules.h"
#include "graphics/image/KwWIC.h"
#include "platform/Runtime.h"
#include "ui/base/KwResourceImages.h"
#include "ui/base/KwUiSystem.h"
#include "ui/html/HtmlNumbers.h"

using namespace htmlnum;

namespace {

// The colour names as the theme colours are now: built again only when one of them changed.
std::shared_ptr<CPPHtmlColorNames> SharedColorNames() {
  static std::mutex mutex;
  static std::shared_ptr<CPPHtmlColorNames> names;
  static std::array<COLORREF, kSysColorCount> theme{};
  std::array<COLORREF, kSysColorCount> now;
  for (int i = 0; i < kSysColorCount; ++i) now[size_t(i)] = KwGetSysColor(i);
  std::lock_guard lock(mutex);
  if (!names || now != theme) {
    names = std::make_shared<CPPHtmlColorNames>();
    names->FillColorNames();
    theme = now;
  }
  return names;
}

}  // namespace

CPPHtmlColorNames& CPPHtmlDrawer::ColorNames() {
  if (m_colors.use_count() > 1) m_colors = std::make_shared<CPPHtmlColorNames>(*m_colors);
  return *m_colors;
}

CPPHtmlDrawer::CPPHtmlDrawer() {
  KwGetMessageFont(m_defaultFont);
  m_defaultFont.lfWidth = 0;
  m_colors = SharedColorNames();
  m_breakOnControl = true;
  SetImageShadow(4, 4, 50, true, 7, 7);
  SetDefaultStyleSheet();
  m_keepTextColor = false;
  m_lineFactor = 1.0;
}

CPPHtmlDrawer::~CPPHtmlDrawer() = default;

void CPPHtmlDrawer::SetDpi(int dpi) {
  m_dpi = dpi;
  ++m_settingsGeneration;
}

void CPPHtmlDrawer::SetDefaultFont(const LOGFONTW& font) {
  m_defaultFont = font;
  ++m_settingsGeneration;
}

void CPPHtmlDrawer::SetLineHeightFactor(double factor) {
  m_lineFactor = factor;
  ++m_settingsGeneration;
}

HtmlDrawerStyle* CPPHtmlDrawer::GetDefaultStyle() {
  ++m_settingsGeneration;  // the caller may change it
  return &m_defaultStyle;
}

void CPPHtmlDrawer::SetBreakOnControlChars(bool on) {
  m_breakOnControl = on;
  ++m_settingsGeneration;
}

void CPPHtmlDrawer::SetImageShadow(int32_t dx, int32_t dy, uint8_t darkness, bool soft, int32_t blurX, int32_t blurY) {
  m_shadowDx = dx;
  m_shadowDy = dy;
  m_shadowBlurX = blurX;
  m_shadowBlurY = blurY;
  m_shadowSoft = soft;
  m_shadowDarkness = std::min<uint8_t>(darkness, 100);
  const uint8_t grey = static_cast<uint8_t>(MulDiv(255, 100 - m_shadowDarkness, 100));
  m_shadowColor = RGB(grey, grey, grey);
}

void CPPHtmlDrawer::RegisterImageHandle(int64_t token, std::shared_ptr<const KwIcon> icon) {
  if (icon) m_handleIcons[token] = std::move(icon);
  else m_handleIcons.erase(token);
}

void CPPHtmlDrawer::RegisterImageHandle(int64_t token, std::shared_ptr<const gfx::Bitmap> bitmap) {
  if (bitmap && !bitmap->IsNull()) m_handleBitmaps[token] = std::move(bitmap);
  else m_handleBitmaps.erase(token);
}

// ---- passes ----

SIZE CPPHtmlDrawer::MeasureHtml(gfx::DC& dc, KwStringView text) {
  SIZE s = DrawHtml(dc, text, RECT{}, kMeasure);
  return SIZE{s.cx + 1, s.cy + 1};
}

SIZE CPPHtmlDrawer::DrawHtmlInRect(gfx::DC& dc, KwStringView text, const RECT& rect) {
  return DrawHtml(dc, text, RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, 0);
}

SIZE CPPHtmlDrawer::DrawHtml(gfx::DC& dc, KwStringView text, const RECT& rect, int mode) {
  const uint32_t flags = static_cast<uint32_t>(mode);
  if (!(flags & kMeasure)) {
    // The draw pass reads the record of the measure pass of the same text and settings;
    // without one it lays the text out first.
    const bool matches = m_measuredGeneration == m_settingsGeneration && m_measuredText == text &&
                         (m_measuredFlags & kWholeDefaultFont) == (flags & kWholeDefaultFont);
    if (!matches) RunPass(dc, text, rect, flags | kMeasure);
  }
  const SIZE s = RunPass(dc, text, rect, flags);
  if (flags & kMeasure) {
    m_measuredText.assign(text);
    m_measuredFlags = flags;
    m_measuredGeneration = m_settingsGeneration;
  }
  return s;
}

SIZE CPPHtmlDrawer::RunPass(gfx::DC& dc, KwStringView text, const RECT& rect, uint32_t flags) {
  const bool measure = (flags & kMeasure) != 0;
  m_dc = &dc;
  if (measure) {
    m_linkAreas.clear();
    m_tableGrids.clear();
    m_lines.clear();
    m_tableSizes.clear();
    m_runExtents.clear();
  }
  m_runIndex = 0;
  m_lineIndex = 0;
  m_tableRow = 0;
  m_tableIndex = -1;
  m_tableDepth = 0;
  m_linkId = -1;
  m_styleStack.clear();

  m_style.bkMode = m_defaultStyle.bkMode;
  ResetStyle();
  ApplyStyleRule(u"body", m_style);
  KwGetMessageFont(m_logFont);
  if (flags & kWholeDefaultFont) {
    m_logFont = m_defaultFont;
    m_style.size = Clamp(std::abs(int64_t{m_defaultFont.lfHeight}), kMaxCoord);
    m_style.width = m_defaultFont.lfWidth;
    // A font that does not care for its weight (0) is drawn at the normal one, and "b" must
    // double that, not 0.
    m_style.weight = m_defaultFont.lfWeight == 0 ? 400 : m_defaultFont.lfWeight;
    m_style.italic = m_defaultFont.lfItalic;
    m_style.underline = m_defaultFont.lfUnderline;
    m_style.strikeOut = m_defaultFont.lfStrikeOut;
    m_style.face = m_defaultFont.FaceName();
  }
  m_logFont.lfHeight = -std::min(std::abs(m_style.size), kMaxFontPixels);
  m_logFont.lfWidth = std::clamp(m_style.width, -kMaxFontPixels, kMaxFontPixels);
  m_logFont.lfEscapement = m_logFont.lfOrientation = 0;
  m_logFont.lfWeight = std::clamp(m_style.weight, 0, 1000);
  m_logFont.lfItalic = m_style.italic ? 1 : 0;
  m_logFont.lfUnderline = m_style.underline ? 1 : 0;
  m_logFont.lfStrikeOut = m_style.strikeOut ? 1 : 0;
  m_logFont.SetFaceName(m_style.face);

  const gfx::Font oldFont = dc.SelectObject(gfx::Font(m_logFont));
  const gfx::BkMode oldMode = dc.SetBkMode(m_style.bkMode == gfx::OPAQUE ? gfx::OPAQUE : gfx::TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(m_style.textColor);
  const COLORREF oldBk = dc.SetBkColor(m_style.bkColor);
  const uint32_t oldAlign = dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  m_tm = dc.GetTextMetrics();

  const KwString lower = Lower(text);
  const int32_t n = static_cast<int32_t>(text.size());
  int64_t width = 0, height = 0;
  RECT run = rect;
  auto account = [&](SIZE s) {
    width = std::max<int64_t>(width, s.cx);
    height = std::min<int64_t>(height + s.cy, kMaxCoord);
    if (!measure) run.top = Clamp(int64_t{run.top} + s.cy, kMaxCoord);
  };
  int32_t pos = 0;
  while (pos < n) {
    int32_t table = pos;
    const bool found = FindTag(lower, table, u"table");
    if (table > pos) account(DrawHtmlLine(dc, text.substr(pos, table - pos), run, measure));
    if (!found) break;
    int32_t end = table + 6;
    SkipTable(lower, end);
    account(DrawTable(dc, text.substr(table, end - table), run, measure));
    pos = end;
  }

  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldMode);
  dc.SetBkColor(oldBk);
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
  m_styleStack.clear();
  m_dc = nullptr;
  return SIZE{Clamp(width + 1, kMaxCoord), Clamp(height + 1, kMaxCoord)};
}

// ---- sources ----

namespace {

const KwResourceModules* Modules() {
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<KwResourceModules>() : nullptr;
}

std::shared_ptr<const gfx::Bitmap> Shared(gfx::Bitmap b) {
  if (b.IsNull()) return nullptr;
  return std::make_shared<const gfx::Bitmap>(std::move(b));
}

// Pictures come from local files only: the markup of a label or a tooltip comes from data,
// and an address would make drawing reach out to the network.
bool IsLocalPath(KwStringView path) {
  if (path.empty()) return false;
  const KwString lower = CPPHtmlDrawer::Lower(path);
  return lower.find(u"://") == KwString::npos && lower.rfind(u"http:", 0) != 0 && lower.rfind(u"https:", 0) != 0 &&
         lower.rfind(u"ftp:", 0) != 0 && lower.rfind(u"\\\\", 0) != 0;
}

std::shared_ptr<const gfx::Bitmap> DecodeFile(KwStringView path) {
  if (!IsLocalPath(path)) return nullptr;
  KwWIC wic;
  int32_t status = 0;
  const PackedDib dib = wic.LoadFile(KwString(path), &status);
  if (status != kWicOk || dib.empty()) return nullptr;
  auto bitmap = gfx::Bitmap::FromPackedDib(dib.data(), dib.size());
  if (!bitmap || bitmap->IsNull()) return nullptr;
  return std::make_shared<const gfx::Bitmap>(std::move(*bitmap));
}

}  // namespace

std::shared_ptr<const KwIcon> CPPHtmlDrawer::LoadIconFromApp(int32_t id, int32_t width, int32_t height) const {
  id &= 0xFFFF;
  if (id == 0) return nullptr;
  gfx::Bitmap picture = KwLoadIcon(static_cast<uint32_t>(id));
  if (picture.IsNull()) return nullptr;
  if (width > 0 && height > 0 && (picture.Width() != width || picture.Height() != height) && width <= 1024 &&
      height <= 1024)
    picture = KwStretchBitmap(picture, width, height);
  return KwIconFromPicture(picture);
}

std::shared_ptr<const KwIcon> CPPHtmlDrawer::LoadIconFromFile(KwStringView path, int32_t width, int32_t height) const {
  auto picture = DecodeFile(path);
  if (!picture) return nullptr;
  if (width > 0 && height > 0 && (picture->Width() != width || picture->Height() != height) && width <= 1024 &&
      height <= 1024)
    return KwIconFromPicture(KwStretchBitmap(*picture, width, height));
  return KwIconFromPicture(*picture);
}

std::shared_ptr<const gfx::Bitmap> CPPHtmlDrawer::LoadBitmapFromApp(int32_t id) const {
  id &= 0xFFFF;
  if (id == 0) return nullptr;
  return Shared(KwLoadBitmap(static_cast<uint32_t>(id)));
}

std::shared_ptr<const gfx::Bitmap> CPPHtmlDrawer::LoadBitmapFromFile(KwStringView path) const {
  return DecodeFile(path);
}

std::shared_ptr<const gfx::Bitmap> CPPHtmlDrawer::LoadImageFileBitmap(KwStringView path) const {
  // Read in place: no temporary copy of the file is made.
  return DecodeFile(path);
}

KwString CPPHtmlDrawer::LoadStringFromApp(int32_t id) const {
  id &= 0xFFFF;
  if (id == 0) return KwString();
  const KwResourceModules* modules = Modules();
  return modules ? modules->LoadString(static_cast<uint32_t>(id)) : KwString();
}

void KwInstallHtmlLabelDrawer() {
  HtmlLabelDrawer::SetFactory([] { return std::make_unique<CPPHtmlDrawer>(); });
}
