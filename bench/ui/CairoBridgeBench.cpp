// Every repaint of the map puts a window-sized back buffer on the screen. Ours: the drawing
// layer's buffer (a Cairo image surface) through the paint DC's own cairo context
// (KwPaintBridge). The peer: wxDC::DrawBitmap of a wxBitmap holding the same pixels. Two cases:
//  - the picture is unchanged (an expose, an overlay): ours shows the copy it keeps on the X
//    server, the peer draws its wxBitmap, which wx also keeps on the server after first use;
//  - the picture changed (a redraw): ours sends the buffer again, the peer makes its wxBitmap
//    from the pixels again (a wxImage of the same pixels, ready beforehand) and draws it.
// Both run inside a real paint of the same 1920 x 1080 window and wait for the display server;
// the window's pixels after each are compared. Needs a display at least that large (a window
// cut off by the screen's edge fails the check): xvfb-run -s "-screen 0 2560x1440x24".
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "bench/PeerTiming.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/wx/KwCairoBridge.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxPump.h"
#include "ui/base/wx/KwWxServices.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A map-like picture: bands of colour and diagonal lines.
std::shared_ptr<gfx::Bitmap> MapBuffer() {
  auto buffer = std::make_shared<gfx::Bitmap>(kWidth, kHeight, gfx::BitmapFormat::Rgb24);
  gfx::CairoDC dc(buffer);
  for (int i = 0; i < 20; ++i)
    dc.FillRgn(gfx::Region::FromRect(0, i * 54, kWidth, i * 54 + 54), gfx::Brush::Solid(RGB(i * 12, 255 - i * 10, 100)));
  dc.SelectObject(gfx::Pen::Create(0, 3, RGB(20, 20, 20)));
  for (int x = -kHeight; x < kWidth; x += 40) {
    dc.MoveTo(x, 0);
    dc.LineTo(x + kHeight, kHeight);
  }
  return buffer;
}

// wx, a borderless 1920 x 1080 window at the screen's corner, the buffer and the peer's pixels,
// made once for both measurements (wx is started once per process and left to the exit).
struct Scene {
  bool ok = false;
  wxWindow* window = nullptr;
  KwPaintBridge bridge;
  std::shared_ptr<gfx::Bitmap> buffer;
  wxImage peerPixels;
  wxBitmap peerBitmap;
  bool ours = true, changed = false;
  int paints = 0;

  Scene() {
    if (!std::getenv("DISPLAY")) return;
    int argc = 1;
    static char name[] = "bench_ui";
    char* argv[] = {name, nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(kWidth, kHeight), wxBORDER_NONE);
    window = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, kHeight));
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    buffer = bridge.BufferFor(kWidth, kHeight);
    {
      const std::shared_ptr<gfx::Bitmap> map = MapBuffer();
      gfx::CairoDC dc(buffer);
      gfx::CairoDC source(map);
      dc.BitBlt(0, 0, kWidth, kHeight, source, 0, 0, 0x00CC0020);  // SRCCOPY
    }
    bridge.MarkChanged();
    peerPixels = KwToWxImage(*buffer);
    peerBitmap = wxBitmap(peerPixels);
    window->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(window);
      ++paints;
      if (ours) {
        if (changed) bridge.MarkChanged();
        bridge.Show(dc);
      } else {
        if (changed) peerBitmap = wxBitmap(peerPixels);
        dc.DrawBitmap(peerBitmap, 0, 0, false);
      }
    });
    frame->Show();
    for (int i = 0; i < 200 && paints == 0; ++i) {
      wxTheApp->Yield(true);
      KwWxSyncDisplay();
    }
    ok = paints > 0;
  }

  // One repaint of the whole window, finished on the display server.
  void Repaint(bool useOurs) {
    ours = useOurs;
    window->Refresh(false);
    window->Update();
    KwWxSyncDisplay();
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void BackBufferToWindow(benchmark::State& state, bool changed) {
  Scene& scene = TheScene();
  if (!scene.ok) {
    state.SkipWithError("no display, or the window never painted: run under xvfb-run");
    return;
  }
  scene.changed = changed;
  // The same work for the same output: each path repaints, and both leave the buffer's pixels.
  KwX11ScreenCapture screen;
  const RECT all{0, 0, kWidth, kHeight};
  const int paintsBefore = scene.paints;
  scene.Repaint(true);
  const gfx::Bitmap afterOurs = screen.Capture(all);
  scene.Repaint(false);
  const gfx::Bitmap afterPeer = screen.Capture(all);
  long differing = 0, matching = 0, samples = 0;
  for (int y = 0; y < kHeight; y += 3)
    for (int x = 0; x < kWidth; x += 3, ++samples) {
      differing += afterOurs.GetPixel(x, y) != afterPeer.GetPixel(x, y);
      matching += afterOurs.GetPixel(x, y) == scene.buffer->GetPixel(x, y);
    }
  char what[200];
  std::snprintf(what, sizeof what, "%d repaints; %ld of %ld sampled pixels differ between ours and peer, %ld match the buffer",
                scene.paints - paintsBefore, differing, samples, matching);
  const bool same = scene.paints - paintsBefore == 2 && differing == 0 && matching == samples;
  // The window is captured between the two paths' repaints, so the check is made before
  // the timing and its outcome given to the report.
  bench_peer::RunInterleaved(
      state, changed ? "1920x1080 changed buffer" : "1920x1080 unchanged buffer", 40, [&] { scene.Repaint(true); },
      [&] { scene.Repaint(false); }, [&] { return same ? bench_peer::Passed(what) : bench_peer::Failed(what); });
}

void BM_UnchangedBufferToWindow(benchmark::State& state) { BackBufferToWindow(state, false); }
void BM_ChangedBufferToWindow(benchmark::State& state) { BackBufferToWindow(state, true); }
BENCHMARK(BM_UnchangedBufferToWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ChangedBufferToWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
