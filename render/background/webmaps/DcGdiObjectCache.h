#pragma once
// A scope that leaves a device context in a defined state after drawing with objects made
// on the way: it owns the objects kept under int keys and, when it ends, selects the stock
// null brush into the context and lets the objects go.
#include <cstdint>
#include <map>
#include <variant>

#include "platform/gfx/GfxTypes.h"

namespace gfx {
class DC;
}

class DcGdiObjectCache {
 public:
  using Object = std::variant<gfx::Pen, gfx::Brush, gfx::Font>;

  explicit DcGdiObjectCache(gfx::DC& dc) : m_dc(dc) {}
  ~DcGdiObjectCache();
  DcGdiObjectCache(const DcGdiObjectCache&) = delete;
  DcGdiObjectCache& operator=(const DcGdiObjectCache&) = delete;

  gfx::DC& Dc() const { return m_dc; }
  std::map<int32_t, Object>& Objects() { return m_objects; }
  int32_t KeyInUse() const { return m_keyInUse; }
  void SetKeyInUse(int32_t key) { m_keyInUse = key; }

 private:
  gfx::DC& m_dc;
  std::map<int32_t, Object> m_objects;
  int32_t m_keyInUse = -1;
};
