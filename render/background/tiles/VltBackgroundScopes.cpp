#include "render/background/tiles/VltBackgroundScopes.h"

#include "render/paint/VltPaint.h"

VltOverPrintScope::VltOverPrintScope(VltPaint& paint, VltLayer* owner, int32_t kind, int32_t flags)
    : m_paint(paint), m_flags(flags) {
  m_paint.SetupOverPrint(owner, kind, flags);
}

VltOverPrintScope::~VltOverPrintScope() { m_paint.EndOverPrint(m_flags); }

int32_t VltCoordConversionScope::Begin(CoordInfo& info, int32_t flag) {
  return m_paint.BeginLayerCoordConversion(&info, flag, nullptr);
}

VltCoordConversionScope::~VltCoordConversionScope() { m_paint.RestoreViewTransform(); }

VltGdiSuspendScope::VltGdiSuspendScope(VltPaint& paint, bool suspend) : m_paint(paint), m_on(suspend) {
  if (m_on) m_paint.SuspendGdiContext();
}

VltGdiSuspendScope::~VltGdiSuspendScope() {
  if (m_on) m_paint.ResumeGdiContext();
}
