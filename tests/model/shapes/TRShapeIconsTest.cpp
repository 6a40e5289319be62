// Icons of drawing-shape points: point patterns by name and code, files and addresses
// (against an in-process server on 127.0.0.1), the per-set cache, consent and offline mode.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/VltNetConsent.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"
#include "model/shapes/TRShapeIcons.h"
#include "net/KwHttpClient.h"
#include "support/TestSupport.h"
#include "tests/net/NetFixture.h"

namespace {

PackedDib Dib(uint8_t fill) { return NewDib(nullptr, 2, 2, 24, nullptr, 0, fill); }

PntPat Pattern(int32_t code, const char16_t* caption, uint8_t fill, int32_t tpMode = 0, COLORREF tp = 0) {
  PntPat pat;
  pat.Range0 = pat.Range1 = code;
  pat.SetCaption(caption);
  PntPat::SetImage(&pat, std::make_shared<std::vector<uint8_t>>(Dib(fill)));
  pat.tpMode = tpMode;
  pat.ColorTP = tp;
  return pat;
}

// The first byte of the DIB's rows: which picture it is.
int Fill(const PackedDib* dib) { return dib ? int((*dib)[40]) : -1; }

std::atomic<int> g_decoded{0};
bool g_offline = false;

class ShapesIconTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    KwFoundationStartup(*m_runtime);
    KwNetStartup(*m_runtime);
    VltModelStartup(*m_runtime);
    VltProjectStartup(*m_runtime);
    g_decoded = 0;
    g_offline = false;
    TRShapeSetIconDecoder([](std::span<const uint8_t> bytes) {
      ++g_decoded;
      return bytes.size() > 3 && bytes[1] == 'P' ? Dib(0x50) : PackedDib();
    });
    TRShapeSetOfflineHook([] { return g_offline; });
    m_server.Get(R"(/icons/(.*))", [this](const httplib::Request& request, httplib::Response& res) {
      ++requests;
      const std::string name = request.matches[1];
      if (name == "pic.png") {
        res.set_content("\x89PNG-picture", "image/png");
      } else if (name == "pic.bmp") {
        const PackedDib dib = Dib(0x42);
        std::string file = "BM" + std::string(12, '\0');
        file.append(dib.begin(), dib.end());
        res.set_content(file, "image/bmp");
      } else {
        res.status = 404;
      }
    });
    StartServer();
    params = std::make_unique<RenderParams>();
    const PntPat pats[] = {Pattern(5, u"080.png", 0x10), Pattern(6, u"1234.png", 0x20),
                           Pattern(7, u"12345.png", 0x30), Pattern(12, u"twelve", 0x12, 1, 0x00FFFFFF),
                           Pattern(13, u"13.png", 0x13)};
    params->AddPntPats(pats, 5, 0);
    set = std::make_unique<TRShape>();
    set->SetSymbolSourceId(params->GetId());
  }
  void TearDown() override {
    set.reset();
    params.reset();
    NetTest::TearDown();
  }
  void Consent(bool agree) {
    m_runtime->Add(std::make_unique<VltNetConsent>(VltNetConsent{[this, agree](const KwString&, const KwString&) {
      ++asked;
      return agree;
    }}));
  }
  std::unique_ptr<RenderParams> params;
  std::unique_ptr<TRShape> set;
  std::atomic<int> requests{0};
  int asked = 0;
};

}  // namespace

TEST_F(ShapesIconTest, PatternsAreFoundByTheLastPartOfTheAddressAndByCode) {
  Consent(true);
  EXPECT_EQ(set->GetSymbolSource(), params.get());
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, Url("/icons/080.png"), nullptr)), 0x10);
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, Url("/icons/1234.png"), nullptr)), 0x20);
  EXPECT_EQ(requests, 0);  // drawn from the palette without any download
  // Five digits: no name, so the address is asked (and has nothing).
  EXPECT_EQ(TRShape::GetIconDib(*set, Url("/icons/12345.png"), nullptr), nullptr);
  EXPECT_EQ(requests, 1);
  // Digits only: the pattern of that code, with its transparent colour when its mode is 1.
  COLORREF color = 0x123456;
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, u"12", &color)), 0x12);
  EXPECT_EQ(color, 0x00FFFFFFu);
  color = 0x123456;
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, Url("/icons/080.png"), &color)), 0x10);
  EXPECT_EQ(color, 0x123456u);  // mode 0 leaves it
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, u"13", nullptr)), 0x13);
  EXPECT_EQ(TRShape::GetIconDib(*set, u"99", nullptr), nullptr);
}

TEST_F(ShapesIconTest, AddressesAreFetchedOnceAndOnlyWithConsent) {
  EXPECT_EQ(TRShape::GetIconDib(*set, Url("/icons/pic.png"), nullptr), nullptr);
  EXPECT_EQ(requests, 0);  // nobody agreed (no consent installed)
  Consent(true);
  TRShape other;
  EXPECT_EQ(Fill(TRShape::GetIconDib(other, Url("/icons/pic.png"), nullptr)), 0x50);
  EXPECT_EQ(Fill(TRShape::GetIconDib(other, Url("/icons/pic.png"), nullptr)), 0x50);
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Fill(TRShape::GetIconDib(other, Url("/icons/pic.bmp"), nullptr)), 0x42);
  EXPECT_EQ(TRShape::GetIconDib(other, Url("/icons/missing.png"), nullptr), nullptr);
  EXPECT_EQ(TRShape::GetIconDib(other, Url("/icons/missing.png"), nullptr), nullptr);
  EXPECT_EQ(requests, 3);  // the failure is remembered too
  g_offline = true;
  TRShape offline;
  EXPECT_EQ(TRShape::GetIconDib(offline, Url("/icons/pic.bmp"), nullptr), nullptr);
  EXPECT_EQ(requests, 3);
  // Adding a point fetches its icon once into the cache.
  g_offline = false;
  TRShape::TRPoint point;
  point.iconUrl = Url("/icons/pic.bmp");
  offline.AddPoint(point);
  EXPECT_EQ(requests, 3);  // the cached failure stands while the set lives
}

TEST_F(ShapesIconTest, LocalFilesAreReadOnlyWhenRegularAndWithinTheCap) {
  const PackedDib dib = Dib(0x61);
  std::string bmp = "BM" + std::string(12, '\0');
  bmp.append(dib.begin(), dib.end());
  trh_test::WriteFileBytes(m_dir / "icon.bmp", bmp);
  EXPECT_EQ(Fill(TRShape::GetIconDib(*set, Path("icon.bmp"), nullptr)), 0x61);
  ASSERT_EQ(::mkfifo((m_dir / "pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(TRShape::GetIconDib(*set, Path("pipe.png"), nullptr), nullptr);  // returns, never hangs
  EXPECT_EQ(TRShape::GetIconDib(*set, Path("none.png"), nullptr), nullptr);
  KwWriteProfileInt(u"Limits", kTRShapeIconLimitKey, 1);  // MiB
  trh_test::WriteFileBytes(m_dir / "big.bmp", bmp + std::string(1 << 20, '\0'));
  EXPECT_EQ(TRShape::GetIconDib(*set, Path("big.bmp"), nullptr), nullptr);
  EXPECT_EQ(g_decoded, 0);
}
