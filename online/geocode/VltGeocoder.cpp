#include "online/geocode/VltGeocoder.h"

#include <cmath>
#include <cstring>

#include "foundation/KwProfile.h"
#include "foundation/KwUrlFile.h"
#include "platform/CFile.h"
#include "platform/KwXdg.h"
#include "platform/Runtime.h"

namespace {

constexpr size_t kCleanedCapacity = 1024;
constexpr size_t kTextCapacity = 128;
constexpr size_t kNameCapacity = 64;
constexpr size_t kAfterSubprefectureChars = 255;
constexpr int kLastPrefecture = 47;
constexpr KwStringView kStreetWords[] = {u"上ル", u"下ル", u"東入", u"西入", u"東入リ", u"西入リ"};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }
double F64(const uint8_t* p) {
  const uint64_t bits = U64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
// A stored name: 16 UTF-16 units, ending at the first zero or after the 16th.
KwString Name16(const uint8_t* p) {
  KwString out;
  for (int i = 0; i < 16; ++i) {
    const char16_t c = U16(p + 2 * i);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

KwString Cut(KwStringView text, size_t n) { return KwString(text.substr(0, n)); }

// Sequential reads of one section with every length checked against the file's end, so a
// damaged count can neither allocate nor read more than the file holds.
class SectionReader {
 public:
  SectionReader(CFile& file, uint64_t size, uint64_t offset) : m_file(file), m_size(size), m_pos(offset) {}
  uint64_t Left() const { return m_pos <= m_size ? m_size - m_pos : 0; }
  bool Read(uint8_t* out, size_t n) {
    if (n > Left()) return false;
    if (m_pos < m_bufStart || m_pos + n > m_bufStart + m_buf.size()) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(n, kBuffer), Left()));
      m_buf.resize(want);
      if (m_file.Seek(static_cast<int64_t>(m_pos), CFile::begin) != static_cast<int64_t>(m_pos)) return false;
      if (m_file.Read(m_buf.data(), static_cast<uint32_t>(want)) != want) return false;
      m_bufStart = m_pos;
    }
    std::memcpy(out, m_buf.data() + (m_pos - m_bufStart), n);
    m_pos += n;
    return true;
  }

 private:
  static constexpr size_t kBuffer = 65536;
  CFile& m_file;
  uint64_t m_size, m_pos;
  std::vector<uint8_t> m_buf;
  uint64_t m_bufStart = 0;
};

// A count and the check after it (count + check = 0), with room in the file for `count`
// records of at least `minSize` bytes each.
template <class T>
bool CountOk(T count, T check, uint64_t minSize, uint64_t left) {
  return count >= 0 && static_cast<int64_t>(count) + static_cast<int64_t>(check) == 0 &&
         static_cast<uint64_t>(count) * minSize <= left;
}

bool ReadBody(SectionReader& in, int32_t cityCount, std::vector<GcCity>& cities) {
  if (static_cast<uint64_t>(cityCount) * kGcCityHeadSize > in.Left()) return false;
  cities.assign(static_cast<size_t>(cityCount), GcCity());
  uint8_t head[kGcCityHeadSize];
  for (GcCity& city : cities) {
    if (!in.Read(head, kGcCityHeadSize)) return false;
    city.name1 = Name16(head);
    city.name2 = Name16(head + 32);
    const int32_t m = static_cast<int32_t>(U32(head + 64)), check = static_cast<int32_t>(U32(head + 68));
    city.code = static_cast<int32_t>(U32(head + 72));
    if (!CountOk(m, check, kGcTownHeadSize, in.Left())) return false;
    city.towns.assign(static_cast<size_t>(m), GcOaza());
    for (GcOaza& town : city.towns) {
      uint8_t t[kGcTownHeadSize];
      if (!in.Read(t, kGcTownHeadSize)) return false;
      town.name = Name16(t);
      const auto k = static_cast<int16_t>(U16(t + 32)), kc = static_cast<int16_t>(U16(t + 34));
      if (!CountOk<int16_t>(k, kc, kGcChomeHeadSize, in.Left())) return false;
      town.chome.assign(static_cast<size_t>(k), GcChome());
      for (GcChome& chome : town.chome) {
        uint8_t c[kGcChomeHeadSize];
        if (!in.Read(c, kGcChomeHeadSize)) return false;
        const auto p = static_cast<int16_t>(U16(c)), pc = static_cast<int16_t>(U16(c + 2));
        chome.number = U16(c + 4);
        if (!CountOk<int16_t>(p, pc, kGcPointSize, in.Left())) return false;
        std::vector<uint8_t> block(static_cast<size_t>(p) * kGcPointSize);
        if (!block.empty() && !in.Read(block.data(), block.size())) return false;
        chome.points.resize(static_cast<size_t>(p));
        for (int16_t i = 0; i < p; ++i) {
          const uint8_t* r = block.data() + static_cast<size_t>(i) * kGcPointSize;
          chome.points[static_cast<size_t>(i)] = GcPoint{U16(r), U16(r + 2), F64(r + 8), F64(r + 16)};
        }
      }
    }
  }
  return true;
}

