// The sections the base part of every model object reads from its container body: the
// row tables of attached data, named blobs and named texts in both forms, the extra XML
// tree, the object script in both header forms and the access-level block, with the
// directory entries taken from the input so that counts, offsets and sizes are hostile.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltBase.h"
#include "platform/Runtime.h"

namespace {

template <class Entry>
Entry EntryAt(const std::vector<uint8_t>& bytes, size_t at) {
  Entry e;
  if (at + Entry::kSize > bytes.size()) return e;
  KwBinaryReader in(std::span<const uint8_t>(bytes.data() + at, Entry::kSize));
  e.Read(in);
  return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  const _FILEPTR e0 = EntryAt<_FILEPTR>(bytes, 0);
  const _FILEPTR e1 = EntryAt<_FILEPTR>(bytes, 24);
  const _FILEPTR_S s0 = EntryAt<_FILEPTR_S>(bytes, 48);

  VltBase object;
  object.ReadAttachedSection(file, e0, 0);
  object.ReadNamedBlobSection(file, e1, 0);
  object.ReadNamedTextSection(file, e0, 0);
  object.ReadBlobsSectionV6(file, s0, 0);
  object.ReadNamedBlobSectionV6(file, s0, 0);
  object.ReadNamedTextSectionV6(file, s0, 0);
  object.ReadXmlObjectSection(file, e1, 0);
  object.ReadLevelBlock(file, e0, 0);
  file.Seek(size > 64 ? 64 : 0, CFile::begin);
  object.ReadScriptSection(file, nullptr, nullptr, false);
  return 0;
}
