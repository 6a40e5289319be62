#include "online/tiles/CJTileNames.h"

#include <cstdint>

#include "foundation/KwProfile.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"

namespace {

struct UrlBase {
  int type;
  const char16_t* key;
  const char16_t* value;
};

// The agency's public endpoints; a setting of the same key overrides each. The last row
// serves every other type.
constexpr UrlBase kUrlBases[] = {
    {kCJUrlBaseXyz, u"UrlBase43", u"https://cyberjapandata.gsi.go.jp/xyz/"},
    {kCJUrlBaseOldSecond, u"UrlBase42", u"http://cyberjapandata2.gsi.go.jp/sqras/all/"},
    {kCJUrlBaseGrid, u"UrlBaseGrid", u"http://cyberjapandata.gsi.go.jp/data/"},
    {kCJUrlBaseSymbols, u"GsiIcon", u"https://maps.gsi.go.jp/portal/sys/v4/symbols/"},
    {kCJUrlBaseOld, u"UrlBase4", u"http://cyberjapandata.gsi.go.jp/sqras/all/"},
};

// Zoom bands of the XYZ names.
enum Band { kBandNone, kBandA, kBandB, kBandC, kBandD, kBandE, kBandF };

Band BandOf(int z) {
  if (z >= 18) return kBandA;
  if (z >= 15) return kBandB;
  if (z >= 12) return kBandC;
  if (z >= 9) return kBandD;
  if (z >= 5) return kBandE;
  if (z >= 2) return kBandF;
  return kBandNone;
}

// One choice of map: id, extension and title; an empty id is unset.
struct Pick {
  KwString id;
  const char16_t* ext = u".png";
  KwString title;
};

// Map chosen by zoom band (map word 20): the band's nibble of the band word.
Pick ByBand(int z, int32_t bandWord) {
  const Band band = BandOf(z);
  const int nibble = band == kBandA ? 0 : band == kBandB ? 1 : band == kBandC ? 2 : band == kBandD ? 3 : 4;
  const int code = (bandWord >> (4 * nibble)) & 0xF;
  if (band == kBandNone) return {};
  if (code == 6) return {u"pale", u".png", u"淡色地図"};
  switch (band) {
    case kBandA:
      if (code == 8) return {u"seamlessphoto", u".jpg", u"全国最新写真"};
      if (code == 10) return {u"toho2", u".jpg", u"東日本大震災被災地オルソ画像（2011年5～2012年4月）"};
      break;
    case kBandB:
      if (code == 8) return {u"seamlessphoto", u".jpg", u"全国最新写真"};
      if (code == 9) return {u"toho1", u".jpg", u"東日本大震災被災地オルソ画像（2011年3月～4月）"};
      if (code == 10) return {u"toho2", u".jpg", u"東日本大震災被災地オルソ画像（2011年5月～2012年4月）"};
      if (code == 11) return {u"gazo1", u".jpg", u"国土画像情報（1974～1978）"};
      if (code == 12) return {u"gazo2", u".jpg", u"国土画像情報（1979～1983）"};
      if (code == 13) return {u"gazo3", u".jpg", u"国土画像情報（1984～1986）"};
      if (code == 14) return {u"gazo4", u".jpg", u"国土画像情報（1988～19908）"};
      break;
    case kBandC:
    case kBandD:
      if (code == 5) return {u"relief", u".png", u"色別標高図"};
      if (code == 7) return {u"blank", u".png", u"白地図"};
      if (code == 8) return {u"seamlessphoto", u".jpg", z == 14 ? u"全国最新写真" : u"全国ランドサットモザイク画像"};
      break;
    case kBandE:
      if (code == 3) return {u"english", u".png", u"English Version"};
      if (code == 5) return {u"relief", u".png", u"色別標高図"};
      if (code == 7) return {u"blank", u".png", u"白地図"};
      if (code == 8) return {u"seamlessphoto", u".jpg", u"世界衛星モザイク画像"};
      break;
    case kBandF:
      if (code == 8) return {u"seamlessphoto", u".jpg", u"世界衛星モザイク画像"};
      break;
    default:
      break;
  }
  return {};
}

const char16_t* ByBandStandardTitle(int z) {
  switch (BandOf(z)) {
    case kBandA:
      return u"基盤地図情報";
    case kBandB:
      return u"電子国土基本図";
    case kBandC:
      return u"小縮尺地図（200000）";
    case kBandD:
      return u"小縮尺地図（1000000）";
    case kBandE:
      return u"日本とその周辺(海上保安庁許可第292502号)";
    default:
      return u"地球地図)";
  }
}

// The 2012 maps (map word with bit 28): false when the map has no tile at this zoom.
bool Pick2012(int z, int code, Pick& pick) {
  const Band band = BandOf(z);
  const bool c = band == kBandC, d = band == kBandD, e = band == kBandE;
  const char16_t* scale = c ? u"（20万）" : u"（100万）";
  switch (code) {
    case 1:
      if (c || d) pick = {u"transparent2012", u".png", KwString(u"在来版彩色地図") + scale};
      return true;
    case 2:
    case 3:
      if (!c && !d) return false;
      pick = {code == 2 ? u"brownshade2012" : u"greenshade2012", u".png", KwString(u"在来版彩色地図") + scale};
      return true;
    case 4:
      if (c || d || e) pick = {u"monotoneshade2012", u".png", u"モノトーン地図(陰影段彩)"};
      return true;
    case 5:
      if (c || d) pick = {u"monotone2012", u".png", KwString(u"在来版モノトーン地図") + scale};
      if (e) pick = {u"monotone2012", u".png", u"日本周辺図（500万）"};
      return true;
    default:
      return true;
  }
}

// The current maps by the low byte of the map word.
Pick PickCurrent(int z, int code) {
  const auto in = [z](int low, int high) { return low <= z && z <= high; };
  switch (code) {
    case 1:
      if (in(15, 17)) return {u"pale", u".png", u"新版淡色地図（25000）"};
      if (in(12, 14)) return {u"pale", u".png", u"新版淡色地図（20万）"};
      break;
    case 2:
      if (in(5, 14)) return {u"blank", u".png", u"白地図"};
      break;
    case 3:
      if (in(9, 11)) return {u"english", u".png", u"1:1,000,000 INTERNATIONAL MAP"};
      if (in(5, 8)) return {u"english", u".png", u"Japan And Its Surroundings"};
      break;
    case 4:
      if (in(5, 15)) return {u"relief", u".png", u"色別標高図"};
      break;
    case 5:
      if (in(14, 18)) return {u"ort", u".jpg", u"2007年～ 写真"};
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      if (in(10, 17)) return {KwFormat(u"gazo%d", code - 5), u".jpg", {}};
      break;
    case 10:
      if (in(15, 18)) return {u"toho2", u".jpg", {}};
      break;
    default:
      break;
  }
  return {};
}

const char16_t* CurrentStandardTitle(int z) {
  switch (BandOf(z)) {
    case kBandA:
      return u"新版標準地図（2500）";
    case kBandB:
      return u"新版標準地図（25000）";
    case kBandC:
      return u"新版標準地図（20万）";
    case kBandD:
      return u"新版標準地図（100万）";
    case kBandE:
      return u"日本周辺図（500万）";
    default:
      return u"地球地図（標高）";
  }
}

// x brought into 0 .. 2^z - 1 (zooms beyond 30 are left alone).
int WrapTileX(int x, int z) {
  if (z < 0 || z > 30) return x;
  const int64_t n = int64_t(1) << z;
  int64_t v = int64_t(x) % n;
  if (v < 0) v += n;
  return static_cast<int>(v);
}

}  // namespace