void Mean(const std::vector<const GcPoint*>& points, GcLonLat& out) {
  double x = 0, y = 0;
  for (const GcPoint* p : points) x += p->x, y += p->y;
  out.x = x / static_cast<double>(points.size());
  out.y = y / static_cast<double>(points.size());
}

struct GeocoderHolder {
  std::unique_ptr<VltGeocoder> geocoder;
};

}  // namespace

VltGeocoder::VltGeocoder() = default;
VltGeocoder::~VltGeocoder() = default;

int VltGeocoder::Open(const KwString& path) {
  m_file.reset();
  m_prefectures.clear();
  m_lastReverse = -1;
  m_fileSize = 0;
  m_file = KwOpenFile(path);
  if (!m_file) return 0;
  try {
    m_fileSize = m_file->GetLength();
  } catch (const CFileException&) {
    m_file.reset();
    return 0;
  }
  for (int code = 1; code <= kLastPrefecture; ++code) ReadSection(code, true);
  return 1;
}

int VltGeocoder::LoadPrefecture(int code) { return ReadSection(code, false) ? 1 : 0; }

bool VltGeocoder::ReadSection(int code, bool headersOnly) {
  if (code < 0 || code > kGcMaxSection || !m_file) return false;
  GcPrefecture* record = nullptr;
  try {
    SectionReader header(*m_file, m_fileSize, 0);
    uint8_t h[kGcHeaderSize];
    if (!header.Read(h, kGcHeaderSize)) return false;
    if (U32(h) != kGcHeaderSize || U32(h + 4) != kGcVersion || std::memcmp(h + 16, "DavER", 6) != 0) return false;
    const uint64_t offset = U64(h + 24 + 8 * code);
    if (offset == 0 || offset > m_fileSize) return false;
    SectionReader in(*m_file, m_fileSize, offset);
    uint8_t s[kGcSectionHeadSize];
    if (!in.Read(s, kGcSectionHeadSize)) return false;
    const int32_t n = static_cast<int32_t>(U32(s + 32)), check = static_cast<int32_t>(U32(s + 36));
    if (!CountOk(n, check, kGcCityHeadSize, in.Left())) return false;
    for (GcPrefecture& p : m_prefectures)
      if (p.code == code) record = &p;
    if (!record) {
      record = &m_prefectures.emplace_back();
      record->owner = this;
      record->code = code;
    }
    record->name = Name16(s);
    if (headersOnly) return true;
    std::vector<GcCity> cities;
    if (!ReadBody(in, n, cities)) {
      record->cities.clear();
      record->damaged = true;
      return false;
    }
    record->cities = std::move(cities);
    return true;
  } catch (const CFileException&) {
    if (record && !headersOnly) {
      record->cities.clear();
      record->damaged = true;
    }
    return false;
  }
}

// ---- Geocode ----

int VltGeocoder::Geocode(KwStringView address, GcAddressFields& fields) {
  fields.Clear();
  size_t start = 0;
  while (start < address.size() && GcIsBlank(address[start])) ++start;
  const KwString text = GcCleanAddressText(address.substr(start), kCleanedCapacity);
  for (GcPrefecture& p : m_prefectures) {
    if (p.name.empty() || p.name.size() > text.size() || !text.starts_with(p.name)) continue;
    fields[0] = Cut(p.name, kGcFieldChars);
    return MatchCity(p, KwStringView(text).substr(p.name.size()), fields, false);
  }
  for (GcPrefecture& p : m_prefectures) {
    const int r = MatchCity(p, text, fields, true);
    if (r > 0) {
      fields[0] = Cut(p.name, kGcFieldChars);
      return r;
    }
  }
  return 0;
}

