#pragma once
// Writes small geocoding data files ("DavER.pgc") for the geocoder tests: the 488-byte
// header, then one section per prefecture with its municipalities, towns, 丁目 and points,
// all little-endian.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace trh_test {

struct GcFilePoint {
  uint16_t banchi = 0, go = 0;
  double x = 0, y = 0;
};
struct GcFileChome {
  uint16_t number = 0;
  std::vector<GcFilePoint> points;
};
struct GcFileTown {
  std::u16string name;
  std::vector<GcFileChome> chome;
};
struct GcFileCity {
  std::u16string name1, name2;
  int32_t code = 0;
  std::vector<GcFileTown> towns;
};
struct GcFilePrefecture {
  int32_t code = 0;
  std::u16string name;
  std::vector<GcFileCity> cities;
};

class GcFileWriter {
 public:
  // The file's bytes; `sectionOffsets` receives each prefecture's section offset by code.
  static std::string Write(const std::vector<GcFilePrefecture>& prefectures,
                           std::vector<uint64_t>* sectionOffsets = nullptr) {
    std::string out(488, '\0');
    Put32(out, 0, 488);
    Put32(out, 4, 256);
    std::memcpy(out.data() + 16, "DavER", 6);
    if (sectionOffsets) sectionOffsets->assign(58, 0);
    for (const GcFilePrefecture& p : prefectures) {
      const uint64_t offset = out.size();
      Put64(out, 24 + 8 * size_t(p.code), offset);
      if (sectionOffsets) (*sectionOffsets)[size_t(p.code)] = offset;
      Name(out, p.name);
      Add32(out, int32_t(p.cities.size()));
      Add32(out, -int32_t(p.cities.size()));
      Add32(out, p.code);
      for (const GcFileCity& c : p.cities) {
        Name(out, c.name1);
        Name(out, c.name2);
        Add32(out, int32_t(c.towns.size()));
        Add32(out, -int32_t(c.towns.size()));
        Add32(out, c.code);
        for (const GcFileTown& t : c.towns) {
          Name(out, t.name);
          Add16(out, uint16_t(t.chome.size()));
          Add16(out, uint16_t(-int16_t(t.chome.size())));
          for (const GcFileChome& k : t.chome) {
            Add16(out, uint16_t(k.points.size()));
            Add16(out, uint16_t(-int16_t(k.points.size())));
            Add16(out, k.number);
            for (const GcFilePoint& pt : k.points) {
              Add16(out, pt.banchi);
              Add16(out, pt.go);
              Add32(out, 0);
              AddDouble(out, pt.x);
              AddDouble(out, pt.y);
            }
          }
        }
      }
    }
    return out;
  }

  static void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
  }
  static void Put64(std::string& s, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) s[at + i] = char(v >> (8 * i));
  }

 private:
  static void Add16(std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); }
  static void Add32(std::string& s, int32_t v) {
    for (int i = 0; i < 4; ++i) s += char(uint32_t(v) >> (8 * i));
  }
  static void AddDouble(std::string& s, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) s += char(bits >> (8 * i));
  }
  static void Name(std::string& s, const std::u16string& name) {
    for (size_t i = 0; i < 16; ++i) Add16(s, i < name.size() ? uint16_t(name[i]) : 0);
  }
};

}  // namespace trh_test
