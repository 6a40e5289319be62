// A tiled image of a project kept on a server: the header, the index and each tile are
// fetched as byte ranges named after the file, from an in-process server on 127.0.0.1.
#include <regex>
#include <string>

#include "WnaiWriter.h"
#include "foundation/KwCompress.h"
#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "net/KwHttpClient.h"
#include "net/NetConnectParams.h"
#include "raster/image/VltRasterStartup.h"
#include "raster/widearea/VltWImage.h"
#include "raster/widearea/VltWai.h"
#include "tests/net/NetFixture.h"

namespace {

class TiledImageNetTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    KwFoundationStartup(*m_runtime);
    VltModelStartup(*m_runtime);
    VltRasterStartup(*m_runtime);
    KwWriteProfileString(kKwHttpClientSection, u"CacheDir", Path("cache").c_str());
    // One 64 x 64 8-bit tile of 4096 bytes stored raw at 8192, one empty tile.
    raster_test::WnaiSpec spec;
    spec.width = 128;
    spec.height = 64;
    spec.tw = spec.th = 64;
    spec.tilesAt = 8192;
    spec.kind = [](int, int t) { return t == 0 ? 2 : 1; };
    spec.background = 9;
    const std::vector<uint8_t> bytes = raster_test::BuildWnai(spec);
    m_file.assign(bytes.begin(), bytes.end());
    m_server.Post("/svc", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.get_param_value("FilePath");
      std::smatch m;
      static const std::regex range(R"(\$([0-9A-F]+)\$([0-9A-F]+)\.wnai$)");
      if (!std::regex_search(name, m, range)) {
        res.status = 404;
        return;
      }
      {
        std::lock_guard lock(m_mutex);
        names.push_back(name);
      }
      const size_t offset = std::stoul(m[1].str(), nullptr, 16), length = std::stoul(m[2].str(), nullptr, 16);
      if (offset + length > m_file.size()) {
        res.status = 404;
        return;
      }
      const std::string part = m_file.substr(offset, length);
      std::string z(KwCompressBound(part.size()), '\0');
      z.resize(KwCompress(z.data(), part.data(), part.size(), nullptr));
      res.set_content(z, "application/octet-stream");
    });
    StartServer();
  }
  std::string m_file;
  std::mutex m_mutex;
  std::vector<std::string> names;
};

}  // namespace

TEST_F(TiledImageNetTest, HeaderIndexAndTilesComeAsByteRanges) {
  VltMgr project(1);
  NetConnectParams& params = *project.GetNetParams(true);
  params.m_serverUrl = Url("/svc");
  ASSERT_TRUE(project.IsNetProject());
  VltWai* set = VltWai::FromProject(&project);
  ASSERT_NE(set, nullptr);
  VltWImage* image = set->OpenTiledImage(u"D:\\maps\\big.wnai");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 128);
  _LRECT area{10, 10, 100, 20};
  const PackedDib* dib = image->GetImage(area, 1, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "D:\\maps\\big$0$CFC.wnai");
  EXPECT_EQ(names[2], "D:\\maps\\big$2000$1000.wnai");
  // The second read of the same tile comes from the tile cache.
  const size_t asked = names.size();
  area = {0, 0, 20, 20};
  ASSERT_NE(image->GetImage(area, 1, 0), nullptr);
  EXPECT_EQ(names.size(), asked);
  // A wide-area record of a network project's ".wnai" is drawn by regions, not tiles.
  set->GetLayer(0)->AddImageFile(u"D:\\maps\\big.wnai", CoordInfoData(), BITMAPINFOHEADER(), 0);
  EXPECT_EQ(set->GetLayer(0)->GetLoadMode(0), 2);
}
