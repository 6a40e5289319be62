// 10,000 deferred labels (a quarter of them framed with a leader) queued on a 2048 x 2048
// view and flushed, once with the vertical shift passes and once with the rectangle
// solver. No other library places labels by these rules, so there is no peer: the times
// of queueing (measuring) and of the flush (placing and drawing) are printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwProfile.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr int kLabels = 10000;
constexpr int kSize = 2048;

// Settings in a private folder for the length of the program.
class Settings {
 public:
  Settings() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "labelbench.XXXXXX").string();
    if (mkdtemp(tmpl.data())) m_dir = tmpl;
    KwSetProfilePath(KwUtf8ToUtf16((m_dir / "App.ini").string()).c_str());
  }
  ~Settings() {
    KwSetProfilePath(u"@None");
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::filesystem::path m_dir;
};

LOGFONTW LabelFont() {
  LOGFONTW lf;
  lf.lfHeight = -14;
  lf.lfWeight = 400;
  lf.SetFaceName(u"IPAGothic");
  return lf;
}

void Run(benchmark::State& state, int alignMode) {
  static Settings settings;
  KwWriteProfileInt(u"SystemEnvMgr", u"AlignMode", alignMode);
  KwWriteProfileInt(u"SystemEnvMgr", u"AlignLevel", -1);
  const char16_t* names[] = {u"東京都", u"大阪市中央区", u"富士山", u"国道246号", u"霞ヶ浦", u"北海道札幌市"};
  std::vector<KwString> texts;
  for (int i = 0; i < kLabels; ++i) texts.push_back(KwString(names[i % 6]) + KwUtf8ToUtf16(std::to_string(i % 100)));
  LabelBoxStyle box;
  box.size = LabelBoxStyle::kSize;
  box.frameKind = 2;
  box.frameFillColor = 0xFFFFFF;
  box.pointCount = 1;
  box.offsetX[0] = 3;
  box.offsetY[0] = 3;
  box.leaderWidth = 0.3f;
  const LOGFONTW lf = LabelFont();
  gfx::PangoTextMeasurer measurer;

  double queueSeconds = 0, flushSeconds = 0;
  for (auto _ : state) {
    auto bitmap = std::make_shared<gfx::Bitmap>(kSize, kSize, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    gfx::CairoDC dc(bitmap);
    dc.SetBkMode(gfx::TRANSPARENT);
    VltTextPainter painter;
    painter.measurer = &measurer;
    queueSeconds = bench_peer::SecondsOf([&] {
      for (int i = 0; i < kLabels; ++i) {
        // Spread over the view with clusters, so that many labels overlap.
        const POINT at{(i * 197) % (kSize - 150), ((i * 131) % (kSize - 40)) / 2 + (i % 7) * 100};
        painter.DrawLabel(dc, at, texts[i], lf, 0, 0, 0, 0, 0, 0, i % 4 == 0 ? &box : nullptr, nullptr, 1.0, 0, 0, 0, 0,
                          1.0, 0, 0, 0, 0, nullptr);
      }
    });
    flushSeconds = bench_peer::SecondsOf([&] { painter.FlushDeferredLabels(dc, 1); });
  }
  const char* name = alignMode == 1 ? "rectangle solver" : "vertical shift passes";
  state.counters["queue_ms"] = queueSeconds * 1000;
  state.counters["flush_ms"] = flushSeconds * 1000;
  std::printf("  %s: queue %.0f ms, flush (place and draw) %.0f ms for %d labels\n", name, queueSeconds * 1000,
              flushSeconds * 1000, kLabels);
}

void BM_DeferredLabelsVertical(benchmark::State& state) { Run(state, 0); }
void BM_DeferredLabelsSolver(benchmark::State& state) { Run(state, 1); }

}  // namespace

BENCHMARK(BM_DeferredLabelsVertical)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeferredLabelsSolver)->Iterations(1)->Unit(benchmark::kMillisecond);
