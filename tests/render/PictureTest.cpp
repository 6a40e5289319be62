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
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "model/render/RenderParams.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"
#include "raster/image/VltRasterStartup.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/background/images/EmfPlayer.h"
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
      [&](VltPicture& p) {
        auto* project = new VltMgr(1);
        project->AddLayer(new VltLayer());
        p.SetProject(project, 1);
      },
      [&](VltPicture& p) {
        auto* table = new VltDb();
        table->SetName(u"駅");
        p.SetDb(table, 1);
      },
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
    const std::vector<uint8_t> second = BodyOf(back);
    if (p.GetKind() != kPictureProject) {
      EXPECT_EQ(second, first);
      continue;
    }
    // A nested project's own body is not byte for byte the same after it is read (the
    // project adds what it derives when read), so its picture is compared by content.
    auto* nested = dynamic_cast<VltMgr*>(back.GetContent());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetLayerCount(), 1);
    VltPicture third;
    ASSERT_TRUE(ReadInto(third, second));
    EXPECT_EQ(third.GetKind(), kPictureProject);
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

namespace {

// ---- XML form ---------------------------------------------------------------------------------

std::string WriteXml(VltPicture& p, const KwString& documentPath = {}, bool noData = false) {
  CMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetEncoding(2);
  if (!documentPath.empty()) writer.SetFilePath(documentPath);
  if (noData) writer.SetOption(u"NoData", 1);
  p.WriteXmlElement(writer, 0, nullptr);
  const std::vector<uint8_t> bytes = Bytes(file);
  return std::string(bytes.begin(), bytes.end());
}

void ReadXml(VltPicture& p, const std::string& xml, const KwString& documentPath = {}) {
  VltBaseParser parser(0);
  if (!documentPath.empty()) parser.SetBasePath(documentPath);
  parser.PushTarget(&p);
  EXPECT_TRUE(parser.ParseString(KwUtf8ToUtf16(xml)));
}

TEST_F(PictureTest, XmlFormWritesReadsAndPassesXmllint) {
  VltPicture none;
  EXPECT_FALSE(none.WriteXmlElement(*std::make_unique<VltXmlWrite>(), 0, nullptr));

  VltPicture table;
  table.SetKindOnly(kPictureDb, 1);
  table.SetName(u"駅 <一覧> & 表");
  table.Font.SetFaceName(u"IPAGothic");
  table.Font.lfHeight = -16;
  table.FillColor = 0x40102030;
  table.FrameWidth = 1.25f;
  table.SetStatus(0);
  table.SetLevel(3);
  const std::string xml = WriteXml(table);
  EXPECT_NE(xml.find("FontHeight=\"12.0\""), std::string::npos);
  EXPECT_NE(xml.find("FillColor=\"48,32,16,64\""), std::string::npos);
  EXPECT_NE(xml.find("</VltPicture>\r\n\r\n"), std::string::npos);
  VltPicture slave;
  slave.SetKindOnly(kPicturePaletteSlave, 1);
  slave.SetPaletteReference(u"\\\\Tokyo\\Legends\\Roads");
  const std::string slaveXml = WriteXml(slave);
  const std::filesystem::path doc = dir / "pictures.xml";
  std::ofstream(doc, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltPictures>\n"
                                       << xml << slaveXml << "</VltPictures>\n";
  EXPECT_EQ(std::system(("xmllint --noout '" + doc.string() + "'").c_str()), 0);

  VltPicture back;
  ReadXml(back, xml);
  EXPECT_EQ(back.GetKind(), kPictureDb);
  EXPECT_EQ(back.GetName(), table.GetName());
  EXPECT_EQ(back.GetStatus(), 0);
  EXPECT_EQ(back.GetLevel(), 3);
  EXPECT_EQ(back.Font.FaceName(), u"IPAGothic");
  EXPECT_EQ(back.Font.lfHeight, -16);
  EXPECT_EQ(back.FillColor, 0x40102030u);
  EXPECT_FLOAT_EQ(back.FrameWidth, 1.25f);
  EXPECT_FALSE(back.IsModified());

  // A PaletteSlave keeps its kind and reference.
  VltPicture slaveBack;
  ReadXml(slaveBack, slaveXml);
  EXPECT_EQ(slaveBack.GetKind(), kPicturePaletteSlave);
  EXPECT_EQ(slaveBack.GetPaletteReference(), slave.GetPaletteReference());
}

TEST_F(PictureTest, XmlReadingRules) {
  struct Case {
    const char* what;
    const char* body;
    std::function<void(VltPicture&)> check;
  };
  const Case cases[] = {
      {"type names compare without case", "<TYPE>image</TYPE>",
       [](VltPicture& p) { EXPECT_EQ(p.GetKind(), kPictureImage); }},
      {"unknown and empty types are kind 0", "<Type>Nothing</Type>", [](VltPicture& p) { EXPECT_EQ(p.GetKind(), 0); }},
      {"content elements compare exactly", "<Type>Metafile</Type><vltmetafile><Title>x</Title></vltmetafile>",
       [](VltPicture& p) { EXPECT_EQ(p.GetContent(), nullptr); }},
      {"alpha 255 is opaque", "<Options Alpha=\"255\"/>",
       [](VltPicture& p) {
         EXPECT_EQ(p.GetAlpha(), 255);
         EXPECT_FALSE(p.IsAlphaEnabled());
       }},
      {"alpha 0 clears the flag", "<Options Alpha=\"0\"/>", [](VltPicture& p) { EXPECT_FALSE(p.IsAlphaEnabled()); }},
      {"alpha 128 sets it", "<options alpha=\"128\"/>",
       [](VltPicture& p) {
         EXPECT_EQ(p.GetAlpha(), 128);
         EXPECT_TRUE(p.IsAlphaEnabled());
       }},
      {"a font height of 9 points is 12 pixels", "<Options FontHeight=\"9.0\"/>",
       [](VltPicture& p) { EXPECT_EQ(p.Font.lfHeight, -12); }},
      {"colours and the bit mask", "<Options ImageColor=\"1,2,3\" TpColor=\"255,0,0\" BitMask=\"A5\"/>",
       [](VltPicture& p) {
         EXPECT_EQ(p.ImageColor, 0x030201u);
         EXPECT_EQ(p.GetTpColor(), 0x0000FFu);
         EXPECT_EQ(p.GetBitMask(), 0xA5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VltPicture p;
    ReadXml(p, std::string("<VltPicture>") + c.body + "</VltPicture>");
    c.check(p);
  }
}

TEST_F(PictureTest, XmlWritesTheEffectiveSuspendFlagAndHonoursNoData) {
  VltPicture bar;
  bar.SetKindOnly(kPictureScaleBar, 1);
  bar.SetSuspendRotation(1);
  EXPECT_EQ(WriteXml(bar).find("SuspendRotation"), std::string::npos);
  VltPicture image;
  image.SetKindOnly(kPictureImage, 1);
  image.SetAlpha(0, 40);
  const std::string xml = WriteXml(image);
  EXPECT_NE(xml.find("<SuspendRotation>0</SuspendRotation>"), std::string::npos);
  EXPECT_NE(xml.find("Alpha=\"255\""), std::string::npos);

  VltPicture project;
  project.SetProject(new VltMgr(1), 1);
  const std::string bare = WriteXml(project, {}, true);
  EXPECT_EQ(bare.find("<VltProject"), std::string::npos);
  VltPicture back;
  ReadXml(back, bare);
  EXPECT_EQ(back.GetKind(), kPictureProject);
  EXPECT_EQ(back.GetContent(), nullptr);
}

TEST_F(PictureTest, XmlCarriesContentObjects) {
  // A metafile goes to an ".emf" copy beside the document and comes back from it.
  const KwString docPath = U16(dir / "doc.xml");
  VltPicture a, b;
  for (VltPicture* p : {&a, &b}) {
    VltMetafile* m = Metafile();
    m->SetPathName(u"/elsewhere/drawing.emf");
    p->SetMetafile(m, 1);
    p->SetPathName(u"/elsewhere/drawing.emf");
  }
  const std::string first = WriteXml(a, docPath);
  CMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetFilePath(docPath);
  a.WriteXmlElement(writer, 0, nullptr);
  b.WriteXmlElement(writer, 0, nullptr);
  const std::vector<uint8_t> both = Bytes(file);
  const std::string text(both.begin(), both.end());
  EXPECT_NE(text.find("drawing.emf</MetafilePath>"), std::string::npos);
  EXPECT_NE(text.find("drawing-2.emf</MetafilePath>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "drawing-2.emf"));

  VltPicture back;
  ReadXml(back, first, docPath);
  EXPECT_EQ(back.GetKind(), kPictureMetafile);
  auto* m = dynamic_cast<VltMetafile*>(back.GetContent());
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->GetHandle(), nullptr);
  EXPECT_EQ(*m->GetHandle(), *static_cast<VltMetafile*>(a.GetContent())->GetHandle());
}

// ---- metafile object --------------------------------------------------------------------------

// A Windows metafile built record by record.
class WmfBuilder {
 public:
  WmfBuilder() : m_bytes(18, 0) {
    Put16(0, 1), Put16(2, 9), Put16(4, 0x300);
  }
  void Rec(uint16_t function, std::vector<int16_t> params) {
    const uint32_t words = uint32_t(3 + params.size());
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 2 * words);
    std::memcpy(m_bytes.data() + at, &words, 4);
    std::memcpy(m_bytes.data() + at + 4, &function, 2);
    std::memcpy(m_bytes.data() + at + 6, params.data(), 2 * params.size());
  }
  std::vector<uint8_t> Finish(bool placeable) {
    Rec(0, {});
    const uint32_t words = uint32_t(m_bytes.size() / 2);
    std::memcpy(m_bytes.data() + 6, &words, 4);
    if (!placeable) return m_bytes;
    std::vector<uint8_t> out(22, 0);
    const uint32_t key = VltMetafile::kPlaceableKey;
    std::memcpy(out.data(), &key, 4);
    out.insert(out.end(), m_bytes.begin(), m_bytes.end());
    return out;
  }

 private:
  void Put16(size_t at, uint16_t v) { std::memcpy(m_bytes.data() + at, &v, 2); }
  std::vector<uint8_t> m_bytes;
};

std::vector<int16_t> Colour(uint32_t c) { return {int16_t(c & 0xFFFF), int16_t(c >> 16)}; }

// The twin of SmallEmf: a 40 x 30 window, a red filled rectangle with a black frame.
std::vector<uint8_t> SmallWmf(bool placeable, uint32_t fill = 0x0000FF) {
  WmfBuilder w;
  w.Rec(0x0103, {8});       // SetMapMode: anisotropic
  w.Rec(0x020B, {0, 0});    // SetWindowOrg (y, x)
  w.Rec(0x020C, {30, 40});  // SetWindowExt (y, x)
  std::vector<int16_t> brush{0};
  for (int16_t v : Colour(fill)) brush.push_back(v);
  brush.push_back(0);
  w.Rec(0x02FC, brush);  // CreateBrushIndirect
  w.Rec(0x012D, {0});    // SelectObject
  w.Rec(0x0626, {1, 2, 3});  // an escape nobody draws
  w.Rec(0x041B, {20, 30, 5, 5});  // Rectangle (bottom, right, top, left)
  return w.Finish(placeable);
}

TEST_F(PictureTest, MetafileBodyRoundTripAndRefusals) {
  VltMetafile m;
  ASSERT_TRUE(m.SetEmf(SmallEmf((dir / "s.emf").string())));
  m.SetName(std::u16string(300, u'名').c_str());
  const std::vector<uint8_t> body = BodyOf(m);
  int32_t header, dataSize;
  std::memcpy(&header, body.data(), 4);
  std::memcpy(&dataSize, body.data() + 4, 4);
  EXPECT_EQ(header, 956);
  EXPECT_EQ(size_t(dataSize), m.GetHandle()->size());
  VltMetafile back;
  ASSERT_TRUE(ReadInto(back, body));
  EXPECT_EQ(back.GetName(), m.GetName());
  EXPECT_EQ(*back.GetHandle(), *m.GetHandle());
  EXPECT_EQ(BodyOf(back), body);

  // Without a drawing the body has data size 0, which is refused although the name is valid.
  VltMetafile empty;
  const std::vector<uint8_t> emptyBody = BodyOf(empty);
  std::memcpy(&dataSize, emptyBody.data() + 4, 4);
  EXPECT_EQ(dataSize, 0);
  VltMetafile refused;
  EXPECT_FALSE(ReadInto(refused, emptyBody));
  EXPECT_EQ(refused.GetHandle(), nullptr);
  // A data size beyond the bytes left is refused before anything is allocated.
  std::vector<uint8_t> lying = body;
  PutI32(lying, 4, 0x7FFFFFF0);
  EXPECT_FALSE(ReadInto(refused, lying));
  // A name entry past the end is passed over.
  std::vector<uint8_t> badName = body;
  PutI32(badName, 704, 0x7FFFFFF0);
  EXPECT_TRUE(ReadInto(refused, badName));
}

TEST_F(PictureTest, WindowsMetafilesReplayLikeTheirEnhancedTwins) {
  const std::vector<uint8_t> emf = SmallEmf((dir / "twin.emf").string());
  auto render = [](const std::vector<uint8_t>& bytes) {
    auto bitmap = std::make_shared<gfx::Bitmap>(80, 60, gfx::BitmapFormat::Rgb24);
    bitmap->Fill(0xFFFFFF);
    gfx::CairoDC dc(bitmap);
    const auto picture = EmfPicture::Parse(bytes);
    EXPECT_TRUE(picture);
    if (picture) picture->Play(dc, _FRECT{0, 0, 80, 60}, gfx::Xform{});
    return bitmap;
  };
  const auto expected = render(emf);
  for (bool placeable : {false, true}) {
    SCOPED_TRACE(placeable);
    const std::filesystem::path path = dir / (placeable ? "p.wmf" : "w.wmf");
    const std::vector<uint8_t> wmf = SmallWmf(placeable);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wmf.data()), std::streamsize(wmf.size()));
    VltPicture picture;
    ASSERT_TRUE(picture.LoadFile(U16(path), nullptr, nullptr));
    EXPECT_EQ(picture.GetKind(), kPictureMetafile);
    auto* m = dynamic_cast<VltMetafile*>(picture.GetContent());
    ASSERT_TRUE(m && m->GetHandle());
    const auto got = render(*m->GetHandle());
    for (auto [x, y] : {std::pair{30, 25}, {10, 10}, {70, 50}, {2, 2}, {58, 38}})
      EXPECT_EQ(got->GetPixel(x, y) & 0xFFFFFF, expected->GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(got->GetPixel(30, 25) & 0xFFFFFF, 0x0000FFu);
  }
  // Not a metafile of either kind: refused, the drawing kept.
  VltMetafile m;
  ASSERT_TRUE(m.SetEmf(emf));
  const std::vector<uint8_t> junk(64, 0x41);
  EXPECT_FALSE(m.LoadMetafileBytes(junk));
  EXPECT_EQ(*m.GetHandle(), emf);
}

}  // namespace

namespace {

// ---- reduced copies -----------------------------------------------------------------------------

uint32_t PixelAt(const PackedDib& dib, int x, int row) {
  const BITMAPINFOHEADER h = DibHeader(dib);
  const std::span<const uint8_t> bits = DibBits(&dib);
  const uint8_t* r = bits.data() + size_t(row) * DibRowBytes(uint32_t(h.biBitCount * h.biWidth));
  const int b = h.biBitCount;
  if (b < 8) {
    const int bit = x * b;
    return (r[bit / 8] >> (8 - b - bit % 8)) & ((1 << b) - 1);
  }
  uint32_t v = 0;
  std::memcpy(&v, r + size_t(x) * size_t(b / 8), size_t(b / 8));
  return v;
}

TEST_F(PictureTest, DibReduceKeepsEveryNthPixelOfEveryNthRow) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (int n : {2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, factor " << n);
      const uint8_t colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};
      PackedDib dib = NewDib(nullptr, 37, 23, bits, bits <= 8 ? colours : nullptr, bits <= 8 ? 2 : 0, 0);
      std::span<uint8_t> px = DibBits(&dib);
      for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 131 + (i >> 3) * 17 + 5);
      const PackedDib out = DibReduce(dib, n);
      ASSERT_FALSE(out.empty());
      const BITMAPINFOHEADER h = DibHeader(out);
      ASSERT_EQ(h.biWidth, 37 / n);
      ASSERT_EQ(h.biHeight, 23 / n);
      EXPECT_EQ(h.biSizeImage, DibRowBytes(uint32_t(bits * h.biWidth)) * uint32_t(h.biHeight));
      for (int r = 0; r < h.biHeight; ++r)
        for (int x = 0; x < h.biWidth; ++x) ASSERT_EQ(PixelAt(out, x, r), PixelAt(dib, x * n, r * n)) << x << "," << r;
    }
  }
  EXPECT_TRUE(DibReduce(NewDib(nullptr, 8, 8, 24, nullptr, 0, 0), 1).empty());
  EXPECT_TRUE(DibReduce(NewDib(nullptr, 8, 8, 2, nullptr, 0, 0), 2).empty());
  EXPECT_TRUE(DibReduce(PackedDib(50, 0), 2).empty());
}

class SubImageTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    KwWriteProfileString(u"VltPicture", u"CacheFolder", U16(dir / "cache").c_str());
    state().cacheMode = 3, state().cacheDays = 30, state().budget = int64_t(1024) << 20, state().total = 0;
  }
  static PictureSubImageState& state() { return PictureSubImages(); }
  // An 8-bit PNG file of the given size.
  KwString Source(const char* name, int w, int h) {
    auto image = Image(w, h, 8);
    const KwString path = U16(dir / name);
    EXPECT_TRUE(image->SaveFile(path, nullptr, nullptr));
    return path;
  }
  static void SetAge(const KwString& path, double days) {
    const time_t when = time_t(std::time(nullptr) - days * 86400);
    struct utimbuf times {when, when};
    ASSERT_EQ(::utime(KwUtf16ToUtf8(path).c_str(), &times), 0);
  }
  static KwString CacheFile(const KwString& source, int factor) {
    KwString base, extension;
    PictureCacheBaseName(source, base, extension);
    return GetPictureCacheFolder() + base + KwFormat(u"_%d", factor) + extension;
  }
};