int VltGeocoder::MatchCity(GcPrefecture& p, KwStringView text, GcAddressFields& fields, bool noFallback) {
  if (text.empty()) return 0;
  while (!text.empty() && GcIsBlank(text.front())) text.remove_prefix(1);
  if (p.cities.empty() && !p.damaged) LoadPrefecture(p.code);
  KwString t(text);
  // Hokkaido addresses may name the subprefecture before the city.
  if (p.code == 1) {
    if (size_t at = t.find(u"支庁"); at != KwString::npos) t = Cut(KwStringView(t).substr(at + 2), kAfterSubprefectureChars);
  }
  const GcCity* found = nullptr;
  KwStringView rest;
  bool name1Matched = false;
  for (size_t c = 0; c < p.cities.size() && !name1Matched; ++c) {
    const GcCity& city = p.cities[c];
    if (city.name1.empty() || city.name1.size() > t.size()) continue;
    const int g = GcMatchNamePrefix(t, city.name1);
    if (g < 0) continue;
    name1Matched = true;
    const KwStringView afterName1 = KwStringView(t).substr(static_cast<size_t>(g));
    for (size_t d = c; d < p.cities.size(); ++d) {
      const int r = GcMatchNamePrefix(afterName1, p.cities[d].name2);
      if (r >= 0) {
        found = &p.cities[d];
        rest = afterName1.substr(static_cast<size_t>(r));
        break;
      }
    }
  }
  auto byName2 = [&](KwStringView u) {
    for (const GcCity& city : p.cities) {
      if (city.name2.empty() || city.name2.size() > u.size()) continue;
      const int r = GcMatchNamePrefix(u, city.name2);
      if (r >= 0) {
        found = &city;
        rest = u.substr(static_cast<size_t>(r));
        return;
      }
    }
  };
  if (!name1Matched) byName2(t);
  // An island written before its town ("八丈島八丈町") is passed over.
  if (!name1Matched && !found) {
    if (size_t at = t.find(u'島'); at != KwString::npos) byName2(KwStringView(t).substr(at + 1));
  }
  if (found) {
    fields[1] = Cut(found->name1, kGcFieldChars);
    fields[2] = Cut(found->name2, kGcFieldChars);
    return MatchOaza(*found, rest, fields);
  }
  fields[1].clear();
  fields[2].clear();
  if (noFallback) return 0;
  for (const GcCity& city : p.cities) {
    const int r = MatchOaza(city, t, fields);
    if (r > 0) {
      fields[1] = Cut(city.name1, kGcFieldChars);
      fields[2] = Cut(city.name2, kGcFieldChars);
      return r;
    }
  }
  return 0;
}

int VltGeocoder::MatchOaza(const GcCity& city, KwStringView text, GcAddressFields& fields) {
  if (text.empty()) return 0;
  while (!text.empty() && GcIsBlank(text.front())) text.remove_prefix(1);
  std::vector<int> p1, p2;
  const KwString n1 = GcNormalizeForMatch(text, kTextCapacity, &p1, false);
  const KwString n2 = GcNormalizeForMatch(text, kTextCapacity, &p2, true);
  auto position = [](const std::vector<int>& p, size_t i) { return i < p.size() ? p[i] : -1; };
  const GcOaza* town = nullptr;
  int start = -1;
  for (const GcOaza& o : city.towns) {
    const KwString m = GcNormalizeForMatch(o.name, kNameCapacity, nullptr, false);
    if (int l = GcMatchNameLength(n1, m); l > 0) {
      town = &o, start = position(p1, static_cast<size_t>(l - 1));
      break;
    }
    if (!n1.empty() && !n2.empty() && n1[0] != n2[0]) {
      if (int l = GcMatchNameLength(n2, m); l > 0) {
        town = &o, start = position(p2, static_cast<size_t>(l - 1));
        break;
      }
    }
  }
  // Kyoto addresses name the street and its direction before the town ("…三条上ル下丸屋町").
  if (!town) {
    for (KwStringView word : kStreetWords) {
      const size_t at = n1.find(word);
      if (at == KwString::npos) continue;
      const size_t from = at + 2;
      const KwStringView s = KwStringView(n1).substr(from);
      for (const GcOaza& o : city.towns) {
        const int l = GcMatchNameLength(s, GcNormalizeForMatch(o.name, kNameCapacity, nullptr, false));
        if (l > 0) {
          town = &o, start = position(p1, from + static_cast<size_t>(l - 1));
          break;
        }
      }
      break;
    }
  }
  if (town) {
    fields[3] = Cut(town->name, kGcFieldChars);
    if (start < 0) return 1;
    return GcParseHouseNumbers(text.substr(static_cast<size_t>(start)), fields);
  }
  if (!n1.empty() && GcIsNumeralChar(n1[0])) {
    fields[5] = Cut(n1, kGcFieldChars);
    return 1;
  }
  fields[3].clear();
  return 0;
}

