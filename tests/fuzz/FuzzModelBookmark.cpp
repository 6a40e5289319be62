// The binary records of the model base read from outside files: a bookmark list section
// in both forms (the input's first 24 bytes are the list's entry), a 3D parameter save
// record and the style file and extension records.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/StyleFileRecords.h"
#include "model/base/Vlt3DPrm.h"
#include "model/base/VltBookMark.h"
#include "platform/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 24) {
    KwBinaryReader r(std::span<const uint8_t>(bytes.data(), 24));
    _FILEPTR entry;
    entry.Read(r);
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltBookMarkList list;
    list.ReadSection(file, entry, 24);
    VltBookMarkList older;
    older.ReadSectionV6(file, _FILEPTR_S{entry.count > 0 ? 16 : 0, entry.count, entry.offset}, 24);
  }
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    VltBookMark mark;
    mark.Read(file);
  }
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    Vlt3DPrm prm;
    prm.ReadBody(file, nullptr, nullptr);
  }
  std::vector<uint8_t> padded(bytes);
  padded.resize(kStyleExtensionSize, 0);
  ArcPen pen;
  ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize>(padded.data(), kArcPenFileRecordSize), pen);
  ReadExtension(std::span<const uint8_t, kStyleExtensionSize>(padded.data(), kStyleExtensionSize), pen);
  PolBrush brush;
  ReadFileRecord(std::span<const uint8_t, kPolBrushFileRecordSize>(padded.data(), kPolBrushFileRecordSize), brush);
  PntPat pat;
  ReadFileRecord(std::span<const uint8_t, kPntPatFileRecordSize>(padded.data(), kPntPatFileRecordSize), pat);
  return 0;
}
