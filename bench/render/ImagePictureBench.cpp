// Repainting a 1920 x 1080 view that holds a 12,000 x 9,000 24-bit image picture, reduced to
// 0.1 (the picture's reduced copy) and magnified 3 times (the visible cut-out in hard
// blocks), through the painter's picture layer, beside raw Cairo painting the full image,
// held as an image surface, scaled into the same rectangle with the nearest filter. Each
// round repaints the whole view on both sides; both single-threaded. The image varies
// slowly (as a scanned map or photo does at this size), so sampling a neighbouring pixel
// barely shows while a misplaced or missing picture does; the check compares the pictures.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "bench/PeerTiming.h"
#include "bench/render/ImageCheck.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"
#include "platform/gfx/DC.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/PicturePainting.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"

namespace {

constexpr int kImageW = 12000, kImageH = 9000, kWidth = 1920, kHeight = 1080;

// Red and green ramps across the image and a blue triangle wave 2,000 pixels long, at the
// pixel x, y counted from the top.
uint32_t Colour(int x, int y) {
  const int wave = (x + 2 * y) % 2000;
  const uint32_t r = uint32_t(x * 255 / kImageW), g = uint32_t(y * 255 / kImageH);
  const uint32_t b = uint32_t((wave < 1000 ? wave : 2000 - wave) * 255 / 1000);
  return r << 16 | g << 8 | b;
}

struct Shared {
  Runtime runtime;
  cairo_surface_t* image = nullptr;  // the peer's copy, made once like the picture's
  std::unique_ptr<VltMgr> mgr;
  std::unique_ptr<VltMgrPaintProject> view;
  VltPicture* picture = nullptr;
  Shared() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
    PrintLayoutStartup(runtime);
    KwSetProfilePath(u"@None");
    PackedDib dib = NewDib(nullptr, kImageW, kImageH, 24, nullptr, 0, 0);
    image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kImageW, kImageH);
    uint8_t* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < kImageH; ++y) {
      uint8_t* p = DibRow(dib, kImageH - 1 - y);
      auto* q = reinterpret_cast<uint32_t*>(data + size_t(stride) * y);
      for (int x = 0; x < kImageW; ++x, p += 3) {
        const uint32_t c = Colour(x, y);
        p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
        q[x] = 0xFF000000u | c;
      }
    }
    cairo_surface_mark_dirty(image);
    mgr = std::make_unique<VltMgr>(0);
    mgr->GetDispMode()->Block()[DispModeBlockAt::BkPicture] = 1;
    view = std::make_unique<VltMgrPaintProject>(*mgr);
    picture = new VltPicture();
    auto* held = new VltImage();
    held->SetDib(std::move(dib));
    picture->SetImage(held, 0);
    picture->SetStatus(1);
    mgr->AddPicture(picture);
  }
  ~Shared() { cairo_surface_destroy(image); }
};

Shared& Data() {
  static Shared shared;
  return shared;
}

// Ours: the view (world units are device pixels, y up) repainted white, then its pictures.
struct Ours {
  std::shared_ptr<gfx::Bitmap> bitmap = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc{bitmap, 96};
  std::unique_ptr<KwGdiContext> gdip = KwGdiLib::CreateContext(dc);
  void Draw(double scale) {
    Shared& d = Data();
    d.picture->SetFrame(_ROTRECT{kWidth / 2.0, kHeight / 2.0, kImageW * scale, kImageH * scale, 0});
    bitmap->Fill(0xFFFFFF);
    VltPaint paint;
    paint.Setup(gdip.get(), &dc, d.view.get(), _ROTRECT{kWidth / 2.0, kHeight / 2.0, kWidth, kHeight, 0},
                _FRECT{0, 0, kWidth, kHeight}, _FRECT{0, 0, kWidth, kHeight}, 0, 96, 2500);
    paint.SetDisplayMode(d.mgr->GetDispMode());
    paint.UpdateViewTransform();
    picture_paint::DrawPictures(paint, 0);
    cairo_surface_flush(bitmap->Surface());
  }
};

// Raw Cairo: the whole image scaled about the view's centre into the same rectangle.
struct Peer {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  ~Peer() { cairo_surface_destroy(target); }
  void Draw(double scale) {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -kImageW / 2.0, -kImageH / 2.0);
    cairo_set_source_surface(cr, Data().image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, kImageW, kImageH);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
  }
};

void Run(benchmark::State& state, const char* label, double scale) {
  Data();
  Ours ours;
  Peer peer;
  bench_peer::RunInterleaved(
      state, label, 7, [&] { ours.Draw(scale); }, [&] { peer.Draw(scale); },
      [&] {
        return bench_peer::ComparePictures(bench_peer::Picture::OfCairo(ours.bitmap->Surface()),
                                           bench_peer::Picture::OfCairo(peer.target), bench_peer::PictureTolerance{},
                                           label);
      });
}

void BM_ImagePictureReduced(benchmark::State& state) { Run(state, "image picture 12000x9000 at 0.1", 0.1); }
BENCHMARK(BM_ImagePictureReduced)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImagePictureMagnified(benchmark::State& state) { Run(state, "image picture 12000x9000 at 3.0", 3.0); }
BENCHMARK(BM_ImagePictureMagnified)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
