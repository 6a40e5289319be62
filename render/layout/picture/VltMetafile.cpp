#include "render/layout/picture/VltMetafile.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwPath.h"
#include "foundation/KwSystemInfo.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltBlockHead.h"
#include "platform/KwFormat.h"
#include "platform/KwReplaceFile.h"
#include "render/background/images/EmfPlayer.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr size_t kDirectoryEntries = 32;

bool IsWholeEmf(std::span<const uint8_t> bytes) { return EmfPicture::Parse(bytes).has_value(); }

// Characters a file name cannot hold become "_".
KwString SafeFileName(KwStringView name) {
  KwString out(name);
  for (char16_t& c : out)
    if (c < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      c = u'_';
  return out;
}

}  // namespace

VltMetafile::VltMetafile() {
  RegisterIn(KwIdFamily::VltMetafile);
  VltBase::SetName(KwFormat(u"%s-%d", KwIsJapanese() ? u"メタファイル" : u"MetaFile", int32_t(GetId())).c_str());
}

VltMetafile::~VltMetafile() { UnregisterFrom(KwIdFamily::VltMetafile); }

VltMetafile* VltMetafile::FromId(uint32_t id) {
  return dynamic_cast<VltMetafile*>(KwIdRegistryOf(KwIdFamily::VltMetafile).Find(id));
}

bool VltMetafile::SetEmf(std::vector<uint8_t> bytes) {
  if (!IsWholeEmf(bytes)) return false;
  m_emf = std::move(bytes);
  return true;
}

bool VltMetafile::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  try {
    VltBlockHead head{size_t(kHeaderSize)};
    const std::array<uint8_t, CoordInfoData::kSize> descriptor = Data().ToBytes();
    std::memcpy(head.Data() + 8, descriptor.data(), descriptor.size());
    head.PutI32(4, int32_t(m_emf.size()));
    VltWriteBlockWithParts(file, head, [&](int64_t start) {
      if (!m_emf.empty()) file.Write(m_emf.data(), uint32_t(m_emf.size()));
      const KwString name = GetName();
      KwBinaryWriter w;
      for (char16_t c : name) w.WriteU16(uint16_t(c));
      w.WriteU16(0);
      head.PutI32(700, int32_t(w.Buffer().size()));
      head.PutI32(704, int32_t(int64_t(file.GetPosition()) - start));
      VltWriteBuffer(file, w);
    });
  } catch (const CFileException&) {
    if (error) *error = 103;
    return false;
  }
  if (error) *error = 0;
  return true;
}

bool VltMetafile::ReadBodyForm(CFile& file, bool legacy) {
  const int64_t start = int64_t(file.GetPosition());
  const size_t headerSize = size_t(legacy ? kLegacyHeaderSize : kHeaderSize);
  VltBlockHead head(headerSize);
  if (!head.Read(file, int64_t(VltBytesLeft(file)))) return false;
  const uint32_t dataSize = uint32_t(head.I32(4));
  // The size is checked against what the file holds before anything is allocated.
  if (dataSize == 0 || dataSize > VltBytesLeft(file)) return false;
  std::vector<uint8_t> data(dataSize);
  if (!VltReadExact(file, data.data(), data.size())) return false;
  const bool made = IsWholeEmf(data);
  if (made) {
    m_emf = std::move(data);
    CoordInfoData descriptor = Data();
    if (legacy) {
      // No z values given: offset 0, factor 1.
      CoordInfoData::FromLegacy(descriptor,
                                std::span<const uint8_t, CoordInfoData::kLegacySize>(head.Data() + 8,
                                                                                     CoordInfoData::kLegacySize),
                                nullptr);
    } else {
      KwBinaryReader r(std::span<const uint8_t>(head.Data() + 8, CoordInfoData::kSize));
      descriptor.Read(r);
    }
    Data() = descriptor;
    Recalc();
  }
  const size_t directory = legacy ? 428 : 700;
  const uint32_t length = uint32_t(head.I32(directory));
  const uint32_t offset = uint32_t(head.I32(directory + 4));
  const uint64_t end = file.GetLength();
  if (length > 0 && uint64_t(start) + offset <= end && length <= end - (uint64_t(start) + offset)) {
    std::vector<uint8_t> buffer(std::max<size_t>(length, 256) + (legacy ? 4 : 256), 0);
    file.Seek(start + int64_t(offset), CFile::begin);
    if (VltReadExact(file, buffer.data(), length)) {
      KwString name;
      if (legacy) {
        KwMultiByteToString(name, reinterpret_cast<const char*>(buffer.data()));
      } else {
        for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
          const char16_t c = char16_t(buffer[i] | (buffer[i + 1] << 8));
          if (c == 0) break;
          name.push_back(c);
        }
      }
      VltBase::SetName(name.c_str());
    }
  }
  return made;
}