TEST_F(SubImageTest, FactorsFollowTheScaleAndCopiesGoToDisk) {
  const KwString source = Source("aerial.png", 4000, 3000);
  VltPicture p;
  p.SetKindOnly(kPictureImage, 1);
  p.SetPathName(source);
  EXPECT_EQ(p.GetSubImage(0.5), nullptr);  // near full size: the full bitmap
  for (auto [scale, w, h, factor] : {std::tuple{0.3, 2000, 1500, 2}, {0.005, 50, 37, 80}, {0.03, 250, 187, 16}}) {
    SCOPED_TRACE(scale);
    const PackedDib* sub = p.GetSubImage(scale);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(DibHeader(*sub).biWidth, w);
    EXPECT_EQ(DibHeader(*sub).biHeight, h);
    EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(CacheFile(source, factor))));
  }
  EXPECT_EQ(p.SubImageCount(), 3u);
  EXPECT_GT(state().total, 0);

  // A new picture finds the copy on disk without loading the source.
  VltPicture q;
  q.SetKindOnly(kPictureImage, 1);
  q.SetPathName(source);
  ASSERT_NE(q.FindSubImage(80), nullptr);
  EXPECT_EQ(q.GetContent(), nullptr);

  // A source changed after its copy was made finds none.
  SetAge(source, -1);
  VltPicture r;
  r.SetKindOnly(kPictureImage, 1);
  r.SetPathName(source);
  EXPECT_EQ(r.FindSubImage(80), nullptr);

  // Destroying the pictures gives their bytes back.
  const int64_t before = state().total;
  { VltPicture gone; }
  EXPECT_EQ(state().total, before);
}

