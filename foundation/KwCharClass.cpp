#include "foundation/KwCharClass.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "foundation/KwCodePage.h"

namespace {

// ---- Kana tables ----
// Entry k of an unvoiced list corresponds to entry k of its voiced list.
constexpr KwStringView kUnvoicedHira = u"かきくけこさしすせそたちつてとはひふへほ";
constexpr KwStringView kVoicedHira = u"がぎぐげござじずぜぞだぢづでどばびぶべぼ";
constexpr KwStringView kUnvoicedKata = u"カキクケコサシスセソタチツテトハヒフヘホ";
constexpr KwStringView kVoicedKata = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
constexpr KwStringView kHaHira = u"はひふへほ";
constexpr KwStringView kSemiVoicedHira = u"ぱぴぷぺぽ";
constexpr KwStringView kHaKata = u"ハヒフヘホ";
constexpr KwStringView kSemiVoicedKata = u"パピプペポ";

// U+FF61-U+FF9F widened, in order.
constexpr KwStringView kHalfKanaWide =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

// Double-byte kana and marks narrowed: each group is its full-width forms followed by
// the half-width form they share.
constexpr const char16_t* kNarrowGroups[] = {
    u"\u3000 ", u"、､", u"。｡", u"・･", u"゛ﾞ", u"゜ﾟ", u"「｢", u"」｣",
    u"ぁｧ", u"あｱ", u"ぃｨ", u"いｲ", u"ぅｩ", u"うｳ", u"ぇｪ", u"えｴ", u"ぉｫ", u"おｵ", u"かがｶ", u"きぎｷ",
    u"くぐｸ", u"けげｹ", u"こごｺ", u"さざｻ", u"しじｼ", u"すずｽ", u"せぜｾ", u"そぞｿ", u"ただﾀ", u"ちぢﾁ",
    u"っｯ", u"つづﾂ", u"てでﾃ", u"とどﾄ", u"なﾅ", u"にﾆ", u"ぬﾇ", u"ねﾈ", u"のﾉ", u"はばぱﾊ", u"ひびぴﾋ",
    u"ふぶぷﾌ", u"へべぺﾍ", u"ほぼぽﾎ", u"まﾏ", u"みﾐ", u"むﾑ", u"めﾒ", u"もﾓ", u"ゃｬ", u"やﾔ", u"ゅｭ",
    u"ゆﾕ", u"ょｮ", u"よﾖ", u"らﾗ", u"りﾘ", u"るﾙ", u"れﾚ", u"ろﾛ", u"ゎわﾜ", u"ゐｲ", u"ゑｴ", u"をｦ", u"んﾝ",
    u"ヴｳ", u"ヵｶ", u"ヶｹ",
};

constexpr char16_t kHiraFirst = 0x3041, kHiraLast = 0x3093, kKataOffset = 0x60;

bool IsHiragana(char16_t c) { return c >= kHiraFirst && c <= kHiraLast; }

// The narrowing table, by character: its half-width form, 0 = none.
const std::unordered_map<char16_t, char16_t>& NarrowTable() {
  static const std::unordered_map<char16_t, char16_t> table = [] {
    std::unordered_map<char16_t, char16_t> t;
    for (const char16_t* group : kNarrowGroups) {
      const KwStringView g(group);
      const char16_t half = g.back();
      for (size_t i = 0; i + 1 < g.size(); ++i) {
        t[g[i]] = half;
        if (IsHiragana(g[i])) t[static_cast<char16_t>(g[i] + kKataOffset)] = half;  // the katakana twin
      }
    }
    // The full-width forms of the printable ASCII characters, except U+FFE3, which
    // stays (the tilde widens to it but is not narrowed back).
    for (char16_t b = 0x21; b <= 0x7D; ++b) t[KwCharToFullWidth(b)] = b;
    return t;
  }();
  return table;
}

// ---- Variant kanji ----
// Groups of variant forms, the first member first; no character is in two groups.
constexpr const char16_t* kVariantRows[] = {
    u"治冶 鍜鍛 韻韵 閏閠 映暎 穎頴 園薗 岡崗 歌謌 崖崕 栢柏 刈苅 刊刋 館舘 岩嵒 喜憙 旗籏 砧碪 競竸 尭堯 傑杰 倦劵 耕畊 坂阪 宍肉",
    u"裏裡 亜亞 穐龝 悪惡 芦蘆 鯵鰺 圧壓 庵菴 囲圍 為爲 医醫 育毓 一弌 壱壹 稲稻 飲飮 淫婬 隠隱 卯夘 欝鬱 厩廐廏 叡睿 営營 曳曵 栄榮",
    u"衛衞 詠咏 駅驛 円圓 煙烟 艶艷 塩鹽 奥奧 往徃 応應 欧歐 殴毆 鴬鶯 沖冲 穏穩 仮假 価價 嘩譁 峨峩 画畫 会會 解觧 回囘 壊壞 怪恠",
    u"懐懷 絵繪 蟹蠏 碍礙 蓋盖葢 蛎蠣 鈎鉤 拡擴 撹攪 殻殼 覚覺 学學斈 岳嶽 楽樂 竃竈 釜釡 粥鬻 勧勸 巻卷 歓歡 潅灌 缶罐 観觀 諌諫 鑑鑒",
    u"関關 陥陷 巌巖 雁鴈鳫 顔顏 器噐 奇竒 期朞 棋棊 棄弃 帰歸皈 気氣 亀龜 偽僞 戯戲 犠犧 却卻 糾糺 旧舊 拠據 挙擧舉 京亰 峡峽 挟挾 況况",
    u"狭狹 暁曉 区區 駆驅 勲勳 群羣 径徑逕 恵惠 憩憇 携攜 渓溪谿 経經 継繼 茎莖 蛍螢 軽輕 頚頸 鶏鷄 芸藝 欠缺 決决 倹儉 剣劍劔劒剱釼 圏圈 検檢",
    u"権權 献獻 県縣 険險 顕顯 験驗 厳嚴 虎乕 鼓皷 効效 広廣 恒恆 晃晄 稿稾 鉱礦鑛 劫刧 号號 轟軣 国國 嵯嵳 済濟 砕碎 斎齋 剤劑 財戝",
    u"冴冱沍 崎嵜 桜櫻 冊册 雑雜 皐皋 参參 惨慘 桟棧 蚕蠶 讃讚 賛贊 残殘 糸絲 紙帋 歯齒 事亊 児兒 爾尓 辞辭 湿濕 質貭 実實 篠筱 蕊蘂蕋",
    u"舎舍 写冩寫 釈釋 呪咒 寿壽 収收 讐讎 従從 渋澁澀 獣獸 縦縱 粛肅 準凖 処處 叙敍敘 嘗甞 奨奬獎 将將 廠厰 松枩 焼燒 称稱 証證 乗乘 剰剩",
    u"場塲 壌壤 嬢孃 条條 浄淨 畳疊疉疂 穣穰 譲讓 醸釀 嘱囑 触觸 唇脣 寝寢 慎愼 晋晉 真眞 刃刄 尽盡 靭靫靱 酢醋 図圖 厨廚 垂埀 粋粹 翠翆",
    u"酔醉 随隨 髄膸髓 数數 枢樞 世丗 畝畆 凄淒 声聲 静靜 斉齊 摂攝 窃竊 専專 戦戰 浅淺 潜潛濳 線綫 繊纖纎 船舩 賎賤 践踐 銭錢 善譱 禅禪",
    u"疎踈 蘇蘓 遡溯 鼠鼡 双雙 壮壯 捜搜 挿插 争爭 窓窗 総總 聡聰 荘莊 装裝 走赱 騒騷 臓臟 蔵藏 属屬 続續 卒卆 多夛 堕墮 楕橢 体躰軆體",
    u"対對 帯帶 滞滯 台臺 択擇 沢澤 鐸鈬 達逹 竪豎 狸貍 単單 担擔 胆膽 団團 弾彈 断斷 恥耻 痴癡 稚穉 遅遲 昼晝 虫蟲 鋳鑄 瀦潴 猪豬",
    u"庁廳廰 町甼 聴聽 腸膓 勅敕 珍珎 鎮鎭 壷壺 逓遞 鉄銕鐵 纏纒 転轉 点點 伝傳 兎兔莵 砺礪 党黨 島嶌 梼檮 盗盜 涛濤 当當 逃迯 闘鬪 働仂",
    u"独獨 読讀 栃杤 届屆 縄繩 二弍 弐貳貮 迩邇 韮韭 妊姙 廼迺 悩惱 脳腦 覇霸 廃廢 拝拜 売賣 蝿蠅 麦麥 函凾 発發 髪髮 罰罸 抜拔 蛮蠻",
    u"秘祕 桧檜 氷冰 浜濱 淵渕渊 払拂 仏佛 幣幤 並竝 閉閇 箆篦 変變 辺邊邉 弁辨辧瓣辯 舗舖 穂穗 宝寶寳 萌萠 褒襃 豊豐 冒冐 貌皃 没沒 本夲 翻飜",
    u"桝枡 侭儘 万萬 満滿 蓑簑簔 脈脉 夢梦 婿壻聟 麺麪 黙默 餅餠 弥彌 薬藥 訳譯 薮籔藪 癒瘉 予豫 余餘 与與 誉譽 揺搖 様樣 窯窰 耀燿 謡謠",
    u"踊踴 来來 乱亂 覧覽 略畧 溜澑 留畄 両兩 涼凉 猟獵 瞭暸 糧粮 隣鄰 瑠璢 塁壘 涙泪 励勵 礼禮 隷隸 霊靈 齢齡 恋戀 聯聨 炉爐 労勞",
    u"朗朖 楼樓 篭籠 禄祿 湾灣 仞仭 俎爼 倅伜 僭僣 冤寃 冦寇 冪羃 冽洌 凅涸 剋尅 剳箚 匳奩 卮巵 厠廁 厦廈 厮廝 喀咯 噪譟 嚔嚏 囓齧",
    u"址阯 埒埓 壜罎 奘弉 佞侫 嫺嫻 嬲嫐 崙崘 嵌篏 廸迪 彝彜 彎弯 彿髴 悴忰 慙慚 懺懴 戛戞 扠扨 擡抬 旛旙 曠昿 棕椶 樒櫁 檗蘗 櫟檪",
    u"殲殱 炯烱 煕熈 熏燻 犂犁 犲豺 狢貉 猊貎 獏貘 琅瑯 瑙碯 瓔珱 疇畴 疣肬 皸皹 盪蘯 眥眦 稟禀 筐筺 筍笋 箏筝 籐籘 籤籖 纃緕 羈羇覊",
    u"羹羮 膣腟 臘臈 艫舮 苺莓 萼蕚 虱蝨 蟇蟆 蠎蟒 蠹蠧 衄衂 衽袵 襌褝 謚諡 譖譛 貔豼 贓賍 躙躪 輒輙 輛輌 遒逎 鑪鈩 鑽鑚 閙鬧 闊濶",
    u"齏韲 飄飃 鰮鰛 鳧鳬 鴟鵄 鵝鵞 鶇鶫 鶺鷆 麩麸",
};

class KwCharVariantTable {
 public:
  KwCharVariantTable() : m_flags(0x10000, 0) {
    for (const char16_t* row : kVariantRows) {
      const KwStringView r(row);
      size_t i = 0;
      while (i < r.size()) {
        const size_t end = std::min(r.find(u' ', i), r.size());
        for (size_t k = i; k < end; ++k) {
          m_flags[r[k]] = 1;
          if (k > i) m_firstOf[r[k]] = r[i];
        }
        if (end > i) ++m_groups;
        i = end + 1;
      }
    }
  }