// ---- Locate ----

int VltGeocoder::Locate(GcAddressFields& fields, GcLonLat& out) {
  for (const GcPrefecture& p : m_prefectures)
    if (p.name == fields[0]) return LocateInPrefecture(p, fields, out);
  for (const GcPrefecture& p : m_prefectures) {
    const int r = LocateInPrefecture(p, fields, out);
    if (r > 0) return r;
  }
  return 0;
}

int VltGeocoder::LocateInPrefecture(const GcPrefecture& p, GcAddressFields& fields, GcLonLat& out) {
  if (!fields[1].empty()) {
    for (const GcCity& c : p.cities)
      if (c.name1 == fields[1] && c.name2 == fields[2]) return LocateInCity(c, fields, out);
  }
  if (fields[2].empty()) return -1;
  for (const GcCity& c : p.cities)
    if (c.name2 == fields[2]) return LocateInCity(c, fields, out);
  return -1;
}

int VltGeocoder::LocateInCity(const GcCity& city, GcAddressFields& fields, GcLonLat& out) {
  const KwString& wanted = fields[3];
  if (wanted.starts_with(u"大字")) {
    const KwStringView bare = KwStringView(wanted).substr(2);
    for (const GcOaza& o : city.towns)
      if (o.name == bare) return LocateInOaza(o, fields, out);
  }
  for (auto it = city.towns.rbegin(); it != city.towns.rend(); ++it) {
    if (it->name == wanted || (wanted.empty() && it->name.find(u"大字なし") != KwString::npos))
      return LocateInOaza(*it, fields, out);
  }
  return -2;
}

int VltGeocoder::LocateInOaza(const GcOaza& town, GcAddressFields& fields, GcLonLat& out) {
  const int a = GcParseNumeral(fields[4]);
  if (a > 0) {
    for (const GcChome& k : town.chome)
      if (k.number == a) return LocateInChome(k, fields, out);
  }
  if (fields[4].empty() && !fields[5].empty()) {
    for (const GcChome& k : town.chome)
      if (k.number == 0) return LocateInChome(k, fields, out);
    // "１丁目２" read as 番地 １, 号 ２ in a town that has 丁目: the first number is the 丁目.
    const int b = GcParseNumeral(fields[5]);
    for (const GcChome& k : town.chome) {
      if (k.number != b) continue;
      fields[4] = fields[5];
      fields[5] = fields[6];
      fields[6].clear();
      return LocateInChome(k, fields, out);
    }
  }
  for (const GcChome& k : town.chome)
    if (k.number == 0 && LocateInChome(k, fields, out) > 0) return 1;
  std::vector<const GcPoint*> all;
  for (const GcChome& k : town.chome)
    for (const GcPoint& p : k.points) all.push_back(&p);
  if (all.empty()) return -3;
  Mean(all, out);
  return 1;
}

int VltGeocoder::LocateInChome(const GcChome& chome, GcAddressFields& fields, GcLonLat& out) {
  const int a = GcParseNumeral(fields[5]), b = GcParseNumeral(fields[6]);
  for (const GcPoint& p : chome.points) {
    if (p.banchi != a || p.go != b) continue;
    out = {p.x, p.y};
    return a == 0 && b == 0 ? 2 : b != 0 ? 7 : 6;
  }
  // The exact 番地, then the same tens, hundreds and thousands.
  constexpr struct {
    int divisor, level;
  } kSteps[] = {{1, 6}, {10, 5}, {100, 4}, {1000, 3}};
  for (const auto& step : kSteps) {
    std::vector<const GcPoint*> near;
    for (const GcPoint& p : chome.points)
      if (p.banchi / step.divisor == a / step.divisor) near.push_back(&p);
    if (!near.empty()) {
      Mean(near, out);
      return step.level;
    }
  }
  if (chome.points.empty()) return -4;
  std::vector<const GcPoint*> all;
  for (const GcPoint& p : chome.points) all.push_back(&p);
  Mean(all, out);
  return 2;
}