TEST_F(SubImageTest, NarrowImagesModeOneAgeAndBudget) {
  // Not above 1024 pixels on both sides: no copies.
  VltPicture narrow;
  narrow.SetKindOnly(kPictureImage, 1);
  narrow.SetPathName(Source("narrow.png", 1024, 4000));
  EXPECT_EQ(narrow.GetSubImage(0.005), nullptr);

  const KwString source = Source("big.png", 2100, 2100);
  SetAge(source, 60);
  VltPicture maker;
  maker.SetKindOnly(kPictureImage, 1);
  maker.SetPathName(source);
  ASSERT_NE(maker.GetSubImage(0.1), nullptr);  // factor 4, also on disk

  // Mode 1: nothing read from disk and nothing made.
  state().cacheMode = 1;
  VltPicture kept;
  kept.SetKindOnly(kPictureImage, 1);
  kept.SetPathName(source);
  EXPECT_EQ(kept.GetSubImage(0.1), nullptr);
  EXPECT_EQ(kept.GetContent(), nullptr);
  state().cacheMode = 3;

  for (auto [days, found] : {std::pair{31.2, false}, {30.2, true}}) {
    SCOPED_TRACE(days);
    SetAge(CacheFile(source, 4), days);
    VltPicture p;
    p.SetKindOnly(kPictureImage, 1);
    p.SetPathName(source);
    EXPECT_EQ(p.FindSubImage(4) != nullptr, found);
  }

  // A budget of 1 MiB: the first larger copy is written to disk but not kept.
  std::filesystem::remove_all(dir / "cache");
  state().budget = 1 << 20;
  state().total = 0;
  VltPicture p;
  p.SetKindOnly(kPictureImage, 1);
  p.SetPathName(source);
  const PackedDib* sub = p.GetSubImage(0.3);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(DibHeader(*sub).biWidth, 1050);
  EXPECT_EQ(p.SubImageCount(), 0u);
  EXPECT_EQ(sub, p.GetUnkeptSubImage());
  EXPECT_EQ(state().total, 0);
  EXPECT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(CacheFile(source, 2))));
}

}  // namespace

