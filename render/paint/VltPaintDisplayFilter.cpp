// The paint's side of the display filter: every drawing routine asks these just before it
// uses a colour, pen, brush, text size or font.
#include "model/db/VltDb.h"
#include "render/paint/DisplayFilter.h"
#include "render/paint/VltPaint.h"

void VltPaint::SetDisplayFilter(std::shared_ptr<const DisplayFilter> filter) {
  m_displayFilter = std::move(filter);
  if (m_displayFilter && m_displayFilter->GetMode() > 0) m_colorFilterMode = m_displayFilter->GetMode();
}

int32_t VltPaint::FilterColor(COLORREF& colour) const {
  return m_displayFilter ? m_displayFilter->FilterColor(colour) : 0;
}
int32_t VltPaint::FilterLineWidth(float& width) const {
  return m_displayFilter ? m_displayFilter->FilterLineWidth(width) : 0;
}
int32_t VltPaint::FilterLineStyle(uint32_t& style) const {
  return m_displayFilter ? m_displayFilter->FilterLineStyle(style) : 0;
}
int32_t VltPaint::FilterFillStyle(uint8_t& pattern) const {
  return m_displayFilter ? m_displayFilter->FilterFillStyle(pattern) : 0;
}
int32_t VltPaint::FilterTextSize(const TextSizeBytes* in, TextSizeBytes& out) const {
  if (m_displayFilter) return m_displayFilter->FilterTextSize(in, out);
  if (in) out = *in;
  return 0;
}
int32_t VltPaint::FilterFont(const FontRecordBytes* in, FontRecordBytes& out) const {
  return m_displayFilter ? m_displayFilter->FilterFont(in, out) : 0;
}

void VltPaint::LoadDisplayFilter() {
  if (!m_project) return;
  m_displayFilter.reset();
  VltDb* table = m_project->FindDb(DisplayFilter::kTableName);
  if (!table) return;
  table->LoadLinked(0, nullptr);
  auto filter = std::make_shared<DisplayFilter>();
  filter->Load(*table);
  SetDisplayFilter(std::move(filter));
}
