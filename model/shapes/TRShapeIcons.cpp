// Icons of drawing-shape points as packed DIBs: taken from the point patterns of the
// symbol palette when one fits, else loaded from the file or address; cached per URL.
#include "model/shapes/TRShapeIcons.h"

#include <sys/stat.h>

#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwJson.h"
#include "foundation/KwPath.h"
#include "foundation/KwUrlFile.h"
#include "graphics/KwDibFile.h"
#include "graphics/style/StyleRecords.h"
#include "model/db/VltDb.h"
#include "model/render/RenderParams.h"
#include "model/shapes/TRShape.h"
#include "platform/Runtime.h"

namespace {

struct IconHooks {
  TRShapeIconDecoder decoder = nullptr;
  TRShapeOfflineHook offline = nullptr;
  TRShapeProjectLink* project = nullptr;
};

IconHooks* Hooks() {
  Runtime* runtime = Runtime::Current();
  return runtime ? &runtime->Get<IconHooks>() : nullptr;
}

bool HasScheme(const KwString& url, KwStringView scheme) { return url.find(scheme) != KwString::npos; }

bool IsUrl(const KwString& path) {
  return KwAsciiStartsNoCase(path, u"http:") || KwAsciiStartsNoCase(path, u"https:") ||
         KwAsciiStartsNoCase(path, u"ftp:");
}

// Server and path of an address ("host[:port]", "/path").
void SplitUrl(const KwString& url, KwString& server, KwString& path) {
  const size_t scheme = url.find(u"://");
  const size_t start = scheme == KwString::npos ? 0 : scheme + 3;
  const size_t slash = url.find(u'/', start);
  server = url.substr(start, slash == KwString::npos ? KwString::npos : slash - start);
  path = slash == KwString::npos ? KwString(u"/") : url.substr(slash);
}

TRShapeProjectLink* Project() {
  IconHooks* hooks = Hooks();
  return hooks ? hooks->project : nullptr;
}

RenderParams* SymbolSource(const TRShape& set) {
  if (RenderParams* own = set.GetSymbolSource()) return own;
  TRShapeProjectLink* project = Project();
  return project ? project->SystemSymbols() : nullptr;
}

// Takes the pattern's picture when it holds a DIB.
bool TakePattern(const PntPat* pat, PackedDib& dib, COLORREF& transparent, int32_t& tpMode) {
  if (!pat || PntPat::GetImageKind(pat) != 1 || !pat->Image) return false;
  const PackedDib image(pat->Image->begin(), pat->Image->end());
  dib = DibDuplicate(&image);
  if (dib.empty()) return false;
  tpMode = pat->tpMode;
  transparent = pat->ColorTP;
  return true;
}

}  // namespace

void TRShapeSetIconDecoder(TRShapeIconDecoder decoder) {
  if (IconHooks* hooks = Hooks()) hooks->decoder = decoder;
}

void TRShapeSetOfflineHook(TRShapeOfflineHook hook) {
  if (IconHooks* hooks = Hooks()) hooks->offline = hook;
}

void TRShapeSetProjectLink(TRShapeProjectLink* link) {
  if (IconHooks* hooks = Hooks()) hooks->project = link;
}

namespace {

KwString FieldText(VltDb& db, int32_t field, int32_t row) {
  KwString text;
  db.GetValueText(field, row, text, 256, true);
  return text;
}

}  // namespace

int32_t FindUserIcon(const KwString& url) {
  TRShapeProjectLink* project = Project();
  VltDb* list = project ? project->SystemTable(u"アイコン一覧") : nullptr;
  if (!list) return 0;
  VltDb* user = project->SystemTable(u"ユーザーアイコン");
  // One pass: the first record, from the last to the first, whose field matches; a match
  // in the icon list is its record number, in the user icons its field 3.
  auto pass = [&](VltDb* db, int32_t field, bool contained, bool isList) -> int32_t {
    if (!db) return 0;
    for (int32_t row = db->GetRecordCount(); row >= 1; --row) {
      const KwString text = FieldText(*db, field, row);
      const bool hit = contained ? !text.empty() && url.find(text) != KwString::npos : KwAsciiEqualNoCase(text, url);
      if (hit) return isList ? row : KwLeadingInt(FieldText(*db, 3, row));
    }
    return 0;
  };
  struct Step {
    bool list;
    int32_t field;
    bool contained;
  };
  const Step steps[] = {{true, 0, false}, {false, 1, false}, {false, 0, false}, {true, 2, false},
                        {false, 2, false}, {true, 0, true},   {false, 0, true}};
  for (const Step& step : steps)
    if (const int32_t code = pass(step.list ? list : user, step.field, step.contained, step.list)) return code;
  return 0;
}

