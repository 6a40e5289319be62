#include "render/layout/PrintFrameEx.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "model/base/LayerDisp.h"
#include "model/base/VltBlockHead.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "raster/image/VltImage.h"

namespace {

constexpr int32_t kPictureSize = 120;
constexpr int32_t kTextSize = 240;

void PutRect(VltBlockHead& h, size_t at, const _FRECT& r) {
  h.PutF64(at, r.minx), h.PutF64(at + 8, r.miny), h.PutF64(at + 16, r.maxx), h.PutF64(at + 24, r.maxy);
}
_FRECT GetRect(const VltBlockHead& h, size_t at) { return _FRECT{h.F64(at), h.F64(at + 8), h.F64(at + 16), h.F64(at + 24)}; }

void WriteUtf16(CFile& file, const KwString& text) {
  std::vector<uint8_t> bytes(2 * text.size() + 2, 0);
  for (size_t i = 0; i < text.size(); ++i) bytes[2 * i] = uint8_t(text[i]), bytes[2 * i + 1] = uint8_t(text[i] >> 8);
  file.Write(bytes.data(), uint32_t(bytes.size()));
}

// `length` characters (the terminator after them is not needed); empty when they do not come.
KwString ReadUtf16(CFile& file, int32_t length) {
  if (length <= 0 || uint64_t(length) * 2 > VltBytesLeft(file)) return KwString();
  std::vector<uint8_t> bytes(size_t(length) * 2);
  if (!VltReadExact(file, bytes.data(), bytes.size())) return KwString();
  KwString out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (!c) break;
    out.push_back(c);
  }
  return out;
}

// A list section: an offset table of `count` int64 values, then the items, each written by
// `item`; returns the entry.
template <class Item, class Write>
_FILEPTR_S WriteList(CFile& file, int64_t start, const std::vector<Item>& items, Write write) {
  _FILEPTR_S entry;
  if (items.empty()) return entry;
  entry.offset = int64_t(file.GetPosition()) - start;
  entry.count = int32_t(items.size());
  std::vector<int64_t> offsets(items.size(), 0);
  std::vector<uint8_t> zeros(items.size() * 8, 0);
  file.Write(zeros.data(), uint32_t(zeros.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    offsets[i] = int64_t(file.GetPosition()) - start;
    write(items[i]);
  }
  const int64_t end = int64_t(file.GetPosition());
  KwBinaryWriter w;
  for (int64_t o : offsets) w.WriteI64(o);
  file.Seek(start + entry.offset, CFile::begin);
  file.Write(w.Buffer().data(), uint32_t(w.Buffer().size()));
  file.Seek(end, CFile::begin);
  entry.size = int32_t(end - start - entry.offset);
  return entry;
}

// The offsets of a list; empty when the table does not lie in the file. Counts come from the
// file, so they are capped by what the rest of the file could hold.
std::vector<int64_t> ReadOffsets(CFile& file, int64_t start, const _FILEPTR_S& entry) {
  if (entry.count <= 0 || entry.offset <= 0) return {};
  const int64_t at = start + entry.offset;
  if (at < 0 || uint64_t(at) > file.GetLength()) return {};
  file.Seek(at, CFile::begin);
  const uint64_t most = VltBytesLeft(file) / 8;
  const size_t count = size_t(std::min<uint64_t>(uint64_t(entry.count), most));
  std::vector<uint8_t> bytes(count * 8);
  if (!VltReadExact(file, bytes.data(), bytes.size())) return {};
  KwBinaryReader r{std::span<const uint8_t>(bytes)};
  std::vector<int64_t> out(count);
  for (int64_t& o : out) o = r.I64();
  return out;
}

bool SeekInFile(CFile& file, int64_t at) {
  if (at < 0 || uint64_t(at) > file.GetLength()) return false;
  file.Seek(at, CFile::begin);
  return true;
}

}  // namespace

FrameExPicture::FrameExPicture() = default;
FrameExPicture::~FrameExPicture() = default;
FrameExPicture::FrameExPicture(FrameExPicture&&) noexcept = default;
FrameExPicture& FrameExPicture::operator=(FrameExPicture&&) noexcept = default;
FrameExPicture::FrameExPicture(const FrameExPicture& o) { *this = o; }
FrameExPicture& FrameExPicture::operator=(const FrameExPicture& o) {
  if (this == &o) return *this;
  Kind = o.Kind, Value = o.Value, Name = o.Name, Rect = o.Rect;
  Image = o.Image ? o.Image->Dup(1) : nullptr;
  return *this;
}

FrameExText::FrameExText() : Font(VltStockGuiLogFont()) {
  // A placed text starts at twice the interface font's height.
  Font.lfHeight *= 2;
  Font.lfWidth = 0;
}

void PrintFrameEx::Clear() {
  Pictures.clear();
  Texts.clear();
  FirstSwitch = SecondSwitch = ThirdSwitch = 0;
}

void PrintFrameEx::Copy(const PrintFrameEx& o) {
  if (this == &o) return;
  Clear();
  Pictures = o.Pictures;
  Texts = o.Texts;
  FirstSwitch = o.FirstSwitch, FirstValues = o.FirstValues, FirstRect = o.FirstRect;
  SecondSwitch = o.SecondSwitch, SecondValues = o.SecondValues, SecondReal = o.SecondReal;
  ThirdSwitch = o.ThirdSwitch, ThirdValue = o.ThirdValue, ThirdRect = o.ThirdRect;
  Margins = o.Margins;
}

