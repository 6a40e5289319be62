// Projects whose body lives on a server, against an in-process server on 127.0.0.1: a
// version-5 network pointer file and a network-linked project file. Nothing is fetched
// unless the user agrees.
#include <string>

#include "foundation/KwCompress.h"
#include "foundation/KwStartup.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/project/VltNetConsent.h"
#include "net/KwHttpClient.h"
#include "net/NetConnectParams.h"
#include "tests/model/OldProjectFixture.h"
#include "tests/net/NetFixture.h"

namespace {

class ProjectNetTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    KwFoundationStartup(*m_runtime);
    VltModelStartup(*m_runtime);
    KwWriteProfileString(kKwHttpClientSection, u"CacheDir", Path("cache1").c_str());
    // The server's project: current form, one embedded layer.
    VltMgr served(1);
    served.SetName(u"Served");
    auto* layer = new VltLayer();
    layer->SetName(u"Roads");
    served.AddLayer(layer);
    ASSERT_TRUE(served.SaveFileAs(Path("served.vlt"), nullptr, 0, nullptr, nullptr));
    const std::string body = trh_test::ReadFileBytes(m_dir / "served.vlt");
    m_server.Post("/svc/page", [this, body](const httplib::Request&, httplib::Response& res) {
      ++requests;
      std::string z(KwCompressBound(body.size()), '\0');
      z.resize(KwCompress(z.data(), body.data(), body.size(), nullptr));
      res.set_content(z, "application/octet-stream");
    });
    StartServer();
  }
  void Consent(bool agree) {
    m_runtime->Add(
        std::make_unique<VltNetConsent>(VltNetConsent{[this, agree](const KwString& server, const KwString&) {
          asked.push_back(server);
          return agree;
        }}));
  }
  // A version-5 pointer file of the first kind naming the server and the path there.
  std::vector<uint8_t> PointerFile() {
    trh_test::V5 v5;
    const size_t record = v5.img.End();
    v5.img.I32(v5.header + 20, int32_t(record));
    v5.img.I32(record, 400);
    v5.img.Grow(record + 400);
    const std::string texts[] = {KwUtf16ToUtf8(Url("/svc/page")), "user", "secret", "/p/main.vlt"};
    for (size_t i = 0; i < 4; ++i) {
      const size_t at = v5.img.End();
      v5.img.Text(at, texts[i]);
      v5.img.I32(record + 16 + i * 8, int32_t(texts[i].size()));
      v5.img.I32(record + 20 + i * 8, int32_t(at));
    }
    return v5.img.b;
  }
  int32_t Open(const std::vector<uint8_t>& bytes, VltMgr& project, int32_t* error) {
    trh_test::WriteFileBytes(m_dir / "pointer.vlt", std::string(bytes.begin(), bytes.end()));
    KwFile file;
    EXPECT_TRUE(file.Open(Path("pointer.vlt"), CFile::modeRead));
    return project.ReadProject(file, error, nullptr);
  }
  int requests = 0;
  std::vector<KwString> asked;
};

}  // namespace

TEST_F(ProjectNetTest, APointerFileFetchesItsProjectOnlyWhenTheUserAgrees) {
  {
    VltMgr project(1);
    int32_t error = -1;
    EXPECT_EQ(Open(PointerFile(), project, &error), 0);
    EXPECT_EQ(error, 102);
    EXPECT_EQ(requests, 0);  // no consent service: nothing reached the server
  }
  Consent(true);
  VltMgr project(1);
  int32_t error = -1;
  ASSERT_EQ(Open(PointerFile(), project, &error), 1) << error;
  EXPECT_EQ(requests, 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], Url("/svc/page"));
  EXPECT_EQ(project.GetLayerCount(), 1);
  EXPECT_EQ(project.GetLayer(0)->GetName(), u"Roads");
  EXPECT_TRUE(project.IsNetProject());
}

TEST_F(ProjectNetTest, ANetworkLinkedProjectIsReadFromItsServerOnlyWhenTheUserAgrees) {
  VltMgr local(1);
  NetConnectParams& params = *local.GetNetParams(true);
  params.m_serverUrl = Url("/svc/page");
  params.m_refPath = u"/p/main.vlt";
  auto* layer = new VltLayer();
  layer->SetName(u"Local");
  local.AddLayer(layer);
  ASSERT_TRUE(local.SaveFileAs(Path("linked.vltl"), nullptr, 0, nullptr, nullptr));
  for (const bool agree : {false, true}) {
    if (agree) Consent(true);
    VltMgr project(1);
    KwFile file;
    ASSERT_TRUE(file.Open(Path("linked.vltl"), CFile::modeRead));
    int32_t error = -1;
    EXPECT_EQ(project.ReadProject(file, &error, nullptr), agree ? 1 : 0) << error;
    EXPECT_EQ(requests, agree ? 1 : 0);
    if (agree) EXPECT_EQ(project.FindLayerByName(u"Roads") != nullptr, true);
  }
}
