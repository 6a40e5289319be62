#include "raster/files/JpegInfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "foundation/KwAngleText.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "platform/KwFormat.h"
#include "platform/KwReplaceFile.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitFiles.h"

namespace {

// Photos are read up to this size; a TIFF's EXIF directory may lie anywhere in it.
constexpr uint64_t kExifFileLimit = uint64_t(256) << 20;

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

struct TagEntry {
  uint16_t tag = 0, type = 0;
  uint32_t count = 0, value = 0;
  size_t at = 0;  // offset of the entry's 4-byte value field in the block
};

size_t TypeSize(uint16_t type) {
  switch (type) {
    case 3: return 2;
    case 4: case 9: case 11: return 4;
    case 5: case 10: case 12: return 8;
    default: return 1;
  }
}

// Reads a TIFF block (header at its start) with every offset bounded by the block.
class ExifWalker {
 public:
  explicit ExifWalker(std::span<const uint8_t> block) : m_t(block) {}

  bool Header(uint32_t& first) {
    if (m_t.size() < 8) return false;
    if (m_t[0] == 'I' && m_t[1] == 'I') m_big = false;
    else if (m_t[0] == 'M' && m_t[1] == 'M') m_big = true;
    else return false;
    first = U32(&m_t[4]);
    return true;
  }
  bool BigEndian() const { return m_big; }

  // One directory of 1 to 100 entries, all within the block.
  bool ReadIfd(uint32_t offset, std::vector<TagEntry>& out) {
    out.clear();
    if (offset > m_t.size() || m_t.size() - offset < 2) return false;
    const uint16_t n = U16(&m_t[offset]);
    if (n == 0 || n > 100 || (m_t.size() - offset - 2) / 12 < n) return false;
    for (size_t i = 0; i < n; ++i) {
      const size_t e = offset + 2 + 12 * i;
      out.push_back({U16(&m_t[e]), U16(&m_t[e + 2]), U32(&m_t[e + 4]), U32(&m_t[e + 8]), e + 8});
    }
    return true;
  }

  // The entry's value bytes (inline up to 4 bytes, else at its offset), at most `cap` of
  // them; empty when they do not lie in the block.
  std::span<const uint8_t> Value(const TagEntry& e, size_t cap = SIZE_MAX) {
    const uint64_t size = uint64_t(e.count) * TypeSize(e.type);
    if (size <= 4) return m_t.subspan(e.at, std::min<size_t>(size_t(size), cap));
    if (e.value > m_t.size() || size > m_t.size() - e.value) return {};
    return m_t.subspan(e.value, std::min<size_t>(size_t(size), cap));
  }
  // Rational i of the entry; false when missing or its denominator is 0.
  bool Rational(const TagEntry& e, size_t i, double& out) {
    if ((e.type != 5 && e.type != 10) || e.count <= i) return false;
    const auto v = Value(e);
    if (v.size() < 8 * (i + 1)) return false;
    const uint32_t num = U32(&v[8 * i]), den = U32(&v[8 * i + 4]);
    if (den == 0) return false;
    out = e.type == 10 ? double(int32_t(num)) / double(int32_t(den)) : double(num) / double(den);
    return true;
  }
  uint32_t Short(const TagEntry& e) {
    const auto v = Value(e, 4);
    if (e.type == 3 && v.size() >= 2) return U16(v.data());
    if ((e.type == 4 || e.type == 9) && v.size() >= 4) return U32(v.data());
    return v.empty() ? 0 : v[0];
  }
  // Text of at most `cap` bytes, up to its terminator.
  std::string Text(const TagEntry& e, size_t cap) {
    const auto v = Value(e, cap);
    std::string s(v.begin(), v.end());
    if (const size_t z = s.find('\0'); z != std::string::npos) s.resize(z);
    return s;
  }

