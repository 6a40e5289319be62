// Background pictures: the object and its content, the binary bodies (current and older
// forms), the XML element, content loading and the reduced-copy cache.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "graphics/style/PaletteWindowBlock.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/VltMetafile.h"
#include "render/layout/picture/VltPicture.h"
#include "render/layout/picture/VltPictureBodyIo.h"
#include "support/TestSupport.h"
#include "EmfTestSupport.h"

namespace {

std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> out(size_t(file.GetLength()));
  file.Seek(0, CFile::begin);
  file.Read(out.data(), uint32_t(out.size()));
  return out;
}

std::vector<uint8_t> BodyOf(VltBase& object) {
  CMemFile file;
  int32_t error = -1;
  EXPECT_TRUE(object.WriteBody(file, &error, nullptr));
  EXPECT_EQ(error, 0);
  return Bytes(file);
}

// Reads a body from bytes; the error code comes back in `error`.
bool ReadInto(VltBase& object, const std::vector<uint8_t>& bytes, int32_t* error = nullptr) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), uint32_t(bytes.size()));
  file.Seek(0, CFile::begin);
  return object.ReadBody(file, error, nullptr);
}

KwString U16(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) { std::memcpy(b.data() + at, &v, 8); }

std::vector<uint8_t> SmallEmf(const std::string& scratch, uint32_t fill = 0x0000FF) {
  emf_test::EmfBuilder b(40, 30, scratch);
  b.Select(b.Brush(fill));
  b.Rectangle(5, 5, 30, 20);
  return b.Finish();
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltRasterStartup(runtime);
    PrintLayoutStartup(runtime);
    KwSetProfilePath(U16(dir / "settings.ini").c_str());
  }
  void TearDown() override { KwSetProfilePath(nullptr); }

  std::unique_ptr<VltImage> Image(int w, int h, int bits) {
    auto image = std::make_unique<VltImage>();
    EXPECT_TRUE(image->Create(w, h, bits, 0, nullptr, true));
    // Through its own body once: the state of an image read from a file.
    auto read = std::make_unique<VltImage>();
    EXPECT_TRUE(ReadInto(*read, BodyOf(*image)));
    return read;
  }
  VltMetafile* Metafile() {
    auto* m = new VltMetafile();
    EXPECT_TRUE(m->SetEmf(SmallEmf((dir / "scratch.emf").string())));
    return m;
  }

  Runtime runtime;
  trh_test::TempDir dir;
};

// ---- the object --------------------------------------------------------------------------