#include "model/project/VltNetConsent.h"
#include "render/layout/picture/VltPictureContent.h"
#include "support/LoopbackTileServer.h"

namespace {

// ---- content loading ----------------------------------------------------------------------------

TEST_F(PictureTest, ContentClassByExtension) {
  struct Case {
    const char16_t* path;
    const char16_t* extension;
  };
  const std::u16string longTail = u"a." + std::u16string(255, u'x');
  const Case cases[] = {
      {u"D:\\maps\\Legend.VLTP", u".VLTP"}, {u".photo", u""}, {u"photo", u""},
      {longTail.c_str(), u""},              {u"a.png", u".png"}, {u"http://h/p.png?x=1", u".png?x=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureFileExtension(c.path), c.extension) << KwUtf16ToUtf8(c.path);
  const std::u16string justShort = u"a." + std::u16string(254, u'x');
  EXPECT_EQ(PictureFileExtension(justShort).size(), 255u);

  // Rendering parameters by an upper-case extension; the picture takes their name.
  RenderParams params;
  params.SetName(u"凡例");
  const KwString path = U16(dir / "Legend.VLTP");
  ASSERT_TRUE(params.SaveFile(path, nullptr, nullptr));
  VltPicture palette;
  ASSERT_TRUE(palette.LoadFile(path, nullptr, nullptr));
  EXPECT_EQ(palette.GetKind(), kPicturePalette);
  EXPECT_NE(dynamic_cast<RenderParams*>(palette.GetContent()), nullptr);
  EXPECT_EQ(palette.GetName(), u"凡例");

  // An image file without an extension loads as an image; a failed load keeps the old content.
  auto image = Image(6, 4, 24);
  ASSERT_TRUE(image->SaveFile(U16(dir / "photo.png"), nullptr, nullptr));
  std::filesystem::rename(dir / "photo.png", dir / "photo");
  VltPicture picture;
  ASSERT_TRUE(picture.LoadFile(U16(dir / "photo"), nullptr, nullptr));
  EXPECT_EQ(picture.GetKind(), kPictureImage);
  VltBase* before = picture.GetContent();
  EXPECT_FALSE(picture.LoadFileAs(U16(dir / "missing.png"), nullptr, nullptr, 0));
  EXPECT_EQ(picture.GetContent(), before);
}

TEST_F(PictureTest, PngKeyColourRules) {
  const uint8_t table[8] = {10, 20, 30, 0, 40, 50, 60, 0};
  const PackedDib palette = NewDib(nullptr, 2, 2, 8, table, 2, 0);
  const PackedDib deep = NewDib(nullptr, 2, 2, 24, nullptr, 0, 0);
  bool present = true;
  EXPECT_EQ(PngKeyColour(0x80000001, palette, present), 0x28323Cu);  // red 60, green 50, blue 40
  EXPECT_TRUE(present);
  PngKeyColour(0x80000005, palette, present);  // beyond the colour count
  EXPECT_FALSE(present);
  PngKeyColour(0x00000001, palette, present);  // no key
  EXPECT_FALSE(present);
  EXPECT_EQ(PngKeyColour(0x80112233, deep, present), 0x332211u);
  EXPECT_TRUE(present);
}

TEST_F(PictureTest, DownloadsNeedConsentAndKeepTheAddress) {
  trh_test::LoopbackTileServer server;
  std::vector<KwString> asked;
  bool agree = false;
  auto consent = [&](bool answer) {
    agree = answer;
    if (!runtime.Find<VltNetConsent>())
      runtime.Add(std::make_unique<VltNetConsent>(VltNetConsent{[&](const KwString& s, const KwString&) {
        asked.push_back(s);
        return agree;
      }}));
  };
  const KwString url = KwUtf8ToUtf16(server.Url("/xyz/png24t/1/2/3.png"));
  {
    VltPicture p;  // no consent installed: nothing is fetched
    EXPECT_FALSE(p.LoadFile(url, nullptr, nullptr));
    consent(false);
    EXPECT_FALSE(p.LoadFile(url, nullptr, nullptr));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], KwUtf8ToUtf16(server.Url("")));
    EXPECT_TRUE(server.Log().empty());
    EXPECT_EQ(p.GetContent(), nullptr);
  }
  consent(true);
  VltPicture p;
  ASSERT_TRUE(p.LoadFile(url, nullptr, nullptr));
  EXPECT_EQ(p.GetKind(), kPictureImage);
  EXPECT_EQ(p.GetPathName(), url);
  EXPECT_EQ(p.GetTransparent(), 1);
  EXPECT_EQ(p.GetTpColor(), trh_test::LoopbackTileServer::kKeyColour);

  // An extension that makes no file name: decoded by content (a palette PNG whose key entry
  // is within its colours, and a JPEG).
  VltPicture odd;
  ASSERT_TRUE(odd.LoadFile(KwUtf8ToUtf16(server.Url("/xyz/png8t/1/2/3.png?v=2")), nullptr, nullptr));
  EXPECT_EQ(odd.GetTransparent(), 1);
  EXPECT_EQ(odd.GetTpColor(), trh_test::LoopbackTileServer::kKeyColour);
  VltPicture jpeg;
  ASSERT_TRUE(jpeg.LoadFile(KwUtf8ToUtf16(server.Url("/xyz/j/1/2/3.jpg?v=2")), nullptr, nullptr));
  EXPECT_EQ(jpeg.GetTransparent(), 0);
  ASSERT_NE(jpeg.LoadImage(), nullptr);
  EXPECT_EQ(DibHeader(*jpeg.LoadImage()->GetDib()).biWidth, 8);
  // A failed download leaves no content.
  VltPicture missing;
  EXPECT_FALSE(missing.LoadFile(KwUtf8ToUtf16(server.Url("/files/none.png")), nullptr, nullptr));
  EXPECT_EQ(missing.GetContent(), nullptr);
}

TEST_F(PictureTest, ReferencesResolveInTheirOrder) {
  // Two open projects named Tokyo hold parameters at Legends\Roads: the owner's wins.
  auto project = [](const char16_t* name) {
    auto p = std::make_unique<VltMgr>();
    p->SetName(name);
    VltFolder<RenderParams>* root = p->GetRenderParamsFolder();
    VltFolder<RenderParams>* legends = root->FindFolderById(root->AddFolder(nullptr));
    legends->SetTitle(u"Legends");
    auto* roads = new RenderParams();
    roads->SetName(u"Roads");
    legends->AddItem(roads);
    return std::make_pair(std::move(p), roads);
  };
  auto [other, otherRoads] = project(u"Tokyo");
  auto [owner, ownerRoads] = project(u"Tokyo");
  VltPicture slave;
  slave.SetKindOnly(kPicturePaletteSlave, 1);
  slave.SetPaletteReference(u"\\\\Tokyo\\Legends\\Roads");
  slave.SetOwner(owner.get());
  EXPECT_EQ(slave.GetSlaveRenderParams(), ownerRoads);
  EXPECT_EQ(slave.GetPaletteId(), ownerRoads->GetId());
  VltPicture loose;  // no owner: the first open project of that name
  loose.SetKindOnly(kPicturePaletteSlave, 1);
  loose.SetPaletteReference(u"\\\\Tokyo\\Legends\\Roads");
  EXPECT_NE(loose.GetSlaveRenderParams(), nullptr);
  // By id the reference is rebuilt from where the parameters are now.
  VltPicture byId;
  byId.SetRenderParams(otherRoads, VltPicture::kMakeSlave);
  otherRoads->SetName(u"Rails");
  EXPECT_EQ(byId.GetSlaveRenderParams(), otherRoads);
  EXPECT_EQ(byId.GetPaletteReference(), u"\\\\Tokyo\\Legends\\Rails");

  // A table name finds the first open table of that name, also of another project.
  auto* stations = new VltDb();
  stations->SetName(u"Stations");
  other->AddDb(stations);
  VltPicture linked;
  linked.SetKindOnly(kPictureDb2, 1);
  linked.SetTableReference(u"Stations");
  linked.SetOwner(owner.get());
  EXPECT_EQ(linked.FindLinkedDb(), stations);
  EXPECT_EQ(linked.GetContent(), nullptr);
}

}  // namespace