bool VltMetafile::ReadBody(CFile& file, int32_t*, KwProgress*) { return ReadBodyForm(file, false); }

bool VltMetafile::ReadLegacyBody(CFile& file) { return ReadBodyForm(file, true); }

bool VltMetafile::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  bool ok = VltBase::LoadFile(path, error, progress);
  if (!ok) ok = LoadMetafileFile(path);
  if (ok) {
    if (error) *error = 0;
    SetPathName(path);
  }
  return ok;
}

bool VltMetafile::LoadMetafileBytes(std::span<const uint8_t> bytes) {
  if (IsWholeEmf(bytes)) {
    m_emf.assign(bytes.begin(), bytes.end());
    return true;
  }
  std::span<const uint8_t> wmf = bytes;
  if (wmf.size() >= 4 && (uint32_t(wmf[0]) | uint32_t(wmf[1]) << 8 | uint32_t(wmf[2]) << 16 |
                          uint32_t(wmf[3]) << 24) == kPlaceableKey) {
    if (wmf.size() < kPlaceableHeaderSize) return false;
    wmf = wmf.subspan(kPlaceableHeaderSize);
  }
  std::vector<uint8_t> emf;
  if (!WmfToEmf(wmf, emf, nullptr) || !IsWholeEmf(emf)) return false;
  m_emf = std::move(emf);
  return true;
}

bool VltMetafile::LoadMetafileFile(const KwString& path) {
  std::unique_ptr<KwFile> file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return false;
  size_t size = 0;
  uint8_t* block = file->ReadAll(&size);
  if (!block) return false;
  std::vector<uint8_t> bytes(block, block + size);
  std::free(block);
  return LoadMetafileBytes(bytes);
}

bool VltMetafile::SaveEmf(const KwString& path) const {
  if (m_emf.empty() || path.empty()) return false;
  return KwReplaceFileContents(KwUtf16ToUtf8(path),
                               std::string_view(reinterpret_cast<const char*>(m_emf.data()), m_emf.size()));
}

bool VltMetafile::WriteXmlElement(KwXmlWrite& writer, int32_t d, KwProgress*) {
  writer.PrintLine(d, u"<VltMetafile>");
  writer.PrintLine(d + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  WriteXml(writer, d + 1);
  // The drawing goes into an ".emf" copy beside the XML file, named after the content's
  // file title (else its name), numbered when the name was used before in this file.
  const KwString xmlPath = writer.GetFilePath();
  if (!m_emf.empty() && !xmlPath.empty()) {
    KwString title;
    KwString source = GetPathName();
    if (source.empty()) source = GetRawPathName();
    if (!source.empty()) KwSplitPathW(source, nullptr, nullptr, &title, nullptr);
    if (title.empty()) title = GetName();
    if (title.size() > 260) title.resize(260);
    title = SafeFileName(title);
    const KwString key = u"@emf:" + title;
    const int32_t n = writer.GetOption(key) + 1;
    writer.SetOption(key, n);
    if (n > 1) title = KwFormat(u"%s-%d", title, n);
    KwString drive, folder;
    KwSplitPathW(xmlPath, &drive, &folder, nullptr, nullptr);
    const KwString copy = KwFormat(u"%s%s%s", drive + folder, title, KwString(u".emf"));
    if (SaveEmf(copy)) writer.PrintLine(d + 1, u"<MetafilePath>%s</MetafilePath>", XmlEscape(copy));
  }
  writer.PrintLine(d, u"</VltMetafile>");
  return true;
}

int32_t VltMetafile::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element || element->GetName() != u"VltMetafile") return 0;
  element->ForEachChildElement([&](const COXParserElement* child) {
    if (child->GetName() == u"Title") {
      VltBase::SetName(KwXmlGetText(child).c_str());
    } else if (child->GetName() == u"MetafilePath") {
      const KwString stored = KwXmlGetText(child);
      const KwString path = parser ? parser->ResolvePath(stored) : stored;
      LoadMetafileFile(path);
    }
  });
  VltBase::SetModified(0);
  return 1;
}