// ---- ReverseLookup ----

int VltGeocoder::ReverseLookup(GcReverseResult& out, GcLonLat centre, GcLonLat halfSize, double maxDistance,
                               int prefecture) {
  out = GcReverseResult();
  double best = 1e10;
  if (prefecture > 0) {
    if (static_cast<size_t>(prefecture) > m_prefectures.size()) return 0;
    return NearestInPrefecture(static_cast<size_t>(prefecture - 1), centre, halfSize, best, out) ? 1 : 0;
  }
  // A city without wards may be stored as name 2 alone; answer it as name 1.
  auto finish = [&](int result) {
    if (result > 0 && out.name1.empty() && out.name2.ends_with(u"市")) {
      out.name1 = out.name2;
      out.name2.clear();
    }
    return result;
  };
  int found = 0;
  if (m_lastReverse >= 0 && static_cast<size_t>(m_lastReverse) < m_prefectures.size()) {
    if (NearestInPrefecture(static_cast<size_t>(m_lastReverse), centre, halfSize, best, out)) {
      found = 1;
      if (maxDistance > best) return finish(2);
    }
  }
  m_lastReverse = -1;
  for (size_t i = 0; i < m_prefectures.size(); ++i) {
    if (!NearestInPrefecture(i, centre, halfSize, best, out)) continue;
    if (maxDistance > best) {
      m_lastReverse = static_cast<int>(i);
      return finish(2);
    }
    found = 1;
  }
  return finish(found);
}

bool VltGeocoder::NearestInPrefecture(size_t index, GcLonLat c, GcLonLat h, double& best, GcReverseResult& out) {
  GcPrefecture& p = m_prefectures[index];
  // A body read once stays; reading it again would refill the same records.
  if (p.cities.empty() && !p.damaged) LoadPrefecture(p.code);
  bool replaced = false;
  const double x0 = c.x - h.x, x1 = c.x + h.x, y0 = c.y - h.y, y1 = c.y + h.y;
  for (const GcCity& city : p.cities) {
    if (city.name1.empty() && city.name2.empty()) continue;
    for (const GcOaza& town : city.towns)
      for (const GcChome& k : town.chome)
        for (const GcPoint& pt : k.points) {
          if (!(pt.x >= x0 && pt.x <= x1 && pt.y >= y0 && pt.y <= y1)) continue;
          const double m = std::sqrt((c.x - pt.x) * (c.x - pt.x) + (c.y - pt.y) * (c.y - pt.y));
          if (!(m < best)) continue;
          best = m;
          out = GcReverseResult{p.name, city.name1, city.name2, town.name, k.number, pt.banchi, pt.go, pt.x, pt.y};
          replaced = true;
        }
  }
  return replaced;
}

// ---- The application's geocoder ----

KwString GcDataFilePath() {
  KwString def = KwAppFolderIn(KwXdgDataHome(), false);
  if (!def.empty() && def.back() != u'/') def += u'/';
  def += kGcDataFileName;
  KwString path;
  KwGetProfileString(path, kGcSettingsSection, kGcDataPathKey, def.c_str());
  return path.empty() ? def : path;
}

VltGeocoder* VltGeocoderGet() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return nullptr;
  GeocoderHolder& holder = runtime->Get<GeocoderHolder>();
  if (!holder.geocoder) {
    auto geocoder = std::make_unique<VltGeocoder>();
    if (!geocoder->Open(GcDataFilePath())) return nullptr;
    holder.geocoder = std::move(geocoder);
  }
  return holder.geocoder.get();
}

KwString GcNoDataMessage() {
  return u"住所検索用のデータ (" + KwString(kGcDataFileName) + u") がインストールされていません。\n" + GcDataFilePath();
}
