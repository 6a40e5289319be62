#pragma once
// The attribute inquiry's result window as the inquiry tool drives it (the window itself is
// the attribute table's; the tool reaches it only through this port), and the address record
// of the reverse address lookup.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"
#include "platform/KwString.h"

class VltMgr;

class VltInquiryWindow {
 public:
  virtual ~VltInquiryWindow() = default;
  virtual void SetProject(VltMgr* project) = 0;
  // One found item at its point: `replace` starts a new list and shows the window, otherwise
  // the item is appended. Wide-area items carry their slot and registered-layer index.
  virtual void SetQueryPoint(const _ITEMID& item, const _FPOINT& point, bool wideArea, int32_t slot, bool replace) = 0;
  // The ten texts of an address report at the point.
  virtual void ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& point) = 0;
  // The position report (coordinates in the systems the window offers) of the point.
  virtual void ShowPositionInfo2(const _FPOINT& point) = 0;
  // False once the user closed the window.
  virtual bool Exists() = 0;
  virtual bool IsVisible() = 0;
  virtual void Show(bool show) = 0;
  virtual void Enable(bool enable) = 0;
};

struct VltAddressRecord {
  KwString prefecture, city, town, area;
  int32_t numbers[3] = {0, 0, 0};
};