TEST_F(PictureTest, ObjectEdgeCases) {
  VltPicture p;
  EXPECT_EQ(p.GetName(), KwFormat(u"%s-%d", KwIsJapanese() ? u"背景ピクチャー" : u"BkPicture", int32_t(p.GetId())));
  EXPECT_EQ(VltPicture::FromId(p.GetId()), &p);
  EXPECT_EQ(p.GetKind(), 0);
  EXPECT_EQ(p.FillColor, 0x80ffffffu);
  EXPECT_EQ(p.GetAlpha(), 128);

  struct Case {
    const char* what;
    std::function<void(VltPicture&)> check;
  };
  const Case cases[] = {
      {"SetImage with flag 2 stores the pointer only",
       [&](VltPicture& q) {
         q.SetKindOnly(kPictureScaleBar, 0);
         q.SetName(u"keep");
         VltImage* image = Image(2, 2, 24).release();
         image->SetName(u"image");
         EXPECT_EQ(q.SetImage(image, VltPicture::kPointerOnly), nullptr);
         EXPECT_EQ(q.GetKind(), kPictureScaleBar);
         EXPECT_EQ(q.GetName(), u"keep");
         std::unique_ptr<VltBase> back = q.SetImage(nullptr, VltPicture::kPointerOnly);
         EXPECT_EQ(back.get(), image);
       }},
      {"SetImage(null, 0) makes an Image picture without content and returns the old one",
       [&](VltPicture& q) {
         VltImage* image = Image(2, 2, 24).release();
         q.SetImage(image, 0);
         std::unique_ptr<VltBase> previous = q.SetImage(nullptr, 0);
         EXPECT_EQ(previous.get(), image);
         EXPECT_EQ(q.GetKind(), kPictureImage);
         EXPECT_EQ(q.GetContent(), nullptr);
       }},
      {"SetRenderParams with 0x1001 leaves no content and makes a PaletteSlave",
       [&](VltPicture& q) {
         q.SetImage(Image(2, 2, 24).release(), 0);
         RenderParams params;
         EXPECT_EQ(q.SetRenderParams(&params, VltPicture::kMakeSlave | VltPicture::kFreeOld), nullptr);
         EXPECT_EQ(q.GetContent(), nullptr);
         EXPECT_EQ(q.GetKind(), kPicturePaletteSlave);
         EXPECT_EQ(q.GetPaletteId(), params.GetId());
       }},
      {"a ScaleBar without content is file-less and ignores SetNoFile",
       [&](VltPicture& q) {
         q.SetKindOnly(kPictureScaleBar, 1);
         EXPECT_TRUE(q.IsNoFile());
         q.SetNoFile(0);
         EXPECT_TRUE(q.IsNoFile());
       }},
      {"rotation is always suspended for palettes and never for scale bars",
       [&](VltPicture& q) {
         q.SetSuspendRotation(0);
         q.SetKindOnly(kPicturePaletteSlave, 1);
         EXPECT_EQ(q.IsRotationSuspended(), 1);
         q.SetSuspendRotation(1);
         q.SetKindOnly(kPictureScaleBar, 1);
         EXPECT_EQ(q.IsRotationSuspended(), 0);
         q.SetKindOnly(kPictureCompass, 1);
         EXPECT_EQ(q.IsRotationSuspended(), 1);
       }},
      {"setting the current draw order or scale control marks nothing",
       [&](VltPicture& q) {
         q.SetModified(0);
         q.SetDrawOrder(q.GetDrawOrder());
         q.SetScaleDispControl(q.GetScaleDispControl());
         EXPECT_FALSE(q.IsModified());
         q.SetDrawOrder(5);
         EXPECT_TRUE(q.IsModified());
       }},
      {"a read-only picture is never modified, whatever its content says",
       [&](VltPicture& q) {
         q.SetMetafile(Metafile(), 1);
         q.GetContent()->SetModified(1);
         EXPECT_TRUE(q.IsModified());
         q.SetReadOnly(1);
         EXPECT_FALSE(q.IsModified());
       }},
      {"name and path are the content's",
       [&](VltPicture& q) {
         q.SetMetafile(Metafile(), 1);
         q.SetName(u"drawing");
         q.SetPathName(u"/maps/a.emf");
         EXPECT_EQ(q.GetContent()->GetName(), u"drawing");
         EXPECT_EQ(q.GetPathName(), u"/maps/a.emf");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltPicture q;
    c.check(q);
  }
}

// ---- binary bodies --------------------------------------------------------------------------

TEST_F(PictureTest, BodiesRoundTripForEveryKind) {
  const std::vector<std::function<void(VltPicture&)>> makers = {
      [&](VltPicture& p) { p.SetImage(Image(5, 3, 24).release(), 1); },
      [&](VltPicture& p) { p.SetMetafile(Metafile(), 1); },
      [&](VltPicture& p) { p.SetRenderParams(new RenderParams(), 1); },
      [&](VltPicture& p) { p.SetKindOnly(kPictureScaleBar, 1); },
      [&](VltPicture& p) { p.SetKindOnly(kPictureCompass, 1); },
      [&](VltPicture& p) {
        p.SetKindOnly(kPicturePaletteSlave, 1);
        p.SetPaletteReference(u"\\\\Tokyo\\Legends\\Roads");
      },
      [&](VltPicture& p) {
        p.SetKindOnly(kPictureDb2, 1);
        p.SetTableReference(u"\\Tables\\Stations");
        p.Font.SetFaceName(u"IPAGothic");
        p.FillColor = 0x40102030;
        p.FrameWidth = 1.5f;
        p.SelectedRec = 1;
      },
      [&](VltPicture& p) {
        p.SetKindOnly(kPictureView, 1);
        p.ViewProjectName = u"本図";
        p.ViewMode = 3;
        p.ViewValue = 7;
        p.ViewFrame = {10, 20, 300, 200, 0.25};
        p.ViewScale = 25000;
      },
      [&](VltPicture& p) {
        // Content in its own file: only the path is stored.
        p.SetKindOnly(kPictureImage, 1);
        p.SetPathName(u"/maps/aerial/photo.jpg");
      },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    SCOPED_TRACE(i);
    VltPicture p;
    makers[i](p);
    p.SetLevel(2);
    p.SetDrawOrder(9);
    p.SetRotation(0.5);
    p.SetBitMask(0x5A);
    p.HeaderByte62 = 7;
    p.TransparentEx = 3;
    p.SetAlpha(1, 77);
    p.SetKeyInt(u"Note", 4);
    ScaleDispControl control;
    control.Ctrl = 1, control.MinDenomi = 50000, control.MaxDenomi = 500;
    p.SetScaleDispControl(control);
    const std::vector<uint8_t> first = BodyOf(p);
    ASSERT_EQ(*reinterpret_cast<const int32_t*>(first.data()), 1268);
    VltPicture back;
    int32_t error = -1;
    ASSERT_TRUE(ReadInto(back, first, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(back.GetKind(), p.GetKind());
    EXPECT_EQ(back.GetName(), p.GetName());
    EXPECT_EQ(back.GetDrawOrder(), 9);
    EXPECT_EQ(back.GetScaleDispControl(), control);
    EXPECT_EQ(back.GetKeyInt(u"Note", 0), 4);
    EXPECT_EQ(back.ViewProjectName, p.ViewProjectName);
    EXPECT_EQ(back.GetPaletteReference(), p.GetPaletteReference());
    EXPECT_EQ(back.FillColor, p.FillColor);
    EXPECT_EQ(back.Font, p.Font);
    EXPECT_EQ((back.GetContent() != nullptr), (p.GetContent() != nullptr));
    EXPECT_EQ(BodyOf(back), first);
  }
}

TEST_F(PictureTest, BodyReadingRules) {
  // An Image picture with neither path nor content does not read; a ScaleBar does.
  VltPicture image;
  image.SetKindOnly(kPictureImage, 1);
  VltPicture back;
  EXPECT_FALSE(ReadInto(back, BodyOf(image)));
  VltPicture bar;
  bar.SetKindOnly(kPictureScaleBar, 1);
  EXPECT_TRUE(ReadInto(back, BodyOf(bar)));

  // An embedded image keeps the header's name, not the image's.
  VltPicture embedded;
  auto content = Image(4, 4, 8);
  content->SetName(u"inside");
  embedded.SetImage(content.release(), 1);
  embedded.SetName(u"outside");
  VltPicture read;
  ASSERT_TRUE(ReadInto(read, BodyOf(embedded)));
  EXPECT_EQ(read.GetName(), u"outside");
  ASSERT_NE(read.GetContent(), nullptr);

  // Entry 11 makes a PaletteSlave whatever the header says.
  VltPicture slave;
  slave.SetKindOnly(kPicturePaletteSlave, 1);
  slave.SetPaletteReference(u"\\\\P\\x");
  std::vector<uint8_t> bytes = BodyOf(slave);
  PutI32(bytes, 4, kPictureCompass);
  VltPicture relabelled;
  ASSERT_TRUE(ReadInto(relabelled, bytes));
  EXPECT_EQ(relabelled.GetKind(), kPicturePaletteSlave);

  // Garbage: error 1002 and false; a section that points past the end is refused.
  int32_t error = 0;
  VltPicture junk;
  EXPECT_FALSE(ReadInto(junk, std::vector<uint8_t>(50, 7), &error));
  EXPECT_EQ(error, 1002);
  std::vector<uint8_t> broken = BodyOf(embedded);
  PutI64(broken, 756 + 2 * 24 + 8, int64_t(1) << 40);  // entry 2's size
  EXPECT_FALSE(ReadInto(junk, broken));
}

// A hand-built older body with a 16-byte (600) directory.
std::vector<uint8_t> Body600(int32_t kind, const std::u16string& name) {
  std::vector<uint8_t> b(1140, 0);
  PutI32(b, 0, 1140);
  PutI32(b, 4, kind);
  PutI32(b, 8, 3);   // level
  PutI32(b, 16, 1);  // status
  const size_t at = b.size();
  PutI32(b, 756, int32_t(4 + 2 * name.size()));
  PutI32(b, 760, int32_t(name.size()));
  PutI64(b, 764, int64_t(at));
  b.resize(at + 4 + 2 * name.size());
  PutI32(b, at, int32_t(name.size()));
  std::memcpy(b.data() + at + 4, name.data(), 2 * name.size());
  return b;
}

TEST_F(PictureTest, OlderBodiesRead) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t kind;
    const char16_t* name;
    int32_t version;
  };
  std::vector<uint8_t> v5(740, 0);
  PutI32(v5, 0, 740);
  PutI32(v5, 4, kPictureCompass);
  PutI32(v5, 484, 5);    // entry 0: size
  PutI32(v5, 488, 740);  // entry 0: offset
  v5.insert(v5.end(), {'N', 'o', 'r', 't', 'h'});
  std::vector<uint8_t> v4(96, 0);
  PutI32(v4, 0, 96);
  PutI32(v4, 4, kPictureScaleBar);
  PutI32(v4, 8, 2);
  std::vector<uint8_t> block(932, 0);
  CoordInfoData::InitLegacy(std::span<uint8_t, CoordInfoData::kLegacySize>(block.data(), CoordInfoData::kLegacySize));
  std::memcpy(block.data() + 420, "Scale", 5);
  v4.insert(v4.end(), block.begin(), block.end());
  const Case cases[] = {
      {"600", Body600(kPictureScaleBar, u"縮尺"), kPictureScaleBar, u"縮尺", 600},
      {"500", v5, kPictureCompass, u"North", 500},
      {"400", v4, kPictureScaleBar, u"Scale", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltPicture p;
    int32_t error = -1;
    ASSERT_TRUE(ReadInto(p, c.bytes, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(p.GetKind(), c.kind);
    EXPECT_EQ(p.GetName(), c.name);
    EXPECT_EQ(p.GetFormatVersion(), c.version);
    EXPECT_EQ(p.GetContent(), nullptr);
    // Written back in the current form, and that reads again.
    VltPicture again;
    ASSERT_TRUE(ReadInto(again, BodyOf(p)));
    EXPECT_EQ(again.GetName(), c.name);
  }
  // A 600 Image body without path or content does not read.
  VltPicture p;
  EXPECT_FALSE(ReadInto(p, Body600(kPictureImage, u"x")));
  // An older name entry that runs past the end is refused without reading it.
  std::vector<uint8_t> cut = Body600(kPictureScaleBar, u"name");
  PutI64(cut, 764, int64_t(1) << 40);
  VltPicture q;
  EXPECT_TRUE(ReadInto(q, cut));
  EXPECT_NE(q.GetName(), u"name");
}

TEST_F(PictureTest, PaletteBlockFromV5Offsets) {
  uint8_t in[520];
  for (size_t i = 0; i < sizeof in; ++i) in[i] = uint8_t(i * 7 + 1);
  std::memcpy(in, "\x08\x02\x00\x00", 4);  // 520
  uint8_t out[552];
  PaletteBlockFromV5(out, in);
  int32_t size;
  std::memcpy(&size, out, 4);
  EXPECT_EQ(size, 552);
  EXPECT_EQ(0, std::memcmp(out + 4, in + 4, 128));
  EXPECT_EQ(0, std::memcmp(out + 132, in + 132, 12));
  EXPECT_EQ(0, std::memcmp(out + 236, in + 204, 20));
  EXPECT_EQ(0, std::memcmp(out + 256, in + 224, 8));
  EXPECT_EQ(0, std::memcmp(out + 272, in + 240, 24));
  EXPECT_EQ(0, std::memcmp(out + 296, in + 264, 3));
  EXPECT_EQ(0, std::memcmp(out + 300, in + 268, 3));
  EXPECT_EQ(out[299], 0);
  EXPECT_EQ(out[264], 0);
  // A size word other than 520 converts to a block the parameters do not accept.
  in[0] = 9;
  PaletteBlockFromV5(out, in);
  std::memcpy(&size, out, 4);
  EXPECT_EQ(size, 0);
  PaletteWindowBlock block;
  EXPECT_FALSE(block.Read(std::span<const uint8_t>(out, sizeof out)));
}

}  // namespace