 private:
  uint16_t U16(const uint8_t* p) const { return m_big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
  uint32_t U32(const uint8_t* p) const {
    return m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                 : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  std::span<const uint8_t> m_t;
  bool m_big = false;
};

void CopyText(char16_t* out, size_t capacity, const std::string& bytes) {
  const KwString text = KwSjisToString(bytes);
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.data(), n, out);
  out[n] = 0;
}

// The GPS values both readers take alike; `anyAltitudeRef`: any non-zero reference means
// below sea level (else only the value 1).
void ReadGpsEntry(ExifWalker& w, const TagEntry& e, ExifGpsRecord& r, bool anyAltitudeRef, bool& lat, bool& lon,
                  bool& south, bool& west, bool& below) {
  double a = 0, b = 0, c = 0;
  switch (e.tag) {
    case 0: {
      const auto v = w.Value(e, 4);
      for (size_t i = 0; i < v.size(); ++i) r.gpsVersion[3 - i] = v[i];
      break;
    }
    case 1: south = w.Text(e, 4).starts_with('S'); break;
    case 3: west = w.Text(e, 4).starts_with('W'); break;
    case 5: {
      const auto v = w.Value(e, 1);
      below = !v.empty() && (anyAltitudeRef ? v[0] != 0 : v[0] == 1);
      break;
    }
    case 2:
    case 4:
      if (w.Rational(e, 0, a) && w.Rational(e, 1, b) && w.Rational(e, 2, c)) {
        (e.tag == 2 ? r.latitude : r.longitude) = a + b / 60 + c / 3600;
        (e.tag == 2 ? lat : lon) = true;
      }
      break;
    case 6:
      if (w.Rational(e, 0, a)) r.altitude = a;
      break;
    case 7:
      if (w.Rational(e, 0, a) && w.Rational(e, 1, b) && w.Rational(e, 2, c) && a >= 0 && b >= 0 && c >= 0) {
        r.hour = uint8_t(std::min(a, 255.0)), r.minute = uint8_t(std::min(b, 255.0));
        r.second = uint8_t(std::min(c, 255.0));
      }
      break;
    case 17:
      if (w.Rational(e, 0, a)) {
        r.direction = a;
        r.flags |= ExifGpsRecord::kDirection;
      }
      break;
    case 18: CopyText(r.mapDatum, 32, w.Text(e, 31)); break;
    default: break;
  }
}

}  // namespace

std::span<const uint8_t> ExifTiffBlock(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42)))
    return bytes;
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return {};
  for (size_t pos = 2; pos + 4 <= bytes.size();) {
    if (bytes[pos] != 0xFF) return {};
    const uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return {};
    const size_t length = Be16(&bytes[pos + 2]);
    if (length < 2 || length > bytes.size() - pos - 2) return {};
    if (marker == 0xE1 && length >= 8 + 8 && std::memcmp(&bytes[pos + 4], "Exif\0\0", 6) == 0)
      return bytes.subspan(pos + 10, length - 8);
    pos += 2 + length;
  }
  return {};
}

int JpegInfo::ParseExif(std::span<const uint8_t> bytes) {
  m_record.flags = 0;
  ExifWalker w(ExifTiffBlock(bytes));
  uint32_t first = 0;
  if (!w.Header(first)) return 0;
  m_bigEndian = w.BigEndian();
  std::vector<TagEntry> ifd, sub, gps;
  if (!w.ReadIfd(first, ifd)) return 0;
  bool haveGps = false;
  for (const TagEntry& e : ifd) {
    if (e.tag == 34665 && w.ReadIfd(e.value, sub)) {
      for (const TagEntry& s : sub)
        if (s.tag == 36867) {
          CopyText(m_record.dateTime, 32, w.Text(s, 31));
          m_record.flags |= ExifGpsRecord::kDate;
        }
    } else if (e.tag == 34853) {
      if (!w.ReadIfd(e.value, gps)) return 0;
      haveGps = true;
      break;
    }
  }
  if (!haveGps) return m_record.flags ? 1 : 0;
  m_record.flags |= ExifGpsRecord::kGps;
  bool lat = false, lon = false, south = false, west = false, below = false;
  for (const TagEntry& e : gps) ReadGpsEntry(w, e, m_record, true, lat, lon, south, west, below);
  m_hasPosition = lat && lon;
  if (south) m_record.latitude = -m_record.latitude;
  if (west) m_record.longitude = -m_record.longitude;
  if (below) m_record.altitude = -m_record.altitude;
  return m_hasPosition;
}

