#include "app/view/ScaleDialogs.h"

#include <vector>

#include "app/doc/CTrHoundDoc.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwNumFormat.h"
#include "model/project/VltMgr.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"

bool ProjectInWebTileMode(VltMgr* project) {
  auto* tiles = project ? dynamic_cast<VltCJBK*>(project->GetCJBK()) : nullptr;
  return tiles && tiles->IsWebTileMode();
}

int32_t ScaleSliderTemplate(VltMgr* project) { return ProjectInWebTileMode(project) ? 2021 : 2022; }

KwString ScaleSliderButtonText(int32_t id) {
  const int32_t level = 2319 - id;
  return level > 4 ? KwFormat(u"%d", level) : KwString();
}

bool ApplyScaleSliderIndex(CTrHoundDoc& doc, int32_t index, int32_t dpi) {
  if (index < 0 || size_t(index) >= ScaleSliderIndexDenominators.size()) return false;
  CTrHoundView* view = doc.GetActiveView();
  if (!view) return false;
  view->SetScale(ScaleSliderIndexDenominators[size_t(index)] * double(dpi) / 96.0, false, 1);
  doc.RedrawViews(0);
  return true;
}

std::vector<int32_t> ZoomScalePresets(VltMgr* project) {
  if (ProjectInWebTileMode(project))
    return {ScaleSliderIndexDenominators.begin(), ScaleSliderIndexDenominators.end()};
  return {ZoomScalePresetsGrid.begin(), ZoomScalePresetsGrid.end()};
}

double CutScaleToTwoDigits(double scale) {
  if (scale < 99.5) return scale;
  const KwString text = KwFormatDouble(scale, 0);
  double v = KwWtof(text.substr(0, 2));
  for (size_t i = 2; i < text.size(); ++i) v *= 10;
  return v;
}

bool ZoomScaleData::LaterEnabled(const KwString& typed) const { return KwWtof(typed) < current; }