namespace {

TEST_F(PictureTest, PicturesComeBackFromProjectFiles) {
  VltProjectStartup(runtime);
  auto original = std::make_unique<VltMgr>(0);
  original->AddLayer(new VltLayer());  // a project file holds at least one layer
  auto* image = new VltPicture();
  image->SetImage(Image(6, 4, 24).release(), 1);
  image->SetName(u"写真");
  image->SetDrawOrder(3);
  auto* drawing = new VltPicture();
  drawing->SetMetafile(Metafile(), 1);
  auto* bar = new VltPicture();
  bar->SetKindOnly(kPictureScaleBar, 1);
  bar->SetLevel(2);
  for (VltPicture* p : {image, drawing, bar}) ASSERT_TRUE(original->AddPicture(p));
  std::vector<std::vector<uint8_t>> bodies;
  for (VltPicture* p : {image, drawing, bar}) bodies.push_back(BodyOf(*p));

  const KwString path = U16(dir / "pictures.vlt");
  int32_t error = 0;
  ASSERT_TRUE(original->SaveFile(path, &error, nullptr)) << error;
  auto opened = std::make_unique<VltMgr>(1);
  ASSERT_TRUE(opened->LoadFile(path, &error, nullptr)) << error << " " << KwUtf16ToUtf8(KwGetLastError().message);
  ASSERT_EQ(opened->GetPictureCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* p = dynamic_cast<VltPicture*>(opened->GetPictureBy(i, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(BodyOf(*p), bodies[size_t(i)]);
  }

  // The project's XML form holds them too.
  const KwString xml = U16(dir / "pictures.xml");
  ASSERT_TRUE(original->SaveXmlFile(xml, &error, nullptr, 0)) << error;
  EXPECT_EQ(std::system(("xmllint --noout '" + (dir / "pictures.xml").string() + "'").c_str()), 0);
  auto fromXml = std::make_unique<VltMgr>(1);
  ASSERT_TRUE(fromXml->ReadXmlFilePath(xml, &error, nullptr, nullptr)) << error;
  ASSERT_EQ(fromXml->GetPictureCount(), 3);
  auto* back = dynamic_cast<VltPicture*>(fromXml->GetPictureBy(1, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetKind(), kPictureMetafile);
  ASSERT_NE(back->GetMetafile(), nullptr);
  EXPECT_EQ(*back->GetMetafile()->GetHandle(), *drawing->GetMetafile()->GetHandle());
}

}  // namespace

#include "foundation/KwCompress.h"
#include "foundation/KwTempFile.h"
#include "net/KwHttpClient.h"
#include "net/NetConnectParams.h"

namespace {

// A network project's file service on 127.0.0.1: each request names a file of `files`.
class FileService {
 public:
  explicit FileService(std::map<std::string, std::string> files) : m_files(std::move(files)) {
    m_server.Post("/svc/page", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.get_param_value("FilePath");
      requested.push_back(path);
      auto it = m_files.find(path);
      if (it == m_files.end()) {
        res.status = 404;
        return;
      }
      std::string z(KwCompressBound(it->second.size()), '\0');
      z.resize(KwCompress(z.data(), it->second.data(), it->second.size(), nullptr));
      res.set_content(z, "application/octet-stream");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FileService() {
    m_server.stop();
    m_thread.join();
  }
  KwString Url() const { return KwUtf8ToUtf16("http://127.0.0.1:" + std::to_string(m_port) + "/svc/page"); }
  std::vector<std::string> requested;

 private:
  std::map<std::string, std::string> m_files;
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
};

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PictureTest, NetworkProjectFilesDecodeFromMemoryOrATemporaryCopy) {
  KwWriteProfileString(kKwHttpClientSection, u"CacheDir", U16(dir / "netcache").c_str());
  KwSetTempFolderForTesting(U16(dir / "tmp"));
  std::filesystem::create_directories(dir / "tmp");
  auto image = Image(12, 9, 24);
  ASSERT_TRUE(image->SaveFile(U16(dir / "src.jpg"), nullptr, nullptr));
  ASSERT_TRUE(image->SaveFile(U16(dir / "src.tif"), nullptr, nullptr));
  FileService service({{"photo.JPG", FileBytes(dir / "src.jpg")}, {"photo.tif", FileBytes(dir / "src.tif")}});
  VltMgr project(1);
  project.GetNetParams(true)->m_serverUrl = service.Url();
  ASSERT_TRUE(project.IsNetProject());

  for (const char16_t* name : {u"photo.JPG", u"photo.tif"}) {
    SCOPED_TRACE(KwUtf16ToUtf8(name));
    VltPicture p;
    p.SetOwner(&project);
    ASSERT_TRUE(p.LoadFile(name, nullptr, nullptr));
    EXPECT_EQ(p.GetKind(), kPictureImage);
    VltImage* loaded = p.LoadImage();
    ASSERT_TRUE(loaded && loaded->GetDib());
    EXPECT_EQ(DibHeader(*loaded->GetDib()).biWidth, 12);
  }
  EXPECT_EQ(service.requested, (std::vector<std::string>{"photo.JPG", "photo.tif"}));
  // The TIFF went through a temporary copy, which is gone.
  EXPECT_FALSE(std::filesystem::exists(dir / "tmp" / "photo.tif"));
  KwSetTempFolderForTesting(u"");
}

}  // namespace
