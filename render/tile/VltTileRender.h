#pragma once
// Draws XYZ web-map tiles of a project with the ordinary painter and no window. The painter
// projects layers in degrees through Web Mercator, so a tile's square in the Mercator plane
// maps linearly onto the work bitmap. Each tile is drawn four times larger than its final
// size with a quarter tile of margin on every side (so symbols and labels that reach over
// the border are cut the same way in both neighbours), the background that nothing covers
// is made transparent, and the result is averaged 4 x 4 down to 256 x 256 RGBA.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwString.h"

class VltMgr;

namespace gfx {
class CancelPoller;
}

inline constexpr int kTileSize = 256;
inline constexpr int kTileSupersample = 4;
// The work bitmap: the tile at four times its size plus a quarter tile on every side.
inline constexpr int kTileWorkSize = kTileSize * kTileSupersample + 2 * kTileSize;
// Every work pixel starts with the background key; left over it becomes transparent white.
// The half-tone key (label backgrounds) becomes white at alpha 136. Both as 0x00RRGGBB.
inline constexpr uint32_t kTileBackgroundKey = 0xFEFFFD;
inline constexpr uint32_t kTileHalftoneKey = 0xFEFEFD;

// The scale denominator the export draws zoom z at: 1800 x 2^(18 - z) for z = 1..19, else
// 20000.
double TileScaleForZoom(int z);

// One 256 x 256 tile: rows top first, pixels as B, G, R, A bytes (not premultiplied).
struct TileImage {
  std::vector<uint8_t> bgra;
  // True when every pixel is white, whatever its alpha (nothing worth writing).
  bool IsBlank() const;
  // A bottom-up 32-bit packed DIB of the tile at `dpi`, as the PNG writer takes it.
  std::vector<uint8_t> ToPackedDib(int dpi) const;
};

// The key pass and the 4 x 4 mean (colours weighted by alpha): from a work bitmap of xRGB32 pixels (`stride` bytes a
// row, rows top first, at least kTileWorkSize square) to the tile at its centre.
TileImage ReduceTileWork(const uint8_t* work, int stride);

// Draws tiles of one project. While it lives, the project is set up for tile drawing: the
// current layer is projected through Web Mercator, the display mode draws neither web
// tiles nor the grid, the tools' layer "@TrHound2" is hidden, and with a fill choice 1..6
// every solid polygon fill becomes that hatch in its own colour (horizontal, vertical, the
// two diagonals, cross, diagonal cross) over the transparent background; the destructor
// puts everything back, the modified flag included.
class VltTileRenderer {
 public:
  explicit VltTileRenderer(VltMgr& project, int fill = 0);
  ~VltTileRenderer();
  VltTileRenderer(const VltTileRenderer&) = delete;
  VltTileRenderer& operator=(const VltTileRenderer&) = delete;

  // False (with the reason in Error) when the project cannot be drawn as tiles: it has no
  // current layer in longitude/latitude.
  bool IsReady() const { return m_ready; }
  const KwString& Error() const { return m_error; }

  // Tile (x, y) of zoom z at the scale denominator and dpi; `background` (optional) a
  // packed 32-bit DIB drawn stretched under the data. False when the tile cannot be drawn.
  bool Render(int x, int y, int z, double scale, int dpi, const std::vector<uint8_t>* background, TileImage& out,
              gfx::CancelPoller* poller = nullptr);

 private:
  struct Saved;
  VltMgr& m_project;
  std::unique_ptr<Saved> m_saved;
  bool m_ready = false;
  KwString m_error;
};
