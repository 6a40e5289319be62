// Packing files into a blob, listing them and writing them out again, and writing a
// blob's sound or camera image to a file.
#include "model/db/VltBlob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/KwCompress.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwPath.h"
#include "foundation/KwTempFile.h"
#include "model/base/VltSection.h"
#include "model/db/VltCellText.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"

namespace {

uint32_t U32(const uint8_t* p, size_t at) { return VltCellU32(p, uint32_t(at)); }

// The last part of a stored path (either separator), or empty when that part cannot be a
// file name of its own here: "." and "..", a colon (drive or stream), a control
// character, or a device name of the platform the blob may come from.
KwString SafeFileName(const KwString& stored) {
  const size_t cut = stored.find_last_of(u"/\\");
  KwString name = cut == KwString::npos ? stored : stored.substr(cut + 1);
  if (name.empty() || name == u"." || name == u"..") return {};
  for (char16_t c : name)
    if (c < 0x20 || c == u':' || c == 0x7F) return {};
  KwString stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && (stem.back() == u' ')) stem.pop_back();
  stem = KwAsciiUpper(stem);
  static const char16_t* const kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (const char16_t* d : kDevices)
    if (stem == d) return {};
  if (stem.size() == 4 && (stem.starts_with(u"COM") || stem.starts_with(u"LPT")) && stem[3] >= u'0' && stem[3] <= u'9')
    return {};
  return name;
}

// A name in `folder` (the temporary folder when empty) that no file has yet: the name
// itself, else "<base>-<n><ext>" for n up to 1000. Empty when none is free.
KwString FreeTarget(const KwString& folder, const KwString& fileName) {
  KwString dir = folder.empty() ? KwGetTempFolder() : folder;
  if (dir.empty()) return {};
  KwAddBackslash(dir);
  const size_t dot = fileName.rfind(u'.');
  const KwString base = dot == KwString::npos || dot == 0 ? fileName : fileName.substr(0, dot);
  const KwString ext = dot == KwString::npos || dot == 0 ? KwString() : fileName.substr(dot);
  KwString target = dir + fileName;
  for (int n = 1; KwFileExists(target); ++n) {
    if (n > 1000) return {};
    target = KwFormat(u"%s%s-%d%s", dir, base, n, ext);
  }
  return target;
}

struct BlobSource {
  const uint8_t* data;
  uint64_t size;
};

uint32_t ReadFromMemory(uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  if (c.cancelled || c.taken >= c.sourceSize) return 0;
  const uint64_t n = std::min<uint64_t>(count, c.sourceSize - c.taken);
  std::memcpy(buffer, c.sourceMemory + c.taken, size_t(n));
  c.taken += n;
  return uint32_t(n);
}

// Writes to the target file up to the capacity; past it the stream is stopped.
void WriteBounded(const uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  const uint64_t room = c.capacity > c.produced ? c.capacity - c.produced : 0;
  const uint32_t n = uint32_t(std::min<uint64_t>(count, room));
  if (n) c.targetFile->Write(buffer, n);
  c.produced += count;
  if (c.produced > c.capacity) c.cancelled = true;
}

}  // namespace

VltBlob::~VltBlob() {
  if (m_owning) std::free(m_block);
}

bool VltBlob::IsValid() const {
  if (!m_block || m_available < kHeadSize || U32(m_block, 0) != kMagic) return false;
  return uint64_t(U32(m_block, 8)) + kHeadSize <= m_available;
}

uint32_t VltBlob::GetType() const { return IsValid() ? U32(m_block, 4) : 0; }

uint32_t VltBlob::GetSize() const {
  if (!IsValid()) return 0;
  const uint64_t size = uint64_t(U32(m_block, 8)) + kHeadSize;
  return size > 0xFFFFFFFFu ? 0 : uint32_t(size);
}

const uint8_t* VltBlob::GetPayload(uint32_t* size) const {
  if (size) *size = 0;
  if (!IsValid() || GetSize() == 0) return nullptr;
  if (size) *size = U32(m_block, 8);
  return m_block + kHeadSize;
}

// ---- packing ----