int JpegInfo::ParseGdiplus(std::span<const uint8_t> bytes) {
  ExifWalker w(ExifTiffBlock(bytes));
  uint32_t first = 0;
  std::vector<TagEntry> ifd0, exif, gps;
  if (!w.Header(first) || !w.ReadIfd(first, ifd0)) return 0;
  m_bigEndian = w.BigEndian();
  for (const TagEntry& e : ifd0) {
    if (e.tag == 34665) w.ReadIfd(e.value, exif);
    if (e.tag == 34853) w.ReadIfd(e.value, gps);
  }
  bool lat = false, lon = false, south = false, west = false, below = false;
  for (const TagEntry& e : gps) ReadGpsEntry(w, e, m_record, false, lat, lon, south, west, below);
  for (const TagEntry& e : exif)
    if (e.tag == 36868) {
      CopyText(m_record.dateTime, 32, w.Text(e, 31));
      m_record.flags |= ExifGpsRecord::kDate;
    }
  if (lat && lon) {
    m_hasPosition = 1;
    m_record.flags |= ExifGpsRecord::kGps;
  }
  if (south) m_record.latitude = -m_record.latitude;
  if (west) m_record.longitude = -m_record.longitude;
  if (below) m_record.altitude = -m_record.altitude;
  for (const TagEntry& e : exif) {
    if (e.tag == 36867) CopyText(m_dateTimeOriginal, 128, w.Text(e, 127));
    if (e.tag == 41989) m_focal35 = uint16_t(w.Short(e));
  }
  for (const TagEntry& e : ifd0) {
    if (e.tag == 274) {
      m_record.orientation = int32_t(w.Short(e));
      if (m_record.orientation == 3 && (m_record.flags & ExifGpsRecord::kDirection))
        m_record.direction = std::fmod(m_record.direction + 180, 360);
    }
    if (e.tag == 33432) {
      const std::string text = w.Text(e, 4096);
      if (!KwDecodeCodePage(kCpUtf8, text, m_copyright, true)) m_copyright = KwSjisToString(text);
    }
  }
  return m_hasPosition || !m_copyright.empty() ? 1 : 0;
}

namespace {
// The first bytes of a photo, enough for its EXIF segment or a TIFF's directories.
bool ReadPhoto(const KwString& path, std::vector<uint8_t>& bytes) {
  return KitReadFileBytes(path, bytes, kExifFileLimit) == kKitOk;
}
}  // namespace

int JpegInfo::ReadGdiplus(const KwString& path) {
  std::vector<uint8_t> bytes;
  return ReadPhoto(path, bytes) ? ParseGdiplus(bytes) : 0;
}

int JpegInfo::ReadFile(const KwString& path) {
  std::vector<uint8_t> bytes;
  return ReadPhoto(path, bytes) ? ParseExif(bytes) : 0;
}

int ReadJpegExifInfo(const KwString& path, ExifGpsRecord& out, int allow) {
  JpegInfo info;
  info.ReadGdiplus(path);
  if (info.GetRecord(out)) return 1;
  return allow ? 2 : 0;
}

int SetExifKeys(VltImage& image, const ExifGpsRecord& r) {
  int lines = 0;
  if (r.flags & ExifGpsRecord::kDate) {
    image.SetKeySpec(u"MeasureDateTime=", r.dateTime);
    ++lines;
  }
  const KwString direction = KwFormatDouble(r.direction, 1);
  if (r.flags & ExifGpsRecord::kGps) {
    _FPOINT p;
    p.x = r.longitude, p.y = r.latitude;
    image.SetKeySpec(u"GPS-POS=", KwFormatLatLonDms(p, 2).c_str());
    image.SetKeySpec(u"GPS-ALTITUDE=", KwFormatDouble(r.altitude, 2).c_str());
    image.SetKeySpec(u"GPS-IMAGEDIRECTION=", direction.c_str());
    image.SetKeySpec(u"GPS-MAPDATUM=", r.mapDatum);
    image.SetKeySpec(u"GPS-UTC=", KwFormat(u"%02d:%02d:%02d", int(r.hour), int(r.minute), int(r.second)).c_str());
    lines += 5;
  }
  if (r.flags & ExifGpsRecord::kDirection) {
    image.SetKeySpec(u"GPS-IMAGEDIRECTION=", direction.c_str());
    ++lines;
  }
  return lines;
}

