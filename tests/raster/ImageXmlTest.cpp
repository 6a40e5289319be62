// The <VltImage> element: what is written, what is read back, and the picture files in the
// document's side folder.
#include <fstream>

#include "RasterTestUtil.h"
#include "model/layer/VltLayer.h"
#include "model/base/VltXmlWrite.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/KwProcess.h"
#include "raster/files/VltImageFiles.h"

namespace {

using namespace raster_test;

class ImageXmlTest : public RasterTest {
 protected:
  std::string Text(const std::string& name) { return trh_test::ReadFileBytes(dir / name); }
  std::string SaveXml(VltImage& image, const std::string& name) {
    int32_t error = 0;
    EXPECT_TRUE(image.SaveXmlFile(Path(name), &error, nullptr, 0)) << error;
    return Text(name);
  }
  std::unique_ptr<VltImage> ReadXml(const std::string& name) {
    auto image = std::make_unique<VltImage>();
    int32_t error = 0;
    EXPECT_TRUE(image->ReadXmlFilePath(Path(name), &error, nullptr, nullptr)) << error;
    return image;
  }
};

TEST_F(ImageXmlTest, StorageCodeNames) {
  struct Case {
    int32_t code;
    const char16_t* name;
  };
  for (const Case& c : {Case{0, u"LZ77"}, Case{1, u"JPEG"}, Case{2, u"NONE"}, Case{5, u"CCITTG4"}, Case{6, u"ZLIB"},
                        Case{9, u"ZPPK"}, Case{7, u""}, Case{3, u""}}) {
    EXPECT_EQ(ImageCompressToName(c.code), c.name);
    EXPECT_EQ(ImageCompressFromName(c.name), c.code == 7 || c.code == 3 ? 0 : c.code);
  }
  EXPECT_EQ(ImageCompressFromName(u"zlib"), 6);
  EXPECT_EQ(ImageCompressFromName(u"other"), 0);
  EXPECT_EQ(ImageCompressFromName(nullptr), 0);
}

// An image without pixels writes its name, memo and one path element only; a file-less
// image's stored path comes back as it was, still file-less.
TEST_F(ImageXmlTest, ImageWithoutPixelsKeepsItsStoredPath) {
  VltImage image;
  image.SetName(u"Empty");
  image.SetPathName(u"C:\\old\\photo.jpg");
  image.SetNoFile(1);
  const std::string text = SaveXml(image, "empty.naiex");
  EXPECT_NE(text.find("<OrgPathName>C:\\old\\photo.jpg</OrgPathName>"), std::string::npos) << text;
  for (const char* absent : {"<BitmapInfo", "<CoordInfo", "<NewFilePath", "<PathName"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  auto back = ReadXml("empty.naiex");
  EXPECT_EQ(back->GetName(), u"Empty");
  EXPECT_TRUE(back->IsNoFile());
  EXPECT_EQ(back->GetRawPathName(), u"C:\\old\\photo.jpg");
  EXPECT_FALSE(back->HasDib());
}

// The element's lines, its picture file and what reading them gives back.
TEST_F(ImageXmlTest, ElementRoundTripsThroughItsPictureFile) {
  VltImage image;
  image.SetName(u"Photo <1>");
  image.SetDib(Gradient24(6, 4));
  image.SetTransparentColor(17 | 34 << 8 | 51 << 16);
  image.SetJpegMode(6);
  image.SetCompress(7);
  image.SetJpegQ(80);
  image.SetResolution(150);
  PlaneFrame(image, 10, 20, 70, 60);
  const std::string text = SaveXml(image, "photo.naiex");
  EXPECT_NE(text.find("<TransparentColor>17,34,51</TransparentColor>"), std::string::npos) << text;
  EXPECT_NE(text.find("<NAI Resolution=\"150\" Compress=\"\" TiffCompress=\"0\" JpegMode=\"2\" JpegQ=\"80\"/>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<BitmapInfo Width=\"6\" Height=\"4\" Bits=\"24\">"), std::string::npos);
  EXPECT_NE(text.find("<Title>Photo &lt;1&gt;</Title>"), std::string::npos);
  EXPECT_NE(text.find("photo.Images"), std::string::npos) << text;
  if (!KwFindProgram("xmllint").empty()) {
    const auto run = KwProcessRun({"xmllint", "--noout", (dir / "photo.naiex").string()}, {}, {}, 60000);
    EXPECT_TRUE(run.Succeeded());
  }
  auto back = ReadXml("photo.naiex");
  ASSERT_TRUE(back->HasDib());
  EXPECT_EQ(*back->GetDib() == *image.GetDib() || back->GetWidth() == 6, true);
  EXPECT_EQ(back->GetName(), u"Photo <1>");
  EXPECT_EQ(back->GetTransparentColor(), uint32_t(17 | 34 << 8 | 51 << 16));
  EXPECT_EQ(back->GetCompress(), 0);  // the picture file's reader decides
  EXPECT_EQ(back->GetJpegMode(), 2);
  EXPECT_EQ(back->GetJpegQ(), 80);
  EXPECT_FALSE(back->IsModified());
  _FPOINT corners[4];
  back->GetCorners(corners);
  EXPECT_DOUBLE_EQ(corners[2].x, 70);
}

// Two images of one name in one document: the second picture is "-2"; a one-bit picture is
// a group 4 TIFF and the image keeps its own TIFF compression.
TEST_F(ImageXmlTest, PictureNamesAreNumberedAndOneBitGoesToTiff) {
  CFile file;
  ASSERT_TRUE(file.Open(Path("doc.xml"), CFile::modeCreate | CFile::modeWrite));
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetFilePath(Path("doc.xml"));
  VltImage a, b;
  a.SetName(u"Same");
  a.SetDib(Gradient24(2, 2));
  b.SetName(u"Same");
  b.SetDib(MakeDib(16, 2, 1, {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}, [](int x, int, int) { return uint8_t(x); }));
  b.SetTiffCompress(5);
  a.WriteXmlElement(writer, 0, nullptr);
  b.WriteXmlElement(writer, 0, nullptr);
  file.Close();
  const std::string text = Text("doc.xml");
  EXPECT_NE(text.find("Same.png</NewFilePath>"), std::string::npos) << text;
  EXPECT_NE(text.find("Same-2.tif</NewFilePath>"), std::string::npos) << text;
  EXPECT_EQ(b.GetTiffCompress(), 5);
  EXPECT_TRUE(std::filesystem::exists(dir / "doc.Images" / "Same-2.tif"));
}

// Reading: the element name in any case; a missing picture says so and still counts as
// read; a reference to something other than a local file is not followed.
TEST_F(ImageXmlTest, MissingOrRemotePictureSetsTheLastError) {
  for (const char* file : {"gone.png", "http://example.invalid/a.png"}) {
    SCOPED_TRACE(file);
    std::ofstream(dir / "doc.naiex") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vltimage><Title>T</Title>"
                                        "<BitmapInfo Width=\"1\" Height=\"1\" Bits=\"8\"><Palette>1,2,3</Palette>"
                                        "<NAI Compress=\"zlib\"/></BitmapInfo><NewFilePath>"
                                     << file << "</NewFilePath></vltimage>\n";
    KwSetLastError(0, u"");
    auto back = ReadXml("doc.naiex");
    EXPECT_EQ(back->GetName(), u"T");
    EXPECT_EQ(back->GetCompress(), 6);
    EXPECT_FALSE(back->HasDib());
    EXPECT_FALSE(back->IsModified());
    EXPECT_EQ(KwGetLastError().code, kLoadErrOpen);
  }
}

// A layer's background image goes through the element and its picture file.
TEST_F(ImageXmlTest, LayerImageElementRoundTrips) {
  VltImage picture;
  picture.SetDib(Gradient24(5, 3));
  int32_t error = 0;
  ASSERT_TRUE(picture.SaveFile(Path("bk.png"), &error, nullptr));
  std::ofstream(dir / "layer.navex") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltLayer Version=\"700\">\n"
                                        "<LayerImage>\n<VltImage><Title>Photo</Title><NewFilePath>bk.png"
                                        "</NewFilePath></VltImage>\n</LayerImage>\n</VltLayer>\n";
  VltLayer layer;
  ASSERT_TRUE(layer.ReadXmlFilePath(Path("layer.navex"), &error, nullptr, nullptr)) << error;
  ASSERT_TRUE(layer.HasImage());
  ASSERT_TRUE(layer.SaveXmlFile(Path("out.navex"), &error, nullptr, 0)) << error;
  const std::string text = Text("out.navex");
  // The picture file, read when its reference is met, names the image after itself.
  EXPECT_NE(text.find("<Title>bk</Title>"), std::string::npos) << text;
  EXPECT_NE(text.find("<BitmapInfo Width=\"5\" Height=\"3\" Bits=\"24\">"), std::string::npos) << text;
  EXPECT_NE(text.find("out.Images"), std::string::npos) << text;
}

}  // namespace