std::unique_ptr<VltBlob> VltBlob::PackFiles(const std::vector<KwString>& paths) {
  if (paths.empty() || paths.size() > 0x3FFFFFF) return nullptr;
  const uint32_t n = uint32_t(paths.size());
  KwMemFile memory;
  try {
    std::vector<uint8_t> head(kLongHeadSize + size_t(n) * 32, 0);
    VltPutU32(head.data(), 0, kMagic);
    VltPutU32(head.data(), 4, kTypeFiles);
    VltPutU32(head.data(), 12, n);
    memory.Write(head.data(), uint32_t(head.size()));
    for (uint32_t i = 0; i < n; ++i) {
      _FILEPTR_S nameEntry;
      WriteSectionStringV6(memory, nameEntry, paths[i], 0, 0);
      uint8_t* e = head.data() + kLongHeadSize + size_t(i) * 32;
      VltPutI32(e, 0, nameEntry.size);
      VltPutI32(e, 4, nameEntry.count);
      VltPutU32(e, 8, uint32_t(uint64_t(nameEntry.offset)));
      VltPutU32(e, 12, uint32_t(uint64_t(nameEntry.offset) >> 32));
      std::unique_ptr<KwFile> source = KwOpenFileEx(paths[i], KwFile::kBuffered);
      if (!source) continue;
      const uint64_t offset = memory.GetPosition();
      const uint64_t length = source->GetLength();
      int error = 0;
      KwDeflateFile(&memory, source.get(), nullptr, &error);
      const uint64_t deflated = memory.GetPosition() - offset;
      if (error != 0 || length > 0x7FFFFFFF || deflated > 0x7FFFFFFF) {
        // A file that could not be packed whole is recorded as not packed.
        memory.Seek(int64_t(offset), CFile::begin);
        memory.SetLength(offset);
        continue;
      }
      VltPutI32(e, 16, int32_t(deflated));
      VltPutI32(e, 20, int32_t(length));
      VltPutU32(e, 24, uint32_t(offset));
      VltPutU32(e, 28, uint32_t(offset >> 32));
    }
    const uint64_t total = memory.GetLength();
    if (total + kHeadSize > 0xFFFFFFFFu) {
      KwSetLastError(kKwErrTooLarge, u"packed files larger than 4 GiB");
      return nullptr;
    }
    VltPutU32(head.data(), 8, uint32_t(total));
    memory.Seek(0, CFile::begin);
    memory.Write(head.data(), uint32_t(head.size()));
    memory.Seek(0, CFile::end);
    const uint8_t zeros[kHeadSize] = {};
    memory.Write(zeros, kHeadSize);
  } catch (const CFileException&) {
    return nullptr;
  }
  const size_t size = size_t(memory.GetLength());
  uint8_t* block = memory.Detach();
  if (!block) return nullptr;
  auto blob = std::make_unique<VltBlob>(block, true);
  blob->m_available = size;
  return blob;
}

std::unique_ptr<VltBlob> VltBlob::FromDroppedFiles(const KwString& path) {
  if (path.empty()) return nullptr;
  return PackFiles({path});
}

// ---- listing ----

bool VltBlob::ReadEntry(size_t at, VltBlobEntry& out) const {
  const size_t stored = Stored();
  if (at + 16 > stored) return false;
  out.Deflated = VltCellI32(m_block, uint32_t(at));
  out.Length = VltCellI32(m_block, uint32_t(at + 4));
  out.Offset = int64_t(uint64_t(U32(m_block, at + 8)) | uint64_t(U32(m_block, at + 12)) << 32);
  // Content that does not lie wholly inside the blob counts as not packed.
  if (out.Deflated < 0 || out.Offset < 0 || uint64_t(out.Offset) > stored ||
      uint64_t(out.Deflated) > stored - uint64_t(out.Offset))
    out.Length = 0;
  return true;
}

bool VltBlob::ReadName(size_t entryAt, KwString& out) const {
  out.clear();
  const size_t stored = Stored();
  if (entryAt + 16 > stored) return false;
  const uint64_t offset = uint64_t(U32(m_block, entryAt + 8)) | uint64_t(U32(m_block, entryAt + 12)) << 32;
  if (offset > stored || stored - offset < 4) return false;
  const int32_t units = VltCellI32(m_block, uint32_t(offset));
  if (units <= 0 || uint64_t(units) * 2 > stored - offset - 4) return false;
  out.resize(size_t(units));
  std::memcpy(out.data(), m_block + offset + 4, size_t(units) * 2);
  return true;
}

