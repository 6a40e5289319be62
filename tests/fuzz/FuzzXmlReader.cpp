// The streaming pull reader: a walk over the whole document with every handler
// called, then the positioning helpers importers use, each from a file with the code
// page detected or forced by the first input byte.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "xml/KwXmlReader.h"

namespace {

class WalkingReader : public KwXmlReader {
 protected:
  int32_t OnElement() override {
    KwString value;
    GetAttribute(u"id", value);
    GetQualifiedName();
    return 0;
  }
  int32_t OnText() override {
    GetValue();
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  static const int32_t kCodePages[] = {-1, -1, 932, 20932, 65001, 0};
  const int32_t codePage = kCodePages[in.Byte() % 6];
  const KwString path = env.WriteFile("input.xml", in.data(), in.size());
  {
    WalkingReader reader;
    if (reader.Create() && reader.Open(path, codePage)) reader.Parse();
  }
  {
    KwXmlReader reader;
    if (reader.Create() && reader.Open(path, codePage)) {
      KwString text;
      int32_t number = 0;
      double value = 0;
      for (int i = 0; i < 64 && reader.ReadToNextElement() > 0; ++i) {
        switch (i % 4) {
          case 0: reader.ReadText(text); break;
          case 1: reader.ReadInt(number); break;
          case 2: reader.ReadDouble(value); break;
          default: reader.ReadTextOrCData(text); break;
        }
      }
      reader.SkipToEndElement();
      reader.GetStreamPosition();
    }
  }
  KwXmlReader::DetectXmlCodePage(in.data(), in.size());
  return 0;
}