// ---- writing -------------------------------------------------------------------------------

namespace {

struct OutEntry {
  uint16_t tag, type;
  uint32_t count;
  std::vector<uint8_t> data;  // little-endian value bytes
};

void Le32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}
void Le16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
OutEntry Rationals(uint16_t tag, std::initializer_list<std::pair<uint32_t, uint32_t>> values) {
  OutEntry e{tag, 5, uint32_t(values.size()), {}};
  for (auto [n, d] : values) Le32(e.data, n), Le32(e.data, d);
  return e;
}
OutEntry Ascii(uint16_t tag, const std::string& text) {
  OutEntry e{tag, 2, uint32_t(text.size() + 1), {text.begin(), text.end()}};
  e.data.push_back(0);
  return e;
}
size_t IfdSize(const std::vector<OutEntry>& entries) {
  size_t n = 2 + 12 * entries.size() + 4;
  for (const OutEntry& e : entries)
    if (e.data.size() > 4) n += (e.data.size() + 1) & ~size_t(1);
  return n;
}
void PutIfd(std::vector<uint8_t>& out, std::vector<OutEntry> entries, size_t base) {
  std::sort(entries.begin(), entries.end(), [](const OutEntry& a, const OutEntry& b) { return a.tag < b.tag; });
  size_t data = base + 2 + 12 * entries.size() + 4;
  std::vector<uint8_t> tail;
  Le16(out, uint32_t(entries.size()));
  for (const OutEntry& e : entries) {
    Le16(out, e.tag), Le16(out, e.type), Le32(out, e.count);
    if (e.data.size() <= 4) {
      std::vector<uint8_t> v = e.data;
      v.resize(4, 0);
      out.insert(out.end(), v.begin(), v.end());
    } else {
      Le32(out, uint32_t(data + tail.size()));
      tail.insert(tail.end(), e.data.begin(), e.data.end());
      if (tail.size() & 1) tail.push_back(0);
    }
  }
  Le32(out, 0);
  out.insert(out.end(), tail.begin(), tail.end());
}

// Degrees, minutes and hundredths of seconds as the DMS text gives them (its carries).
std::array<uint32_t, 3> DmsParts(double degrees) {
  std::vector<KwString> parts;
  KwFormatDmsParts(std::fabs(degrees), 2, parts);
  std::array<uint32_t, 3> v{};
  for (size_t i = 0; i < 3 && 6 + i < parts.size(); ++i) {
    const std::string s = KwUtf16ToUtf8(parts[6 + i]);
    double x = 0;
    std::from_chars(s.data(), s.data() + s.size(), x);
    v[i] = uint32_t(i == 2 ? std::lround(x * 100) : std::lround(x));
  }
  return v;
}