int32_t VltBlob::ListFiles(std::vector<KwString>& names, std::vector<VltBlobEntry>& entries) const {
  names.clear();
  entries.clear();
  const size_t stored = Stored();
  if (stored < kLongHeadSize) return 0;
  const uint32_t n = U32(m_block, 12);
  if (n == 0 || uint64_t(n) * 32 > stored - kLongHeadSize) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t at = kLongHeadSize + size_t(i) * 32;
    VltBlobEntry entry;
    KwString name;
    if (!ReadEntry(at + 16, entry) || entry.Length <= 0) continue;
    ReadName(at, name);
    names.push_back(std::move(name));
    entries.push_back(entry);
  }
  return int32_t(names.size());
}

int32_t VltBlob::ListFilesIfPacked(const VltBlob& blob, std::vector<KwString>& names,
                                   std::vector<VltBlobEntry>& entries) {
  if (blob.GetType() != kTypeFiles) return 0;
  return blob.ListFiles(names, entries);
}

// ---- extracting ----

int64_t VltBlob::InflateTo(const KwString& path, const VltBlobEntry& entry, uint64_t limit) const {
  std::unique_ptr<KwFile> target = KwCreateFile(path);
  if (!target) return -1;
  KwZStreamContext context;
  context.sourceMemory = m_block + entry.Offset;
  context.sourceSize = uint64_t(entry.Deflated);
  context.targetFile = target.get();
  context.capacity = limit;
  try {
    KwInflateStream(ReadFromMemory, WriteBounded, context);
    target->Close();
  } catch (const CFileException&) {
    target.reset();
    KwDeleteFile(path, kKwDeleteOutright);
    return -1;
  }
  return int64_t(context.produced);
}

int32_t VltBlob::ExtractFiles(const KwString& folder, std::vector<KwString>& names, int32_t flags,
                              const std::vector<int32_t>* numbers) const {
  const size_t stored = Stored();
  if (stored < kLongHeadSize || U32(m_block, 12) == 0) return 0;
  const uint32_t type = GetType();
  if (type == kTypeSound || type == kTypeCamera) {
    KwString name;
    SYSTEMTIME time;
    int32_t word = 0;
    std::vector<uint8_t> info;
    const int done = MediaToFile(type, name, time, word, &info, flags, folder);
    if (!name.empty()) {
      names.push_back(name);
      return 1;
    }
    if (flags != 1 || !done) return 0;
    return type == kTypeSound ? (word != 0 ? 1 : 0) : (info.size() >= 4 && U32(info.data(), 0) == 40 ? 1 : 0);
  }
  if (type != kTypeFiles) return 0;
  const uint32_t n = U32(m_block, 12);
  if (uint64_t(n) * 32 > stored - kLongHeadSize) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (numbers && std::find(numbers->begin(), numbers->end(), int32_t(i)) == numbers->end()) continue;
    const size_t at = kLongHeadSize + size_t(i) * 32;
    VltBlobEntry entry;
    KwString storedName;
    if (!ReadEntry(at + 16, entry) || entry.Length <= 0 || !ReadName(at, storedName)) continue;
    const KwString fileName = SafeFileName(storedName);
    if (fileName.empty()) {
      KwSetLastError(kKwErrBadFormat, u"a packed file name is not a plain file name: " + storedName);
      continue;
    }
    const KwString target = FreeTarget(folder, fileName);
    if (target.empty()) continue;
    if (flags & 1) {
      names.push_back(target);
      continue;
    }
    const int64_t written = InflateTo(target, entry, uint64_t(entry.Length));
    if (written < 0) continue;
    if (written != int64_t(entry.Length)) {
      // A partial or overlong file is not the packed file: it does not stay behind.
      KwDeleteFile(target, kKwDeleteOutright);
      KwSetLastError(kKwErrBadFormat, u"a packed file does not have its recorded length: " + target);
      continue;
    }
    names.push_back(target);
  }
  return int32_t(names.size());
}

int32_t VltBlob::ExtractFilesOf(const VltBlob* blob, const KwString& folder, std::vector<KwString>& names,
                                int32_t flags, const std::vector<int32_t>* numbers) {
  return blob ? blob->ExtractFiles(folder, names, flags, numbers) : 0;
}

// ---- sounds and camera images ----

