// Embedded-table blobs read back as tables.
#include "foundation/KwFile.h"
#include "model/db/VltBlob.h"
#include "model/db/VltDbRaw.h"
#include "tests/model/VltDbTestUtil.h"

using namespace db_test;

namespace {

// A blob of the given type around a payload.
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& payload, uint32_t type) {
  std::vector<uint8_t> b(12, 0);
  VltPutU32(b.data(), 0, VltBlob::kMagic);
  VltPutU32(b.data(), 4, type);
  VltPutU32(b.data(), 8, uint32_t(payload.size()));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

std::vector<uint8_t> BodyOf(VltDb& db) {
  KwMemFile memory;
  EXPECT_TRUE(db.WriteBody(memory, nullptr, nullptr));
  const uint8_t* p = memory.GetBuffer();
  return std::vector<uint8_t>(p, p + memory.GetLength());
}

}  // namespace

TEST_F(DbTest, EmbeddedTableBlobGivesTheTablesFieldsAndStoredCount) {
  auto db = MakeDb({{u"Name", 0}, {u"Count", 1}});
  db->SetName(u"embedded");
  db->AddRecords(4, -1);
  db->SetValueText(0, 2, u"two", 0);
  const std::vector<uint8_t> bytes = Wrap(BodyOf(*db), 4);

  const VltBlob blob = VltBlob::View(bytes.data(), bytes.size());
  std::unique_ptr<VltDb> read = VltBlob::ToDb(blob);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetName(), u"embedded");
  EXPECT_EQ(read->GetFieldCount(), 2);
  EXPECT_EQ(read->FindField(u"Count"), 1);
  EXPECT_EQ(read->GetCount(4), 4);  // the stored count; the records stay in the blob
  EXPECT_EQ(read->GetCount(0), 0);
}

TEST_F(DbTest, BlobsWithoutAReadableTableGiveNone) {
  auto db = MakeDb({{u"Name", 0}});
  db->AddRecords(3, -1);
  const std::vector<uint8_t> body = BodyOf(*db);
  const std::vector<std::vector<uint8_t>> payloads = {
      {},                                                     // head only
      std::vector<uint8_t>(200, 0x5A),                        // not a table
      std::vector<uint8_t>(body.begin(), body.begin() + 40),  // cut inside the head
  };
  for (size_t i = 0; i < payloads.size(); ++i) {
    const std::vector<uint8_t> bytes = Wrap(payloads[i], 31);
    EXPECT_EQ(VltBlob::ToDb(VltBlob::View(bytes.data(), bytes.size())), nullptr) << i;
  }
  const std::vector<uint8_t> junk(64, 0);  // no blob at all
  EXPECT_EQ(VltBlob::ToDb(VltBlob::View(junk.data(), junk.size())), nullptr);
}
