#pragma once
// Enhanced metafiles (the vector drawings background pictures store) played on the
// device context: the header's frame is mapped onto a destination rectangle, and the
// records of pens, brushes, fonts, lines, polygons, rectangles, ellipses, text, DIB
// stretches, world and page transforms and clipping are drawn in order. Records of any
// other kind are skipped and counted. The bytes come from files: every size, count and
// offset is checked against the record before it is read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {
class DC;
class Region;
}  // namespace gfx

// The region of a polygon of device points, cut first to the part of the device the
// context can show (its surface, or a 32768-pixel square when it has none): a region is
// built row by row, and points far outside the device would cost every row between them.
gfx::Region DevicePolygonRegion(const gfx::DC& dc, const _FPOINT* points, int count);

class EmfPicture {
 public:
  // Checks the record structure; nullopt, with the thread's last error set, when the
  // bytes are not a whole enhanced metafile. The bytes must outlive the picture.
  static std::optional<EmfPicture> Parse(std::span<const uint8_t> bytes);

  // Plays the picture so that its frame fills `dest`, a rectangle in the coordinates that
  // `placement` maps onto the device. The device context's clip limits everything the
  // picture draws, and its state is as before afterwards. Returns the number of records
  // skipped (also written to the log as one line when there are any).
  int Play(gfx::DC& dc, const _FRECT& dest, const gfx::Xform& placement) const;

  size_t RecordCount() const { return m_records.size(); }

 private:
  struct Record {
    uint32_t type;
    const uint8_t* data;  // the whole record, type and size included
    uint32_t size;
  };
  std::vector<Record> m_records;
  _FRECT m_frame;  // the picture frame in pixels of the reference device
  double m_pixelsPerMmX = 1, m_pixelsPerMmY = 1;
  uint32_t m_handles = 0;
  friend class EmfPlayback;
};
