// The data folder's list readers: "layers.txt" (against a folder that holds no data sets, so
// only separator lines are kept) and "bookmarks.txt", then the bookmarks written and read
// back: the second reading must give the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/doc/DocDataLists.h"
#include "foundation/KwTextFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<CFile> Copy(const void* data, size_t size) {
  auto file = std::make_unique<CMemFile>();
  if (size) file->Write(data, static_cast<uint32_t>(size));
  file->SeekToBegin();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  {
    KwTextFile text(Copy(data, size));
    text.SetUtf8Auto(1);
    std::vector<JapanDataEntry> list;
    ReadJapanDataList(text, u"/nonexistent-trhound-data/", list);
    for (const JapanDataEntry& e : list)
      if (!e.title.empty()) std::abort();  // nothing exists there
  }
  std::vector<BookmarkEntry> marks;
  {
    KwTextFile text(Copy(data, size));
    text.SetUtf8Auto(1);
    ReadBookmarks(text, marks);
  }
  // Titles a text file cannot carry (NULs, broken surrogates, lines past the reader's
  // buffer) are left out; the rest must survive.
  std::vector<BookmarkEntry> kept;
  for (const BookmarkEntry& e : marks)
    if (e.title.find(u'\0') == KwString::npos && e.title.size() < 400 && KwUtf8ToUtf16(KwUtf16ToUtf8(e.title)) == e.title)
      kept.push_back(e);
  const std::string bytes = BookmarksFileBytes(kept);
  std::vector<BookmarkEntry> back;
  {
    KwTextFile text(Copy(bytes.data(), bytes.size()));
    text.SetUtf8Auto(1);
    ReadBookmarks(text, back);
  }
  if (back.size() != kept.size()) std::abort();
  for (size_t i = 0; i < kept.size(); ++i) {
    KwString expected = kept[i].title;  // line breaks are written as blanks
    for (char16_t& c : expected)
      if (c == u'\r' || c == u'\n') c = u' ';
    if (back[i].title != expected || back[i].scale != kept[i].scale) std::abort();
  }
  return 0;
}
