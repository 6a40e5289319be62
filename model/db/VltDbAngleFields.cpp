// Rotation fields that must turn when their items' layer is transformed.
#include <cmath>

#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"

int32_t VltDb::ListAngleFields(std::vector<int32_t>& out) const {
  out.clear();
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    const VltDbField* f = GetField(i);
    if (f && f->Type == kVltTypeRotation && (f->RenderSubKey == 1 || f->DispKeyF || !f->DispKeyB)) out.push_back(i);
  }
  return int32_t(out.size());
}

int VltDb::RotateAngleFields(const std::vector<int32_t>& fields, const _FPOINT& at, const _FPOINT& north,
                             int32_t record) {
  if (fields.empty()) return 0;
  const double dx = north.x - at.x, dy = north.y - at.y;
  double theta = dy == 0 ? (dx >= 0 ? 90.0 : -90.0) : std::atan2(dx, dy) * 180.0 / M_PI;
  if (theta > 90) theta -= 180;
  if (theta < -90) theta += 180;
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) SetDouble(*it, record, GetDouble(*it, record) - theta);
  return 1;
}