  bool Same(char16_t a, char16_t b) const {
    if (a == b) return true;
    if (!m_flags[a]) return false;
    if (auto it = m_firstOf.find(a); it != m_firstOf.end()) {
      if (b == it->second) return true;
      a = it->second;
    }
    auto jt = m_firstOf.find(b);
    return jt != m_firstOf.end() && jt->second == a;
  }
  int Groups() const { return m_groups; }

 private:
  std::vector<uint8_t> m_flags;  // answers most calls with one read
  std::unordered_map<char16_t, char16_t> m_firstOf;
  int m_groups = 0;
};

const KwCharVariantTable& Variants() {
  static const KwCharVariantTable table;  // built once, also under concurrent first use
  return table;
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Length in code units of the character at i: a surrogate pair is two units.
size_t CharUnits(KwStringView t, size_t i) {
  return KwIsHighSurrogate(t[i]) && i + 1 < t.size() && IsLowSurrogate(t[i + 1]) ? 2 : 1;
}
bool SelectorAt(KwStringView t, size_t i) { return i + 1 < t.size() && KwIsIvsPair(t[i], t[i + 1]); }

// East Asian wide and full-width blocks, for characters outside code page 932.
bool IsEastAsianWide(char16_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || KwIsSurrogate(c);
}

int FindIn(KwStringView list, char16_t c) {
  const size_t k = list.find(c);
  return k == KwStringView::npos ? -1 : static_cast<int>(k);
}

// The character at the same place of the other list, or 0.
char16_t Counterpart(char16_t c, KwStringView from, KwStringView to) {
  const int k = FindIn(from, c);
  return k < 0 ? 0 : to[size_t(k)];
}

char16_t Voiced(char16_t c) {
  if (char16_t v = Counterpart(c, kUnvoicedHira, kVoicedHira)) return v;
  return Counterpart(c, kUnvoicedKata, kVoicedKata);
}
char16_t SemiVoiced(char16_t c) {
  if (char16_t v = Counterpart(c, kHaHira, kSemiVoicedHira)) return v;
  return Counterpart(c, kHaKata, kSemiVoicedKata);
}
char16_t Unvoiced(char16_t c) {
  for (auto [from, to] : {std::pair{kVoicedHira, kUnvoicedHira}, {kVoicedKata, kUnvoicedKata},
                          {kSemiVoicedHira, kHaHira}, {kSemiVoicedKata, kHaKata}})
    if (char16_t v = Counterpart(c, from, to)) return v;
  return c;
}


bool IsSymbol(char16_t c) {
  if (c < 0x80) return !((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'));
  return (c >= 0x2010 && c <= 0x2027) || c == 0x2212 || (c >= 0x3000 && c <= 0x3004) ||
         (c >= 0x3008 && c <= 0x3020) || c == 0x30FB || (c >= 0xFF01 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

// The key the loose comparison collates: each option folds away one kind of difference.
KwString CollationKey(KwStringView text, int flags) {
  KwString t(text);
  if (flags & kCmpIgnoreWidth) {
    KwString folded;
    for (char16_t c : t) {
      if (c >= 0xFF01 && c <= 0xFF5E)
        folded.push_back(static_cast<char16_t>(c - 0xFEE0));
      else if (c == 0x3000)
        folded.push_back(u' ');
      else
        folded.push_back(c);
    }
    t = KwTextToFullWidth(folded);  // half-width kana widen and take their marks
    for (char16_t& c : t)
      if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
      else if (c == 0x3000) c = u' ';
  }
  KwString key;
  for (char16_t c : t) {
    if ((flags & kCmpIgnoreSymbols) && IsSymbol(c)) continue;
    if (flags & kCmpIgnoreNonSpace) {
      if ((c >= 0x0300 && c <= 0x036F) || c == 0x3099 || c == 0x309A) continue;
      c = Unvoiced(c);
    }
    if ((flags & kCmpIgnoreKanaType) && c >= 0x30A1 && c <= 0x30F6) c = static_cast<char16_t>(c - kKataOffset);
    if (flags & kCmpIgnoreCase) c = KwAsciiLower(c);
    key.push_back(c);
  }
  return key;
}

int Ordinal(KwStringView a, KwStringView b, bool foldCase) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = foldCase ? KwAsciiLower(a[i]) : a[i], y = foldCase ? KwAsciiLower(b[i]) : b[i];
    if (x != y) return x - y;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

void SkipCommonHyphen(KwStringView& a, KwStringView& b) {
  if (!a.empty() && !b.empty() && KwIsHyphenChar(a[0]) && KwIsHyphenChar(b[0])) {
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
}

}  // namespace

int KwHasIvs(KwStringView text, int flags) {
  int count = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (KwIsIvsPair(text[i], text[i + 1])) {
      if (!(flags & kIvsCountAll)) return 1;
      ++count, ++i;
    }
  return count;
}

KwString KwStripIvs(KwStringView text) {
  KwString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (SelectorAt(text, i)) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

int KwCharCount(KwStringView text) {
  int n = 0;
  for (size_t i = 0; i < text.size();) {
    if (SelectorAt(text, i)) {
      i += 2;
      continue;
    }
    i += CharUnits(text, i);
    ++n;
  }
  return n;
}

KwString KwMidChars(KwStringView text, int start, int n) {
  if (start < 0) start = 0;
  size_t i = 0;
  // Walk to the start position; selectors count nothing.
  for (int pos = 0; i < text.size() && pos < start;) {
    if (SelectorAt(text, i)) {
      i += 2;
      continue;
    }
    i += CharUnits(text, i);
    ++pos;
  }
  if (SelectorAt(text, i)) i += 2;  // a selector at the start belongs to the character before
  KwString out;
  for (int copied = 0; i < text.size();) {
    const size_t len = CharUnits(text, i);
    out.append(text.substr(i, len));
    i += len;
    if (SelectorAt(text, i)) {
      out.append(text.substr(i, 2));
      i += 2;
    }
    if (++copied >= n) break;
  }
  return out;
}

KwString KwLeftChars(KwStringView text, int n) { return KwMidChars(text, 0, n); }

KwString KwRightChars(KwStringView text, int n) { return KwMidChars(text, KwCharCount(text) - n, n); }

bool KwIsFullWidth(char16_t c) {
  const int code = KwCp932CodeOf(c);
  if (code >= 0) return code > 0xFF;
  return IsEastAsianWide(c);
}

char16_t KwCharToFullWidth(char16_t c) {
  if (c < 0x20) return c;
  if (c <= 0x7E) {
    switch (c) {
      case u' ': return 0x3000;
      case u'"': return 0x201D;
      case u'\'': return 0x2019;
      case u'\\': return 0xFFE5;
      case u'`': return 0x2018;
      case u'~': return 0xFFE3;
      default: return static_cast<char16_t>(0xFEE0 + c);
    }
  }
  if (c >= 0xFF61 && c <= 0xFF9F) return kHalfKanaWide[c - 0xFF61];
  return c;
}

char16_t KwCharToHalfWidth(char16_t c, bool hiragana) {
  if (c < 0x20) return c;
  if (c == 0x30FC || (c >= 0x2010 && c <= 0x2015)) return u'-';
  if (c <= 0x7E || (c >= 0xFF61 && c <= 0xFF9F)) return c;  // already a single byte
  if (IsHiragana(c) && !hiragana) return c;
  const auto& table = NarrowTable();
  auto it = table.find(c);
  return it == table.end() ? c : it->second;
}

int KwCharToHalfWidthKana(char16_t c, bool hiragana, char16_t out[2]) {
  const char16_t half = KwCharToHalfWidth(c, hiragana);
  out[0] = half;
  if (half == c) return 1;
  if (FindIn(kVoicedHira, c) >= 0 || FindIn(kVoicedKata, c) >= 0) {
    out[1] = 0xFF9E;
    return 2;
  }
  if (FindIn(kSemiVoicedHira, c) >= 0 || FindIn(kSemiVoicedKata, c) >= 0) {
    out[1] = 0xFF9F;
    return 2;
  }
  return 1;
}

KwString KwDigitsToFullWidth(KwStringView text) {
  KwString out(text);
  for (char16_t& c : out)
    if (c >= u'0' && c <= u'9') c = KwCharToFullWidth(c);
  return out;
}

KwString KwDigitsToHalfWidth(KwStringView text) {
  KwString out(text);
  for (char16_t& c : out) {
    if (!KwIsFullWidth(c)) continue;
    char16_t half[2];
    KwCharToHalfWidthKana(c, false, half);
    if (half[0] >= u'0' && half[0] <= u'9') c = half[0];
  }
  return out;
}

KwString KwTextToFullWidth(KwStringView text) {
  KwString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    const char16_t wide = KwCharToFullWidth(c);
    if (!out.empty() && (wide == 0x309B || wide == 0x309C)) {
      const char16_t joined = wide == 0x309B ? Voiced(out.back()) : SemiVoiced(out.back());
      if (joined) {
        out.back() = joined;
        continue;
      }
    }
    out.push_back(wide);
  }
  return out;
}

KwString KwTextToHalfWidth(KwStringView text, bool hiragana) {
  KwString out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    if (!KwIsFullWidth(c)) {
      out.push_back(c);
      continue;
    }
    char16_t half[2];
    out.append(half, size_t(KwCharToHalfWidthKana(c, hiragana, half)));
  }
  return out;
}

bool KwIsHyphenChar(char16_t c) {
  return c == 0x002D || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x30FC || c == 0xFF70;
}

int KwCompareLoose(const char16_t* a, const char16_t* b, int flags) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  KwStringView x(a), y(b);
  if (flags & kCmpOrdinal) return Ordinal(x, y, flags & kCmpIgnoreCase);
  SkipCommonHyphen(x, y);
  const int r = Ordinal(CollationKey(x, flags), CollationKey(y, flags), false);
  return r < 0 ? kCmpLess : r > 0 ? kCmpGreater : kCmpEqual;
}

int KwCompareSkipHyphen(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  KwStringView x(a), y(b);
  SkipCommonHyphen(x, y);
  return Ordinal(x, y, true);
}

bool KwIsSameCharVariant(char16_t a, char16_t b) { return a == b || Variants().Same(a, b); }

int KwCharVariantGroupCount() { return Variants().Groups(); }
