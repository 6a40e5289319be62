// The last drawing of a pass: the screen-fixed overlays, the configured credit line of the
// map and the project's own short credit in the lower right corner.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/KwProfile.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltScreenOverlay.h"

namespace {

constexpr COLORREF kProjectCreditText = 0x800000, kProjectCreditBack = 0x80FFFF;
constexpr int32_t kSemiBold = 600;

// A device rectangle or the view's.
_FRECT Target(const _FRECT* given, const _FRECT& device) { return given ? *given : device; }

// Restores the device context's font when it leaves.
class FontScope {
 public:
  FontScope(gfx::DC& dc, const LOGFONTW& font) : m_dc(dc), m_old(dc.SelectObject(gfx::Font(font))) {}
  ~FontScope() { m_dc.SelectObject(m_old); }

 private:
  gfx::DC& m_dc;
  gfx::Font m_old;
};

}  // namespace

void VltPaint::DrawCredit(const _FRECT* device) {
  if (m_noCredit || !m_dc) return;
  DrawOverlayItems(device);
  DrawCreditText(device);
  const KwString credit = m_project ? m_project->GetCredit() : KwString();
  if (credit.empty()) return;
  const _FRECT r = Target(device, m_device);
  LOGFONTW font = gfx::Stock::DefaultGuiFont().Log();
  font.lfHeight = int32_t(-double(std::abs(font.lfHeight)) * m_logicalDpi / 96);
  font.lfWidth = 0;
  font.lfWeight = kSemiBold;
  FontScope scope(*m_dc, font);
  m_dc->SetTextColor(kProjectCreditText);
  m_dc->SetBkColor(kProjectCreditBack);
  m_dc->SetBkMode(gfx::OPAQUE);
  m_dc->SetTextAlign(gfx::TA_BOTTOM | gfx::TA_RIGHT);
  m_dc->TextOut(int(r.maxx - 8), int(r.maxy - 2), credit);
}

void VltPaint::DrawOverlayItems(const _FRECT* device) {
  if (m_noCredit || !m_dc) return;
  const _FRECT r = Target(device, m_device);
  const double factor = m_logicalDpi / 96.0;
  auto draw = [&](const std::vector<VltScreenOverlay*>& items) {
    for (size_t i = items.size(); i-- > 0;)
      if (items[i] && items[i]->IsDrawable() && items[i]->IsVisibleAtScale(m_scale))
        items[i]->Draw(m_dc, m_gdip, r, factor);
  };
  if (m_project) draw(m_project->GetPanelItems());
  draw(m_overlayItems);
}

void VltPaint::DrawCreditText(const _FRECT* device) {
  const VltPaintSysEnv& env = m_sysEnv;
  if (m_noCredit || !m_dc || env.creditText.empty()) return;
  const int32_t flags = env.creditFlags;
  if (!(flags & 1)) return;
  if ((flags & 4) && !m_printing) return;
  if ((flags & 8) && m_printing) return;
  const _FRECT r = Target(device, m_device);
  const KwString text = m_neighbours->Layout().ExpandFrameText(*this, env.creditText);
  LOGFONTW font = env.creditFont;
  font.lfHeight = int32_t(-double(font.lfHeight) * m_logicalDpi / 96);
  font.lfWidth = 0;
  if (std::abs(font.lfHeight) <= 1) return;
  const double margin = KwGetProfileDouble(u"SystemEnvMgr", u"CreditMargin", 0) / 25.4 * m_logicalDpi;
  FontScope scope(*m_dc, font);
  m_dc->SetTextAlign(gfx::TA_LEFT);
  RECT measure{int(std::lround(r.minx)), 0, int(std::lround(r.maxx)), 0};
  m_dc->DrawText(text, measure, gfx::DT_CALCRECT | gfx::DT_WORDBREAK);
  const int w = measure.right - measure.left, h = measure.bottom - measure.top;
  const int32_t pos = env.creditPosition;
  const int top = pos >= 3 ? int(std::ceil(r.miny) + margin) : int(std::floor(r.maxy) - h - 1 - margin);
  int left = 0;
  if (pos == 0 || pos == 3)
    left = int(r.minx + margin);
  else if (pos == 2 || pos == 5)
    left = int(r.maxx - w - 1 - margin);
  else
    left = int((r.maxx + r.minx - w) / 2);
  RECT box{left, top, left + w + 1, top + h + 1};
  if (flags & 2) {
    const gfx::Brush old = m_dc->SelectObject(gfx::Brush::Solid(env.creditBoxColor));
    m_dc->PatBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, gfx::PATCOPY);
    m_dc->SelectObject(old);
  } else if (flags & 32) {
    const int n = std::max(1, m_logicalDpi / 96);
    m_dc->SetBkMode(gfx::TRANSPARENT);
    m_dc->SetTextColor(env.creditBoxColor);
    for (int i = -n; i <= n; ++i)
      for (int j = -n; j <= n; ++j) {
        RECT shifted{box.left + i, box.top + j, box.right + i, box.bottom + j};
        m_dc->DrawText(text, shifted, gfx::DT_WORDBREAK);
      }
  }
  m_dc->SetBkMode(gfx::TRANSPARENT);
  m_dc->SetTextColor(env.creditColor);
  m_dc->DrawText(text, box, gfx::DT_WORDBREAK);
}