PackedDib LoadIconDib(const KwString& path) {
  if (path.empty()) return {};
  IconHooks* hooks = Hooks();
  if (HasScheme(path, u"http:") && hooks && hooks->offline && hooks->offline()) return {};
  const uint64_t cap = KwGetSizeLimit(kTRShapeIconLimitKey, kTRShapeIconLimitDefault);
  std::unique_ptr<CFile> file;
  if (IsUrl(path)) {
    // The address comes from a drawing file: only the user lets it be reached.
    KwString server, where;
    SplitUrl(path, server, where);
    TRShapeProjectLink* project = Project();
    if (!project || !project->AskNetConsent(server, where)) return {};
    file = KwOpenFile(path, kKwOpenAllowUrl);
  } else {
    // Only a regular file within the cap is read (a FIFO or device would never end).
    struct stat st {};
    const std::string native = KwToNativePath(path);
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > cap)
      return {};
    file = KwOpenFile(path, 0);
  }
  if (!file) return {};
  try {
    const uint64_t length = file->GetLength();
    if (length < 2 || length > cap) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    file->SeekToBegin();
    if (file->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) return {};
    // A BMP file: the packed DIB follows its 14-byte file header.
    if (bytes[0] == 'B' && bytes[1] == 'M' && bytes.size() > 14) {
      CMemFile body(bytes.data() + 14, bytes.size() - 14, 0);
      PackedDib dib = DibRead(body);
      if (!dib.empty()) return dib;
    }
    if (hooks && hooks->decoder) return hooks->decoder(bytes);
  } catch (const CFileException&) {
  }
  return {};
}

namespace {

// The pattern whose caption is the URL's last seven or eight characters after a slash.
const PntPat* NamedPattern(RenderParams& source, const KwString& url) {
  if (url.size() <= 8) return nullptr;
  KwString name;
  if (url[url.size() - 9] == u'/')
    name = url.substr(url.size() - 8);
  else if (url[url.size() - 8] == u'/')
    name = url.substr(url.size() - 7);
  if (name.empty()) return nullptr;
  for (int i = source.GetPntPatCount() - 1; i >= 0; --i) {
    const PntPat* pat = source.GetPntPat(i, 0, nullptr);
    if (pat && pat->CaptionText() == name) return pat;
  }
  return nullptr;
}

// The pattern of a URL that is a pattern code in digits.
const PntPat* CodedPattern(RenderParams& source, const KwString& url) {
  int64_t code = 0;
  for (char16_t c : url) {
    if (c < u'0' || c > u'9') return nullptr;
    code = std::min<int64_t>(code * 10 + (c - u'0'), INT32_MAX);
  }
  return url.empty() ? nullptr : source.GetPntPat(int32_t(code), 1, nullptr);
}

}  // namespace

const PackedDib* TRShape::GetIconDib(TRShape& set, const KwString& url, COLORREF* color) {
  auto found = set.m_icons.find(url);
  if (found == set.m_icons.end()) {
    IconEntry entry;
    entry.transparent = color ? *color : 0x00FFFFFF;
    RenderParams* source = SymbolSource(set);
    if (source) {
      if (const int32_t code = FindUserIcon(url))
        TakePattern(source->GetPntPat(code, 1, nullptr), entry.dib, entry.transparent, entry.tpMode);
      if (entry.dib.empty()) TakePattern(NamedPattern(*source, url), entry.dib, entry.transparent, entry.tpMode);
    }
    if (entry.dib.empty()) entry.dib = LoadIconDib(url);
    if (entry.dib.empty() && source)
      TakePattern(CodedPattern(*source, url), entry.dib, entry.transparent, entry.tpMode);
    found = set.m_icons.emplace(url, std::move(entry)).first;
  }
  if (color && found->second.tpMode == 1) *color = found->second.transparent;
  return found->second.dib.empty() ? nullptr : &found->second.dib;
}

const PntPat* TRShape::GetIconVectorPattern(TRShape& set, const KwString& url) {
  RenderParams* source = SymbolSource(set);
  if (!source || url.empty()) return nullptr;
  auto vector = [](const PntPat* pat) {
    return pat && pat->Image && (PntPat::GetImageKind(pat) & 3) == kImageVSymbol ? pat : nullptr;
  };
  const PntPat* pat = nullptr;
  if (const int32_t code = FindUserIcon(url)) pat = vector(source->GetPntPat(code, 1, nullptr));
  if (!pat) pat = vector(NamedPattern(*source, url));
  if (!pat) pat = vector(CodedPattern(*source, url));
  return pat;
}
