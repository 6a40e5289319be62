// The view-state block's binary form: round trips of everything it holds, its placement
// independence and the records it drops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/doc/DocViewState.h"
#include "platform/CFile.h"
#include "support/TestSupport.h"

namespace {

DocViewState Sample() {
  DocViewState block;
  block.valid = 1;
  block.frameRect = RECT{10, 20, 810, 620};
  block.framePlacement.length = 44;
  block.framePlacement.showCmd = 1;
  block.framePlacement.normalRect = block.frameRect;
  block.maximised = true;
  block.projectPath = u"/home/user/地図/town.trh";
  VltViewStateRecord view;
  view.rows = 1;
  view.columns = 2;
  view.mode = 1;
  view.raw[77] = 9;  // flag B: not interpreted, kept
  view.panes[0].view = _ROTRECT{139.7, 35.6, 0.02, 0.015, 0.1};
  view.panes[0].extent = _FRECT{0, 0, 799, 599};
  view.panes[0].rotation = 12.5;
  view.panes[0].scrollBarsHidden = 1;
  view.panes[1].view = _ROTRECT{1, 2, 3, 4, 0};
  view.panes[1].raw[96] = 7;  // a spare byte
  block.views.push_back(view);
  DbDocState db;
  db.valid = 1;
  db.key[0] = 'k';
  db.valueA = 3;
  DbViewState window;
  window.valid = 1;
  window.raw[80] = 5;
  db.windows = {window, DbViewState{}};  // the second is not valid and not written
  block.databases.push_back(db);
  return block;
}

std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

TEST(DocViewState, ABlockReadsBackWhereverItIsEmbedded) {
  for (size_t prefix : {size_t(0), size_t(13)}) {
    CMemFile file;
    const std::vector<uint8_t> filler(prefix, 0xAB);
    if (prefix) file.Write(filler.data(), uint32_t(prefix));
    ASSERT_EQ(Sample().Write(file), 1);
    const uint64_t end = file.GetPosition();
    EXPECT_EQ(end, file.GetLength());
    file.Seek(int64_t(prefix), CFile::begin);
    DocViewState back;
    ASSERT_EQ(back.Read(file), 1) << prefix;
    EXPECT_TRUE(back.valid);
    EXPECT_TRUE(back.maximised);
    EXPECT_FALSE(back.minimised);
    EXPECT_EQ(back.frameRect.right, 810);
    EXPECT_EQ(back.framePlacement.normalRect.bottom, 620);
    EXPECT_EQ(back.projectPath, u"/home/user/地図/town.trh");
    ASSERT_EQ(back.views.size(), 1u);
    const VltViewStateRecord& v = back.views[0];
    EXPECT_EQ(v.columns, 2);
    EXPECT_EQ(v.raw[77], 9);
    EXPECT_DOUBLE_EQ(v.panes[0].view.cx, 139.7);
    EXPECT_DOUBLE_EQ(v.panes[0].view.angle, 0.1);
    EXPECT_DOUBLE_EQ(v.panes[0].extent.maxx, 799);
    EXPECT_DOUBLE_EQ(v.panes[0].rotation, 12.5);
    EXPECT_EQ(v.panes[0].scrollBarsHidden, 1);
    EXPECT_EQ(v.panes[1].raw[96], 7);
    ASSERT_EQ(back.databases.size(), 1u);
    EXPECT_EQ(back.databases[0].valueA, 3);
    EXPECT_EQ(back.databases[0].key[0], 'k');
    ASSERT_EQ(back.databases[0].windows.size(), 1u);
    EXPECT_EQ(back.databases[0].windows[0].raw[80], 5);
  }
}

TEST(DocViewState, SectionsThatAreAbsentLeaveZeroEntries) {
  DocViewState block = Sample();
  block.databases.clear();
  block.projectPath.clear();
  CMemFile file;
  ASSERT_EQ(block.Write(file), 1);
  const std::vector<uint8_t> bytes = Bytes(file);
  ASSERT_GE(bytes.size(), 304u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 144, bytes.begin() + 192), std::vector<uint8_t>(48, 0));
  file.SeekToBegin();
  DocViewState back;
  ASSERT_EQ(back.Read(file), 1);
  EXPECT_TRUE(back.projectPath.empty());
  EXPECT_TRUE(back.databases.empty());
  EXPECT_EQ(DocViewState().Write(file), 0);  // not valid: nothing written
}

TEST(DocViewState, ViewsWithAnImpossiblePaneGridAreDroppedAndDamageFailsTheBlock) {
  for (int grid : {0, 5}) {
    DocViewState block = Sample();
    VltViewStateRecord second = block.views[0];
    block.views.push_back(second);
    CMemFile file;
    ASSERT_EQ(block.Write(file), 1);
    std::vector<uint8_t> bytes = Bytes(file);
    // The second view's record: its offset is the second entry of the table after the header.
    int64_t at = 0;
    std::memcpy(&at, &bytes[304 + 8], 8);
    const int32_t rows = grid, columns = 1;
    std::memcpy(&bytes[size_t(at) + 80], &rows, 4);
    std::memcpy(&bytes[size_t(at) + 84], &columns, 4);
    CMemFile changed(bytes.data(), bytes.size(), 0);
    DocViewState back;
    ASSERT_EQ(back.Read(changed), 1);
    EXPECT_EQ(back.views.size(), 1u) << grid;
  }
  // A table entry that points far outside the file drops that view and reads the rest.
  {
    DocViewState block = Sample();
    block.views.push_back(block.views[0]);
    CMemFile file;
    ASSERT_EQ(block.Write(file), 1);
    std::vector<uint8_t> bytes = Bytes(file);
    const int64_t far = INT64_MAX - 5;
    std::memcpy(&bytes[304 + 8], &far, 8);
    CMemFile changed(bytes.data(), bytes.size(), 0);
    DocViewState back;
    ASSERT_EQ(back.Read(changed), 1);
    EXPECT_EQ(back.views.size(), 1u);
  }
  // A short block or a wrong size field fails.
  CMemFile file;
  ASSERT_EQ(Sample().Write(file), 1);
  std::vector<uint8_t> bytes = Bytes(file);
  CMemFile shortFile(bytes.data(), 200, 0);
  DocViewState back;
  EXPECT_EQ(back.Read(shortFile), 0);
  bytes[0] = 0x31;
  CMemFile wrong(bytes.data(), bytes.size(), 0);
  EXPECT_EQ(back.Read(wrong), 0);
}

}  // namespace

namespace {

// The fuzzer's seed was put together byte by byte from the layout, not by the writer.
TEST(DocViewState, ABlockLaidOutByHandReads) {
  const std::string bytes = trh_test::ReadFileBytes(trh_test::TestDataDir().parent_path() /
                                                    "fuzz/corpus/FuzzDocViewState/one-view");
  ASSERT_FALSE(bytes.empty());
  CMemFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data())), bytes.size(), 0);
  DocViewState block;
  ASSERT_EQ(block.Read(file), 1);
  EXPECT_EQ(block.frameRect.right, 810);
  EXPECT_EQ(block.projectPath, u"/tmp/town.trh");
  ASSERT_EQ(block.views.size(), 1u);
  EXPECT_DOUBLE_EQ(block.views[0].panes[0].view.cy, 35.6);
  EXPECT_DOUBLE_EQ(block.views[0].panes[0].rotation, 12.5);
  EXPECT_EQ(block.views[0].panes[0].scrollBarsHidden, 1);
}

}  // namespace