int PrintFrameEx::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    head.PutEntry(16, WriteList(file, start, Pictures, [&](const FrameExPicture& p) {
      std::vector<uint8_t> body;
      if (p.Image) {
        CMemFile memory;
        int32_t error = 0;
        if (p.Image->WriteBody(memory, &error, nullptr)) {
          body.resize(size_t(memory.GetLength()));
          memory.Seek(0, CFile::begin);
          memory.Read(body.data(), uint32_t(body.size()));
        }
      }
      VltBlockHead r(kPictureSize);
      r.PutI32(8, p.Kind);
      r.PutI32(12, p.Value);
      r.PutI32(16, int32_t(body.size()));
      r.PutI32(20, int32_t(p.Name.size()));
      PutRect(r, 24, p.Rect);
      r.Write(file);
      if (!body.empty()) file.Write(body.data(), uint32_t(body.size()));
      if (!p.Name.empty()) WriteUtf16(file, p.Name);
    }));
    head.PutEntry(32, WriteList(file, start, Texts, [&](const FrameExText& t) {
      VltBlockHead r(kTextSize);
      r.PutI32(8, int32_t(t.Text.size()));
      KwBinaryWriter w;
      t.Font.Write(w);
      std::memcpy(r.Data() + 16, w.Buffer().data(), std::min<size_t>(92, w.Buffer().size()));
      r.PutI32(108, t.Values[0]), r.PutI32(112, t.Values[1]), r.PutI32(116, t.Values[2]);
      r.PutI32(124, t.Values[3]), r.PutI32(128, t.Values[4]);
      PutRect(r, 144, t.Rect);
      r.Write(file);
      WriteUtf16(file, t.Text);
    }));
    auto fixed = [&](size_t entryAt, VltBlockHead& record) {
      _FILEPTR_S entry;
      entry.offset = int64_t(file.GetPosition()) - start;
      entry.count = 1;
      entry.size = int32_t(record.Size());
      record.Write(file);
      head.PutEntry(entryAt, entry);
    };
    VltBlockHead first(128), second(120), third(112), margins(104);
    first.PutI32(8, FirstValues[0]), first.PutI32(12, FirstSwitch), first.PutI32(16, FirstValues[2]);
    first.PutI32(20, FirstValues[3]), first.PutI32(24, FirstValues[4]), first.PutI32(28, FirstValues[1]);
    PutRect(first, 32, FirstRect);
    second.PutI32(8, SecondSwitch), second.PutI32(12, SecondValues[1]), second.PutI32(16, SecondValues[0]);
    second.PutF32(20, SecondReal);
    third.PutI32(8, ThirdValue), third.PutI32(12, ThirdSwitch);
    PutRect(third, 16, ThirdRect);
    PutRect(margins, 8, Margins);
    fixed(48, first);
    fixed(64, second);
    fixed(80, third);
    fixed(96, margins);
  });
  return 1;
}

int PrintFrameEx::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, std::max<int64_t>(length, kHeadSize))) return 0;
  Clear();
  for (int64_t offset : ReadOffsets(file, start, head.Entry(16))) {
    VltBlockHead r(kPictureSize);
    if (!SeekInFile(file, start + offset) || !VltReadExact(file, r.Data(), kPictureSize)) return 0;
    if (r.I32(0) != kPictureSize) continue;
    FrameExPicture p;
    p.Kind = r.I32(8);
    p.Rect = GetRect(r, 24);
    const int32_t bodySize = r.I32(16);
    if (p.Kind == 0 && bodySize > 0 && uint64_t(bodySize) <= VltBytesLeft(file)) {
      auto image = std::make_unique<VltImage>();
      int32_t error = 0;
      if (!image->ReadBody(file, &error, nullptr)) continue;
      p.Image = std::move(image);
      Pictures.push_back(std::move(p));
    } else if (p.Kind == 1) {
      p.Value = r.I32(12);
      p.Name = ReadUtf16(file, r.I32(20));
      Pictures.push_back(std::move(p));
    }
  }
  for (int64_t offset : ReadOffsets(file, start, head.Entry(32))) {
    VltBlockHead r(kTextSize);
    if (!SeekInFile(file, start + offset) || !VltReadExact(file, r.Data(), kTextSize)) break;
    if (r.I32(0) != kTextSize) continue;
    FrameExText t;
    KwBinaryReader fr{std::span<const uint8_t>(r.Data() + 16, 92)};
    t.Font.Read(fr);
    t.Values = {r.I32(108), r.I32(112), r.I32(116), r.I32(124), r.I32(128)};
    t.Rect = GetRect(r, 144);
    t.Text = ReadUtf16(file, r.I32(8));
    Texts.push_back(std::move(t));
  }
  auto fixed = [&](size_t entryAt, VltBlockHead& record) {
    const _FILEPTR_S entry = head.Entry(entryAt);
    if (entry.count <= 0) return 1;
    if (!SeekInFile(file, start + entry.offset) || !VltReadExact(file, record.Data(), record.Size())) return 0;
    return 2;
  };
  VltBlockHead first(128), second(120), third(112), margins(104);
  int got = fixed(48, first);
  if (!got) return 0;
  if (got == 2) {
    FirstValues = {first.I32(8), first.I32(28), first.I32(16), first.I32(20), first.I32(24)};
    FirstSwitch = first.I32(12);
    FirstRect = GetRect(first, 32);
  }
  if (!(got = fixed(64, second))) return 0;
  if (got == 2) {
    SecondSwitch = second.I32(8);
    SecondValues = {second.I32(16), second.I32(12)};
    SecondReal = second.F32(20);
  }
  if (!(got = fixed(80, third))) return 0;
  if (got == 2) {
    ThirdValue = third.I32(8);
    ThirdSwitch = third.I32(12);
    ThirdRect = GetRect(third, 16);
  }
  if (!(got = fixed(96, margins))) return 0;
  if (got == 2) Margins = GetRect(margins, 8);
  return 1;
}
