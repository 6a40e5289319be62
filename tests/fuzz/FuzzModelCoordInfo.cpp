// The coordinate descriptor from outside: its binary form (header and 692-byte record)
// and its XML element, followed by the recalculation and the frame and point operations
// that every reader runs on what it read, so that hostile values (NaN, huge corners,
// zero units, odd types and zones) are exercised end to end.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/CoordInfo.h"
#include "xml/COXParser.h"

namespace {

void Exercise(CoordInfo& c) {
  c.Recalc();
  _FPOINT corners[4], out[4], p;
  c.GetLonLatCorners(corners);
  c.GetRectCorners(0, out);
  c.GetUtmCorners(54, out);
  _LRECT rect;
  c.GetPixelRect(&rect);
  _ROTRECT frame;
  c.GetFrame(frame);
  c.NativeToLonLat(c.Data().RectCorners[2], p);
  c.NativeToUtm(c.Data().DegCorners[1], p, -1);
  double d = 0;
  c.Distance(c.Data().DegCorners[0], c.Data().DegCorners[2], &d);
  c.MetresToNativeLength(100, &d, &d);
  CoordInfo copy(c);
  copy.ConvertToDegree();
  copy.ConvertToPaper();
  copy.ConvertToRect(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  {
    KwMemFile file(bytes.data(), bytes.size(), 0, false);
    CoordInfo c;
    if (c.ReadBinary(file)) Exercise(c);
  }
  {
    COXParser parser;
    if (parser.Parse(KwUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)))) {
      CoordInfo c;
      if (c.ReadXml(parser.Root()->FindElement(u"CoordInfo"))) Exercise(c);
    }
  }
  return 0;
}