KwString CJBKGetUrlBase(int type, KwString* out) {
  const UrlBase* row = &kUrlBases[std::size(kUrlBases) - 1];
  for (const UrlBase& base : kUrlBases)
    if (base.type == type) row = &base;
  KwString value;
  KwGetProfileString(value, u"CJBK", row->key, row->value);
  if (out) *out = value;
  return value;
}

int VltCJBK::GetXyzTileName(int x, int y, int z, KwString* path, KwString* id, KwString* ext, int mapWord,
                            int bandWord) {
  currentLevel = z;
  attributionTitle.clear();
  x = WrapTileX(x, z);
  Pick pick;
  bool current = true;
  if (mapWord == 20) {
    pick = ByBand(z, bandWord);
    if (pick.id.empty() && z >= 1) pick = {u"std", u".png", ByBandStandardTitle(z)};
    current = false;
  } else if (mapWord & 0x10000000) {
    if (!Pick2012(z, mapWord & 0xFF, pick)) return 0;
    if (pick.id.empty() && z >= 12) {
      const Band band = BandOf(z);
      pick = {u"std2012", u".png",
              band == kBandA   ? u"在来版標準地図（2500）"
              : band == kBandB ? u"在来版標準地図（25000）"
                               : u"在来版標準地図（20万）"};
    }
    current = pick.id.empty();
  }
  if (current) {
    pick = PickCurrent(z, mapWord & 0xFF);
    if (pick.id.empty() && z >= 1) pick = {u"std", u".png", CurrentStandardTitle(z)};
  }
  if (pick.id.empty()) {
    if (path) path->clear();
    if (id) id->clear();
    if (ext) ext->clear();
    return 0;
  }
  attributionTitle = pick.title;
  if (path) *path = KwFormat(u"%s/%d/%d/%d%s", pick.id, z, x, y, pick.ext);
  if (id) *id = pick.id;
  if (ext) *ext = pick.ext;
  return kCJUrlBaseXyz;
}

