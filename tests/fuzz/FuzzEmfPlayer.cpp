// Enhanced metafiles of background pictures: the record checks, then playback onto a
// small bitmap, once straight into a rectangle picked by the first input bytes and once
// turned, under a clip.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/DC.h"
#include "render/background/images/EmfPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const double x = in.Byte() - 64, y = in.Byte() - 64, w = in.Byte() + 1, h = in.Byte() + 1;
  const double turn = in.Byte() / 40.0;
  const auto picture = EmfPicture::Parse(std::span<const uint8_t>(in.data(), in.size()));
  if (!picture) return 0;
  static auto bitmap = std::make_shared<gfx::Bitmap>(64, 64, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(bitmap);
  picture->Play(dc, _FRECT{x, y, x + w, y + h}, gfx::Xform{});
  dc.IntersectClipRect(4, 4, 60, 60);
  const double c = std::cos(turn), s = std::sin(turn);
  picture->Play(dc, _FRECT{0, 0, 64, 64}, gfx::Xform{c, -s, s, c, 32 - 32 * c - 32 * s, 32 + 32 * s - 32 * c});
  return 0;
}