int VltBlob::MediaToFile(uint32_t type, KwString& name, SYSTEMTIME& time, int32_t& word, std::vector<uint8_t>* info,
                         int32_t flags, const KwString& folder) const {
  name.clear();
  const size_t stored = Stored();
  const uint32_t headerSize = type == kTypeSound ? kSoundHeaderSize : kImageHeaderSize;
  if (stored < kLongHeadSize || U32(m_block, 12) == 0 || GetType() != type) return 0;
  if (stored - kLongHeadSize < headerSize + 16 || U32(m_block, kLongHeadSize) != headerSize) return 0;
  const uint8_t* t = m_block + 40;
  time.wYear = uint16_t(t[0] | t[1] << 8);
  time.wMonth = uint16_t(t[2] | t[3] << 8);
  time.wDayOfWeek = uint16_t(t[4] | t[5] << 8);
  time.wDay = uint16_t(t[6] | t[7] << 8);
  time.wHour = uint16_t(t[8] | t[9] << 8);
  time.wMinute = uint16_t(t[10] | t[11] << 8);
  time.wSecond = uint16_t(t[12] | t[13] << 8);
  time.wMilliseconds = uint16_t(t[14] | t[15] << 8);
  if (type == kTypeSound) {
    word = VltCellI32(m_block, 36);
  } else if (info) {
    info->assign(m_block + 56, m_block + 96);
  }
  if (flags & 1) return 1;
  VltBlobEntry entry;
  if (!ReadEntry(kLongHeadSize + headerSize, entry)) return 0;
  if (entry.Deflated < 0 || entry.Offset < 0 || uint64_t(entry.Offset) > stored ||
      uint64_t(entry.Deflated) > stored - uint64_t(entry.Offset))
    return 0;
  KwString target;
  if (type == kTypeSound) {
    const KwString ext = VltCellI32(m_block, 56) == 1 ? u".wav" : u".wma";
    if (!folder.empty()) {
      const KwString file = KwFormat(u"vlt%04d%02d%02d-%02d%02d%02d-%03d", int(time.wYear), int(time.wMonth),
                                     int(time.wDay), int(time.wHour), int(time.wMinute), int(time.wSecond), word);
      target = FreeTarget(folder, file + ext);
    } else {
      KwMakeTempName(target, nullptr, u"vlt_snd", ext.c_str());
    }
  } else if (!folder.empty()) {
    const KwString file = KwFormat(u"vlt%04d%02d%02d-%02d%02d%02d.jpg", int(time.wYear), int(time.wMonth),
                                   int(time.wDay), int(time.wHour), int(time.wMinute), int(time.wSecond));
    target = FreeTarget(folder, file);
  } else {
    KwMakeTempName(target, nullptr, u"vlt_vcap", u".jpg");
  }
  if (target.empty()) return 0;
  // No plain length is recorded for media: deflate's own ratio bounds what may come out.
  const uint64_t limit = uint64_t(entry.Deflated) * kKwDeflateMaxRatio + 64;
  const int64_t written = InflateTo(target, entry, limit);
  if (written < 0) return 0;
  if (uint64_t(written) > limit) {
    KwDeleteFile(target, kKwDeleteOutright);
    return 0;
  }
  name = target;
  return 1;
}

int VltBlob::SoundToFile(KwString& name, SYSTEMTIME& time, int32_t& number, int32_t flags,
                         const KwString& folder) const {
  return MediaToFile(kTypeSound, name, time, number, nullptr, flags, folder);
}

int VltBlob::SoundToFileIf(const VltBlob& blob, KwString& name, SYSTEMTIME& time, int32_t& number, int32_t flags,
                           const KwString& folder) {
  return blob.GetType() == kTypeSound ? blob.SoundToFile(name, time, number, flags, folder) : 0;
}

int VltBlob::CameraJpegToFile(KwString& name, SYSTEMTIME& time, std::vector<uint8_t>* bitmapInfo, int32_t flags,
                              const KwString& folder) const {
  int32_t unused = 0;
  return MediaToFile(kTypeCamera, name, time, unused, bitmapInfo, flags, folder);
}

int VltBlob::CameraJpegToFileIf(const VltBlob& blob, KwString& name, SYSTEMTIME& time, std::vector<uint8_t>* bitmapInfo,
                                int32_t flags, const KwString& folder) {
  return blob.GetType() == kTypeCamera ? blob.CameraJpegToFile(name, time, bitmapInfo, flags, folder) : 0;
}
