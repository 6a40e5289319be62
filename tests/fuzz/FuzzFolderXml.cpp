// The folder-tree reader of the project's XML over outside documents: the document's root
// element is read as a folder tree that takes its items from a pending list.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/KwStartup.h"
#include "fuzz/FuzzSupport.h"
#include "model/base/VltBase.h"
#include "model/project/VltFolderXml.h"
#include "xml/KwXmlParser.h"

namespace {
struct Entry : VltBase {
  static constexpr KwFolderFamily kFolderFamily = KwFolderFamily::VltTin;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  // The folders take their ids from the registries the foundation's start-up adds.
  static const bool started = [] {
    KwFoundationStartup(*Runtime::Current());
    return true;
  }();
  (void)started;
  std::vector<uint8_t> bytes(data, data + size);
  KwXmlParser parser;
  if (!parser.ParseBuffer(bytes.data(), bytes.size()) || !parser.Root()) return 0;
  const COXParserElement* root = nullptr;
  for (size_t i = 0; i < parser.Root()->NumObjects() && !root; ++i)
    if (parser.Root()->GetObject(i)->GetType() == kOxElement)
      root = static_cast<const COXParserElement*>(parser.Root()->GetObject(i));
  if (!root) return 0;
  std::deque<Entry*> pending;
  for (int i = 0; i < 8; ++i) {
    Entry* item = nullptr;
    if (i % 3 != 1) {
      item = new Entry();
      item->SetId(static_cast<uint32_t>(i + 1));  // items of a project file have distinct ids
    }
    pending.push_back(item);
  }
  {
    VltFolder<Entry> folder;
    ReadFolderXml(*root, folder, pending, u"DbFolder");
    folder.SetOwnsItemsAll(1);  // the tree frees what it took
  }
  for (Entry* left : pending) delete left;
  return 0;
}