int VltCJBK::GetMapSetTileName(int x, int y, int z, KwString* path, KwString* name, KwString* code, int mapSetWord,
                               int setNumber) {
  currentLevel = z;
  attributionTitle.clear();
  x = WrapTileX(x, z);
  const int d = setNumber;
  const int mode = tileMode % 10;
  KwString dataset;
  const char16_t* extension = u".png";
  KwString title;
  int result = kCJUrlBaseOld;
  const auto kind = [&](const char16_t* c) {
    dataset = c;
    title = CJMapKindTitle(d);
    result = kCJUrlBaseOldSecond;
  };
  const auto group = [&](const char16_t* c, int titleCode, const char16_t* e = u".png") {
    dataset = c;
    extension = e;
    title = CJMapGroupTitle(titleCode);
  };
  if (!HasMapSelected()) {
    if (mode == 2 && z >= 15 && z <= 17) extension = u".jpg";
    dataset = z <= 8    ? u"JAIS"
              : z <= 11 ? u"BAFD1000K"
              : z <= 14 ? u"BAFD200K"
              : z <= 17 ? (mode == 2 ? u"DJBMO" : u"DJBMM")
                        : u"FGD";
  } else if (z >= 19) {
    dataset = u"JAIS";
  } else if (z == 18) {
    const int nibble = mapSetWord & 0xF;
    if (nibble == 10)
      group(u"TOHO2", 10, u".jpg");
    else if (d != 0)
      group(u"D2500", 3);
    else if (nibble == 8)
      dataset = u"DJBMO", extension = u".jpg";
    else
      group(u"FGD", 3);
  } else if (z >= 15) {
    if (z == 15 && (d == 4 || d == 5))
      kind(d == 4 ? u"D25KGR" : u"D25KBRWN");
    else if (z == 15 && (d == 2 || d == 3 || d == 6))
      kind(u"");
    else if (z >= 16 && d >= 2 && d <= 5)
      kind(d == 2 || d == 4 ? u"D25K2" : d == 3 ? u"D25KG" : u"DJBMM");
    else if (z >= 16 && d == 6)
      kind(u"");
    else {
      const int nibble = (mapSetWord >> 4) & 0xF;
      if (nibble == 8)
        group(u"DJBMO", nibble, u".jpg");
      else if (nibble == 9)
        group(u"TOHO1", nibble, u".jpg");
      else if (nibble == 10)
        group(u"TOHO2", nibble, u".jpg");
      else if (nibble >= 11 && nibble <= 14)
        group(KwFormat(u"NLII%d", nibble - 10).c_str(), nibble, u".jpg");
      else
        group(u"DJBMM", 4);
    }
  } else if (z >= 12) {
    static constexpr const char16_t* kSets[] = {u"BAFD200K2", u"BAFD200KG", u"SUMMER", u"AUTUMN", u"WINTER"};
    if (d >= 2 && d <= 6)
      kind(kSets[d - 2]);
    else
      group(u"BAFD200K", 5);
  } else if (z >= 9) {
    static constexpr const char16_t* kSets[] = {u"BLANK",  u"BAFD1000K2", u"BAFD1000KG",
                                                u"SUMMER", u"AUTUMN",     u"WINTER"};
    if (d >= 1 && d <= 6)
      kind(kSets[d - 1]);
    else
      group(u"BAFD1000K", 6);
  } else if (z >= 5) {
    static constexpr const char16_t* kSets[] = {u"BLANK", u"JAIS2", u"JAISG"};
    const int nibble = (mapSetWord >> 8) & 0xF;
    if (d >= 1 && d <= 3)
      kind(kSets[d - 1]);
    else if (nibble == 6)
      group(u"JAISE", 7);
    else if (nibble == 5)
      group(u"RELIEF", 17);
    else
      group(u"JAIS", 7);
  } else {
    group(u"GLMD", 2);
  }
  attributionTitle = title;
  const KwString tileName = KwFormat(u"%07d%07d%s", x, y, extension);
  const KwString xs = KwFormat(u"%07d", x), ys = KwFormat(u"%07d", y);
  if (name) *name = tileName;
  if (code) *code = dataset;
  if (path)
    *path = KwFormat(u"%s/latest/%d/%c%c/%c%c/%c%c/%c%c/%c%c/%c%c/%s", dataset, z, xs[0], ys[0], xs[1], ys[1], xs[2],
                     ys[2], xs[3], ys[3], xs[4], ys[4], xs[5], ys[5], tileName);
  return result;
}