// Splits at any of ":;,/ " into non-empty parts.
std::vector<std::string> SplitTime(KwStringView text) {
  std::vector<std::string> parts(1);
  for (char c : KwUtf16ToUtf8(text)) {
    if (std::strchr(":;,/ ", c)) {
      if (!parts.back().empty()) parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

std::string Capped(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

}  // namespace

std::vector<uint8_t> BuildGpsExifSegment(const _FPOINT* position, double direction, KwStringView time,
                                         KwStringView date, KwStringView copyright) {
  std::vector<OutEntry> ifd0, exif, gps;
  if (position) {
    const double lat = position->y, lon = position->x, alt = position->z;
    gps.push_back({0, 1, 4, {0, 0, 0, 1}});
    gps.push_back(Ascii(1, lat >= 0 ? "N" : "S"));
    const auto la = DmsParts(lat), lo = DmsParts(lon);
    gps.push_back(Rationals(2, {{la[0], 1}, {la[1], 1}, {la[2], 100}}));
    gps.push_back(Ascii(3, lon >= 0 ? "E" : "W"));
    gps.push_back(Rationals(4, {{lo[0], 1}, {lo[1], 1}, {lo[2], 100}}));
    gps.push_back({5, 1, 1, {uint8_t(alt < 0 ? 1 : 0)}});
    gps.push_back(Rationals(6, {{uint32_t(std::trunc(std::min(std::fabs(alt * 1000), 4e9))), 1000}}));
    if (const auto t = SplitTime(time); !time.empty() && t.size() == 3) {
      uint32_t hms[3] = {};
      for (int i = 0; i < 3; ++i) std::from_chars(t[size_t(i)].data(), t[size_t(i)].data() + t[size_t(i)].size(), hms[i]);
      gps.push_back(Rationals(7, {{hms[0], 1}, {hms[1], 1}, {hms[2], 1}}));
    }
    if (direction != 0) gps.push_back(Rationals(17, {{uint32_t(std::lround(std::fabs(direction) * 100)), 100}}));
    gps.push_back(Ascii(18, "WGS-84"));
  }
  if (!date.empty()) exif.push_back(Ascii(36867, Capped(KwStringToSjis(date))));
  if (!copyright.empty()) ifd0.push_back(Ascii(33432, Capped(KwUtf16ToUtf8(copyright))));
  if (!exif.empty()) ifd0.push_back({34665, 4, 1, {0, 0, 0, 0}});
  if (!gps.empty()) ifd0.push_back({34853, 4, 1, {0, 0, 0, 0}});
  const size_t exifAt = 8 + IfdSize(ifd0), gpsAt = exifAt + (exif.empty() ? 0 : IfdSize(exif));
  for (OutEntry& e : ifd0) {
    if (e.tag == 34665) e.data.clear(), Le32(e.data, uint32_t(exifAt));
    if (e.tag == 34853) e.data.clear(), Le32(e.data, uint32_t(gpsAt));
  }
  std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
  PutIfd(tiff, ifd0, 8);
  if (!exif.empty()) PutIfd(tiff, exif, exifAt);
  if (!gps.empty()) PutIfd(tiff, gps, gpsAt);
  std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  const size_t length = segment.size() - 2;
  segment[2] = uint8_t(length >> 8), segment[3] = uint8_t(length);
  return segment;
}

std::vector<uint8_t> SpliceExifSegment(std::span<const uint8_t> jpeg, std::span<const uint8_t> segment) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || segment.size() > 65537) return {};
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  bool inserted = false;
  size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    if (jpeg[pos] != 0xFF) return {};
    const uint8_t marker = jpeg[pos + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // the picture's data follows as it is
    const size_t length = Be16(&jpeg[pos + 2]);
    if (length < 2 || length > jpeg.size() - pos - 2) return {};
    const bool jfif = marker == 0xE0 && length >= 7 && std::memcmp(&jpeg[pos + 4], "JFIF", 4) == 0;
    const bool exif = marker == 0xE1 && length >= 8 && std::memcmp(&jpeg[pos + 4], "Exif\0\0", 6) == 0;
    if (!jfif && !inserted) {
      out.insert(out.end(), segment.begin(), segment.end());
      inserted = true;
    }
    if (!exif) out.insert(out.end(), jpeg.begin() + long(pos), jpeg.begin() + long(pos + 2 + length));
    pos += 2 + length;
  }
  if (pos + 4 > jpeg.size()) return {};  // no picture data: not a JPEG to keep
  if (!inserted) out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + long(pos), jpeg.end());
  return out;
}

int JpegWriteGpsExif(const KwString& path, const _FPOINT* position, double direction, KwStringView time,
                     KwStringView date, KwStringView copyright) {
  std::vector<uint8_t> bytes;
  if (KitReadFileBytes(path, bytes) != kKitOk) return 0;
  const std::vector<uint8_t> spliced =
      SpliceExifSegment(bytes, BuildGpsExifSegment(position, direction, time, date, copyright));
  if (spliced.empty()) return 0;
  return KwReplaceFileContents(KwToNativePath(path),
                               std::string_view(reinterpret_cast<const char*>(spliced.data()), spliced.size()))
             ? 1
             : 0;
}
