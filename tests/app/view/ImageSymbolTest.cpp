// The current layer's point pictures turned into point symbols of a new layer.
#include <filesystem>

#include "model/db/VltBlob.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/Bitmap.h"
#include "tests/app/view/ViewTestSupport.h"
#include "tests/model/VltLayerTestUtil.h"

using namespace view_test;

class ImageSymbolTest : public ViewTest {
 protected:
  // A layer "Photos" of three points; `pictures` of them carry a packed picture of width 10 + i.
  VltLayer* Photos(int pictures, bool renderKey) {
    auto* layer = new VltLayer();
    layer->SetName(u"Photos");
    doc->GetMgr()->AddLayer(layer);
    for (int i = 0; i < 3; ++i) layer_test::AddPnt(*layer, {139.7 + i * 0.01, 35.68, 0});
    auto* db = new VltDb();
    db->AddFieldNamed(kVltTypeInteger, u"code", 0, 1);
    db->AddFieldNamed(kVltTypeBlob, u"photo", 0, 0);
    db->AddRecords(3, -1);
    if (renderKey) db->GetField(0)->RenderKey = 1;
    for (int i = 0; i < pictures; ++i) {
      const std::string path = Path(("p" + std::to_string(i) + ".png").c_str());
      gfx::Bitmap picture(10 + i, 8, gfx::BitmapFormat::Rgb24);
      picture.Fill(RGB(200, 30, 30));
      EXPECT_TRUE(picture.WritePng(path));
      auto blob = VltBlob::PackFiles({KwUtf8ToUtf16(path)});
      EXPECT_TRUE(db->SetBlobObject(1, i + 1, blob.get(), 0));
    }
    layer->SetDb(4, db, 0);
    doc->GetMgr()->SetCurrentLayer(int32_t(layer->GetId()), false);
    return layer;
  }
  std::vector<VltLayer*> Named(const char16_t* name) {
    std::vector<VltLayer*> out;
    for (VltLayer* l : doc->GetMgr()->CollectLayers())
      if (l->GetName() == name) out.push_back(l);
    return out;
  }
};

TEST_F(ImageSymbolTest, EachPictureBecomesThePatternOfItsPoint) {
  Photos(3, true);
  boxes->answers = {IDNO, IDNO};
  ASSERT_EQ(doc->OnImageToSymbol({}), 1);
  ASSERT_EQ(Named(u"Photos_P").size(), 1u);
  VltLayer* made = Named(u"Photos_P")[0];
  RenderParams* params = doc->GetMgr()->FindRenderParamsByName(u"Photos_P");
  ASSERT_NE(params, nullptr);
  ASSERT_EQ(params->GetPntPatCount(), 3);
  for (int k = 1; k <= 3; ++k) {
    const PntPat* pat = params->GetPntPat(k, 1, nullptr);
    ASSERT_NE(pat, nullptr) << k;
    EXPECT_EQ(pat->Range0, k);
    EXPECT_EQ(pat->Range1, k);
    EXPECT_DOUBLE_EQ(pat->Spot.x, double((10 + k - 1) / 2)) << k;
    EXPECT_DOUBLE_EQ(pat->Spot.y, 4);
    EXPECT_FLOAT_EQ(pat->Factor, 1.0f);
    ASSERT_TRUE(pat->Image);
    EXPECT_EQ(made->GetDb(4)->GetInt(0, k), k);
  }
  ASSERT_NE(made->GetRenderName(4), nullptr);
  EXPECT_EQ(*made->GetRenderName(4), u"Photos_P");
  EXPECT_EQ(boxes->shown.back().text,
            u"3 点　の画像シンボル表示のレイヤーを作りました\r\n続いて画像シンボル点の移動処理をしますか？\r\n");
  // A second run replaces the parameters and adds a second layer.
  doc->GetMgr()->SetCurrentLayer(int32_t(Named(u"Photos")[0]->GetId()), false);
  ASSERT_EQ(doc->OnImageToSymbol({}), 1);
  EXPECT_EQ(Named(u"Photos_P").size(), 2u);
  int sets = 0;
  for (int32_t i = 0; RenderParams* p = doc->GetMgr()->GetRenderParamsFolder()->GetItemAt(i); ++i)
    if (p->GetName() == u"Photos_P") ++sets;
  EXPECT_EQ(sets, 1);
}

TEST_F(ImageSymbolTest, PointsWithoutPicturesAreSkippedAndALayerWithoutAnyIsNamed) {
  Photos(2, true);
  boxes->answers = {IDNO};
  ASSERT_EQ(doc->OnImageToSymbol({}), 1);
  EXPECT_EQ(doc->GetMgr()->FindRenderParamsByName(u"Photos_P")->GetPntPatCount(), 2);
  // A fresh layer without any picture.
  auto* bare = new VltLayer();
  bare->SetName(u"Bare");
  doc->GetMgr()->AddLayer(bare);
  layer_test::AddPnt(*bare, {139.7, 35.68, 0});
  auto* db = new VltDb();
  db->AddFieldNamed(kVltTypeInteger, u"code", 0, 1);
  db->AddFieldNamed(kVltTypeBlob, u"photo", 0, 0);
  db->AddRecords(1, -1);
  db->GetField(0)->RenderKey = 1;
  bare->SetDb(4, db, 0);
  doc->GetMgr()->SetCurrentLayer(int32_t(bare->GetId()), false);
  const size_t layers = doc->GetMgr()->CollectLayers().size();
  EXPECT_EQ(doc->OnImageToSymbol({}), 0);
  EXPECT_EQ(boxes->shown.back().text, u"現在の編集レイヤー[Bare] に有効な画像登録データはありません");
  EXPECT_EQ(doc->GetMgr()->CollectLayers().size(), layers);
}

TEST_F(ImageSymbolTest, WithoutARenderKeyNothingHappensAndNothingIsSaid) {
  Photos(3, false);
  const size_t layers = doc->GetMgr()->CollectLayers().size();
  EXPECT_EQ(doc->OnImageToSymbol({}), -3);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(doc->GetMgr()->CollectLayers().size(), layers);
}
