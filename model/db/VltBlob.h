#pragma once
// The self-describing byte block of a BLOB or embedded-table cell: files packed into the
// cell, a recorded sound, a camera capture or a whole attribute table. The layout is a
// stored format (little-endian): a 12-byte head (magic 0x017E2FA7, type, size word), then
// the type's own body. Every reader stays inside the bytes the blob really has: an entry
// that points outside is ignored, inflation stops at the recorded length, and extraction
// writes only fresh files directly inside the folder it is given.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// The content entry of one packed file.
struct VltBlobEntry {
  int32_t Deflated = 0;  // byte count of the deflated content
  int32_t Length = 0;    // length of the source file (0: not packed)
  int64_t Offset = 0;    // from the start of the blob
};

class VltDb;

class VltBlob {
 public:
  static constexpr uint32_t kMagic = 0x017E2FA7;
  static constexpr uint32_t kHeadSize = 12;
  static constexpr uint32_t kLongHeadSize = 32;
  static constexpr uint32_t kTypeFiles = 1, kTypeSound = 6, kTypeCamera = 7;
  static constexpr uint32_t kSoundHeaderSize = 88, kImageHeaderSize = 128;

  // A handle over a block whose size the head gives (blocks this program made). An owning
  // handle frees the block (malloc'ed) when it goes.
  VltBlob(void* block, bool owning)
      : m_block(static_cast<uint8_t*>(block)), m_owning(owning), m_available(~size_t(0)) {}
  // A handle over `available` bytes from outside (a cell, a file): a head whose size word
  // claims more is not a valid blob.
  static VltBlob View(const void* block, size_t available) { return VltBlob(block, available, 0); }
  ~VltBlob();
  VltBlob(const VltBlob&) = delete;
  VltBlob& operator=(const VltBlob&) = delete;

  bool IsValid() const;
  uint32_t GetType() const;
  uint32_t GetSize() const;  // size word + 12
  const uint8_t* GetData() const { return IsValid() ? m_block : nullptr; }
  const uint8_t* GetPayload(uint32_t* size = nullptr) const;
  const uint8_t* GetPayloadPtr(uint32_t* size = nullptr) const { return GetPayload(size); }

  // The attribute table an embedded-table blob carries: its fields and header are read,
  // its records are not (GetCount(4) answers the stored record count). None for an empty
  // or unreadable payload.
  static std::unique_ptr<VltDb> ToDb(const VltBlob& blob);

  // A new owning blob of packed files (type 1), or none for an empty list.
  static std::unique_ptr<VltBlob> PackFiles(const std::vector<KwString>& paths);
  static std::unique_ptr<VltBlob> FromDroppedFiles(const KwString& path);

  // The stored names and content entries of the packed files that have content.
  int32_t ListFiles(std::vector<KwString>& names, std::vector<VltBlobEntry>& entries) const;
  static int32_t ListFilesIfPacked(const VltBlob& blob, std::vector<KwString>& names,
                                   std::vector<VltBlobEntry>& entries);
  // Writes the packed files (or the sound or image) into `folder` (empty: the temporary
  // folder) and appends their names; flag bit 0 names the targets only. Names come from
  // the stored paths' last part; a part with a colon, a control character or a device
  // name is refused, and an existing file is never replaced (a "-%d" name is taken).
  int32_t ExtractFiles(const KwString& folder, std::vector<KwString>& names, int32_t flags,
                       const std::vector<int32_t>* numbers = nullptr) const;
  static int32_t ExtractFilesOf(const VltBlob* blob, const KwString& folder, std::vector<KwString>& names,
                                int32_t flags, const std::vector<int32_t>* numbers = nullptr);
  int SoundToFile(KwString& name, SYSTEMTIME& time, int32_t& number, int32_t flags, const KwString& folder) const;
  static int SoundToFileIf(const VltBlob& blob, KwString& name, SYSTEMTIME& time, int32_t& number, int32_t flags,
                           const KwString& folder);
  int CameraJpegToFile(KwString& name, SYSTEMTIME& time, std::vector<uint8_t>* bitmapInfo, int32_t flags,
                       const KwString& folder) const;
  static int CameraJpegToFileIf(const VltBlob& blob, KwString& name, SYSTEMTIME& time, std::vector<uint8_t>* bitmapInfo,
                                int32_t flags, const KwString& folder);

 private:
  VltBlob(const void* block, size_t available, int)
      : m_block(static_cast<uint8_t*>(const_cast<void*>(block))), m_owning(false), m_available(available) {}
  // The stored bytes (head included) and their count; 0 when invalid.
  size_t Stored() const { return IsValid() ? GetSize() : 0; }
  bool ReadEntry(size_t at, VltBlobEntry& out) const;
  bool ReadName(size_t entryAt, KwString& out) const;
  // Inflates an entry's bytes into a fresh file; the bytes written, or -1.
  int64_t InflateTo(const KwString& path, const VltBlobEntry& entry, uint64_t limit) const;
  int MediaToFile(uint32_t type, KwString& name, SYSTEMTIME& time, int32_t& word, std::vector<uint8_t>* info,
                  int32_t flags, const KwString& folder) const;

  uint8_t* m_block = nullptr;
  bool m_owning = false;
  size_t m_available = 0;
};