int CJOldTileName(VltCJBK* layer, int step, KwString* folder, KwString* subFolder, KwString* kind, KwString* ext) {
  KwString f, sub, k, e, title;
  int result = 1;
  const int scaled = (step / 2) * 15;
  const auto set = [&](const char16_t* fo, const char16_t* su, const char16_t* ki, const char16_t* ex) {
    f = fo, sub = su, k = ki, e = ex;
  };
  // The grid of 7.5 x step seconds beyond the named ones: map information, then small scales.
  const auto generic = [&](int modeTitle) {
    if (step > 4096) return void(result = 0);
    const char16_t* form = step <= 8 ? u"%dnti" : step <= 512 ? u"%dbafd" : u"%d";
    set(KwFormat(form, scaled).c_str(), u"new", u"img", u".png");
    if (modeTitle) title = CJMapTitle(step <= 8 ? 4 : step <= 64 ? 5 : 7, 0, 0);
  };
  const int mode = layer ? layer->tileMode : 0;
  if (layer) {
    layer->currentLevel = step;
    layer->attributionTitle.clear();
  }
  bool keepKindAndExt = false;
  if (!layer || !layer->HasMapSelected()) {
    if (mode == 1) {
      if (step <= 1)
        set(u"7.5fgd", u"new", u"img", u".png");
      else
        generic(false);
    } else if (mode >= 2 && mode <= 4) {
      const char16_t* suffix = mode == 2 ? u"ort" : u"toh";
      if (step > 8)
        result = 0;
      else
        set((KwString(step <= 1   ? u"7.5"
                      : step == 2 ? u"15"
                                  : u"30") +
             suffix)
                .c_str(),
            mode == 2   ? u""
            : mode == 3 ? u"0311"
                        : u"0601",
            u"ort", u".jpg");
    } else {
      keepKindAndExt = true;
    }
  } else if (step == 0 || step == 1 || step == 2 || step == 4) {
    const int nibble = step == 0 ? 0 : step == 1 ? 1 : step == 2 ? 2 : 3;
    const int code = (layer->gridMapWord >> (4 * nibble)) & 0xF;
    title = CJMapTitle(code, layer->substituteMap, layer->saboMap);
    const KwString size = step == 0 ? u"3" : step == 1 ? u"7.5" : step == 2 ? u"15" : u"30";
    if (code <= 2 && step <= 1) {
      const KwString dm = code == 0   ? KwString(u"rcvr1")
                          : code == 1 ? KwFormat(u"%05ddm", layer->substituteMap)
                                      : KwFormat(u"%02dsabo", layer->saboMap);
      set((size + u"dm").c_str(), dm.c_str(), u"img", u".png");
    } else if (code == 3 && step == 1) {
      set(u"7.5fgd", u"new", u"img", u".png");
    } else if (code == 4 && step >= 2) {
      set((size + u"nti").c_str(), u"new", u"img", u".png");
    } else if (code == 8) {
      set((size + u"ort").c_str(), u"", u"ort", u".jpg");
    } else if (code == 9 || code == 10) {
      set((size + u"toh").c_str(), code == 9 ? u"0311" : u"0601", u"ort", u".jpg");
    } else if (code >= 11 && code <= 14 && step >= 1) {
      set((size + u"nlii").c_str(), KwFormat(u"%d", code - 10).c_str(), u"ort", u".jpg");
    }
  } else {
    generic(true);
  }
  if (result == 0) f.clear(), sub.clear();
  if (layer) layer->attributionTitle = title;
  if (folder) *folder = f;
  if (subFolder) *subFolder = sub;
  if (!keepKindAndExt && result != 0) {
    if (kind) *kind = k;
    if (ext) *ext = e;
  }
  return result;
}
