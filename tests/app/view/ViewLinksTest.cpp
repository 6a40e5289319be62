// Links of point items: the "/.." rule, the gate for local files, packed attachments (the
// first picture in the viewer, a PDF through the question, a private folder per operation),
// and KML or KMZ links on the web downloaded and imported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/view/ViewLinks.h"
#include "foundation/KwTempFile.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/db/VltFieldType.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

KwString U16(const fs::path& p) { return KwUtf8ToUtf16(p.string()); }

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class ViewLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwSetTempFolderForTesting(U16(dir.path() / "tmp") + u"/");
    fs::create_directories(dir.path() / "tmp");
    services.confirm = [this](const KwString& q) {
      questions.push_back(q);
      return agree;
    };
    services.open = [this](const KwString& t) {
      opened.push_back(t);
      return true;
    };
    services.showImage = [this](const KwString& p, const KwString&) {
      viewed.push_back(p);
      return true;
    };
  }
  void TearDown() override { KwSetTempFolderForTesting(KwString()); }

  // A one-field table whose record 1 packs the files.
  std::unique_ptr<VltDb> Packed(const std::vector<fs::path>& files) {
    auto db = std::make_unique<VltDb>();
    db->AddFieldNamed(kVltTypeBlob, u"添付", 0, 64);
    db->SetRecordCount(1);
    std::vector<KwString> paths;
    for (const auto& f : files) paths.push_back(U16(f));
    auto blob = VltBlob::PackFiles(paths);
    db->SetBlobObject(0, 1, blob.get(), 0);
    return db;
  }

  trh_test::TempDir dir;
  ViewLinkServices services;
  std::vector<KwString> questions, opened, viewed;
  bool agree = true;
};

TEST(ViewLinksText, CollapseDotDot) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a/b/c/../d", u"a/b/d"},
      {u"http://h/x/y/../../z/", u"http://h/z/"},
      {u"/../a", u"/../a"},
      {u"plain", u"plain"},
  };
  for (const auto& [in, out] : cases) EXPECT_TRUE(CollapseUrlDotDot(in) == out) << KwUtf16ToUtf8(in);
}

TEST_F(ViewLinksTest, GateForLocalFiles) {
  Write(dir.path() / "map.jpg", "jpeg");
  Write(dir.path() / "run.sh", "#!/bin/sh\n");
  Write(dir.path() / "tool.jpg", "x");
  fs::permissions(dir.path() / "tool.jpg", fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_TRUE(IsOpenableDataFile(U16(dir.path() / "map.jpg")));
  EXPECT_FALSE(IsOpenableDataFile(U16(dir.path() / "run.sh")));    // a script
  EXPECT_FALSE(IsOpenableDataFile(U16(dir.path() / "tool.jpg")));  // executable
  EXPECT_FALSE(IsOpenableDataFile(U16(dir.path() / "gone.jpg")));

  agree = false;
  EXPECT_EQ(OpenLinkText(U16(dir.path() / "map.jpg"), services), 0);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(U16(dir.path() / "map.jpg")), KwString::npos);  // names the file
  EXPECT_EQ(OpenLinkText(U16(dir.path() / "run.sh"), services), 0);
  EXPECT_EQ(questions.size(), 1u);  // not even asked
  EXPECT_EQ(OpenLinkText(u"https://maps.example/", services), 1);  // web: the browser, no question
  EXPECT_EQ(opened, (std::vector<KwString>{u"https://maps.example/"}));
}

TEST_F(ViewLinksTest, PackedAttachments) {
  Write(dir.path() / "one.jpg", "first");
  Write(dir.path() / "two.jpg", "second");
  Write(dir.path() / "doc.pdf", "%PDF");
  auto pictures = Packed({dir.path() / "one.jpg", dir.path() / "two.jpg"});
  std::vector<KwString> temps;
  services.addTempFiles = [&](const std::vector<KwString>& p) { temps = p; };
  EXPECT_EQ(OpenAttachedFile(*pictures, 0, 1, services), 1);
  ASSERT_EQ(viewed.size(), 1u);  // only the first picture
  EXPECT_EQ(fs::path(KwUtf16ToUtf8(viewed[0])).filename(), "one.jpg");
  // In a folder of its own inside the private temporary folder.
  EXPECT_EQ(fs::path(KwUtf16ToUtf8(viewed[0])).parent_path().parent_path(), dir.path() / "tmp");
  EXPECT_EQ(temps.size(), 2u);

  viewed.clear();
  auto mixed = Packed({dir.path() / "doc.pdf", dir.path() / "two.jpg"});
  EXPECT_EQ(OpenAttachedFile(*mixed, 0, 1, services), 1);
  EXPECT_TRUE(viewed.empty());  // the picture is not the first file
  ASSERT_EQ(questions.size(), 1u);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(fs::path(KwUtf16ToUtf8(opened[0])).filename(), "doc.pdf");

  auto empty = std::make_unique<VltDb>();
  empty->AddFieldNamed(kVltTypeBlob, u"添付", 0, 64);
  empty->SetRecordCount(1);
  EXPECT_EQ(OpenAttachedFile(*empty, 0, 1, services), 0);
}

TEST_F(ViewLinksTest, KmlLinksOnTheWebAreImported) {
  std::vector<std::pair<KwString, KwString>> imports;
  std::string importedText;
  services.importKml = [&](const KwString& path, const KwString& title) {
    imports.emplace_back(path, title);
    std::ifstream in(fs::path(KwUtf16ToUtf8(path)));
    importedText.assign(std::istreambuf_iterator<char>(in), {});
    return true;
  };
  const std::string kml = "<kml><Document/></kml>";
  KwString asked;
  services.download = [&](const KwString& url) -> std::unique_ptr<CFile> {
    asked = url;
    auto file = std::make_unique<CMemFile>(1024);
    file->Write(kml.data(), uint32_t(kml.size()));
    file->SeekToBegin();
    return file;
  };
  // A quoted link is unquoted, downloaded and imported.
  EXPECT_EQ(OnTipLinkClick(nullptr, _ITEMID{}, u"\"https://host/a/b/../x.kml\"", services), 1);
  EXPECT_TRUE(asked == u"https://host/a/b/../x.kml");
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_TRUE(imports[0].second == u"https://host/a/");
  EXPECT_EQ(importedText, kml);
  EXPECT_TRUE(opened.empty());
}

}  // namespace
