// The attribute fields that style an item's pen, picked once per layer pass from the fields
// that the display marks as render keys (bit 1) or style values (bit 2).
#include <algorithm>

#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"

namespace {

constexpr int32_t kTypeTextNumeric = 9, kTypeAlpha = 10;
constexpr int32_t kClassInteger = 1, kClassReal = 4, kClassBool = 5, kClassColour = 12, kClassAngle = 16;

}  // namespace

void VltDb::FindPaintFields(const std::vector<uint8_t>& flags, int32_t out[6]) {
  int32_t& code = out[0];
  int32_t& width = out[1];
  int32_t& colour = out[2];
  int32_t& flag = out[3];
  int32_t& side = out[4];
  int32_t& opacity = out[5];
  for (int i = 0; i < 6; ++i) out[i] = -1;
  const int32_t n = std::min<int32_t>(int32_t(flags.size()), GetFieldCount());
  std::vector<bool> consumed(size_t(n), false);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t type = GetFieldType(i, false, 10), cls = GetFieldType(i, true, 10);
    if ((flags[size_t(i)] & 1) && (cls == kClassInteger || type == kTypeTextNumeric)) {
      code = i;
      consumed[size_t(i)] = true;
    } else if (flags[size_t(i)] & 2) {
      if (type == kTypeAlpha && opacity < 0) {
        opacity = i;
      } else if (cls == kClassReal || type == kTypeTextNumeric) {
        width = i;
      } else if (cls == kClassColour) {
        colour = i;
      } else if (cls == kClassBool) {
        flag = i;
      } else {
        continue;
      }
      consumed[size_t(i)] = true;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    if (consumed[size_t(i)] || !flags[size_t(i)]) continue;
    const int32_t type = GetFieldType(i, false, 10), cls = GetFieldType(i, true, 10);
    auto set = [&](int32_t& slot) {
      if (slot < 0) slot = i;
    };
    if ((flags[size_t(i)] & 1) && cls == kClassReal) {
      set(code);
    } else if (type == kTypeAlpha) {
      set(opacity);
    } else if (cls == kClassReal || type == kTypeTextNumeric) {
      set(width);
    } else if (cls == kClassColour) {
      set(colour);
    } else if (cls == kClassBool) {
      set(flag);
    } else if (cls == kClassAngle) {
      set(side);
    }
  }
}

int32_t VltDb::FindChartFields(int32_t slot, std::vector<int32_t>& fields, std::vector<_DBFIELD_DATA>& values) {
  constexpr int32_t kClassChart = 26;
  fields.clear();
  values.clear();
  for (int32_t i = 0; i < GetFieldCount(); ++i) {
    const VltDbField* f = GetField(i);
    if (!f || GetFieldType(i, true, 10) != kClassChart) continue;
    if ((slot == 0 ? f->DispKeyF : slot == 1 ? f->DispKeyB : 0) != 0) fields.push_back(i);
  }
  // Walked from the back so that dropping an unresolved field keeps the others in order.
  for (size_t k = fields.size(); k-- > 0;) {
    _DBFIELD_DATA ref;
    if (GetFieldRef(fields[k], ref, 10))
      values.insert(values.begin(), ref);
    else
      fields.erase(fields.begin() + std::ptrdiff_t(k));
  }
  return int32_t(fields.size());
}

void VltDb::FindPolygonPaintFields(const std::vector<uint8_t>& flags, int32_t& code, int32_t& colour,
                                   int32_t& alpha) {
  code = colour = alpha = -1;
  std::vector<uint8_t> marks(flags);
  const int32_t n = std::min<int32_t>(int32_t(marks.size()), GetFieldCount());
  auto isInteger = [](int32_t type) {
    return type == kVltTypeInteger || type == kVltTypeIntegerZeroForward || type == kVltTypeEnum;
  };
  auto isReal = [](int32_t type) {
    return type == kVltTypeReal || type == kVltTypeDegree || type == kVltTypeAlpha || type == kVltTypeDateTime;
  };
  for (int32_t i = 0; i < n; ++i) {
    uint8_t& mark = marks[size_t(i)];
    const int32_t type = GetFieldType(i, false, 10);
    if ((mark & 1) && (isInteger(type) || type == kVltTypeNumeric)) {
      code = i;
      mark = 0;
    } else if (mark & 2) {
      if (type == kVltTypeColor) {
        colour = i;
        mark = 0;
      } else if (type == kVltTypeAlpha) {
        alpha = i;
        mark = 0;
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t mark = marks[size_t(i)];
    if (!mark) continue;
    const int32_t type = GetFieldType(i, false, 10);
    if ((mark & 1) && isReal(type) && code < 0) {
      code = i;
    } else if (type == kVltTypeColor) {
      if (colour < 0) colour = i;
    } else if (type == kVltTypeAlpha && alpha < 0) {
      alpha = i;
    }
  }
}
