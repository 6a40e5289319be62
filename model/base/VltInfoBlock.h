#pragma once
// The information block that opens every binary model file (and every model object written
// into a memory file): which kind of object follows, in which format generation, who wrote
// it, and the object's password, followed by an 8-byte checksum. The block is small and is
// always built in and parsed from memory, so its size and checksum come in one pass.
//
// Layout (all little-endian): a 96-byte head (head size 96, kind, format, 32 entries, total
// size of head + directory + sections, 76 zero bytes), a directory of 32 entries, then the
// block's sections in the order 0, 1, 10..17, 18, then the checksum: the sum over the block's
// bytes of (byte AND 0xE7) as an unsigned 64-bit number.
//
// Two forms share that head: the current form (format 1792, 24-byte `_FILEPTR` entries)
// and the older form (format 1538, 16-byte `_FILEPTR_S` entries, older section key), which
// VltInfoBlockV6 reads. Only the current form is written.
//
// Writing a whole object: note the base B, write the block, write the object's header with
// a zero directory, write the sections (base B), then rewrite the header. Reading goes the
// other way: VltReadInfoBlockAny tries the current form, then the older one; readers of the
// oldest objects then try the legacy header (VltFileHeader).
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/base/FileStamp.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class VltInfoBlock {
 public:
  static constexpr uint32_t kHeadSize = 96;
  static constexpr int32_t kEntryCount = 32;
  static constexpr size_t kChecksumSize = 8;
  static constexpr uint32_t kFormatCurrent = 1792;
  static constexpr uint32_t kFormatOlder = 1538;
  // Readers accept a block of their kind whose format is above these.
  static constexpr uint32_t kMinCurrentFormat = 1792;
  static constexpr uint32_t kMinOlderFormat = 1536;

  // Object kinds.
  enum Kind : uint32_t {
    kKindNone = 0,
    kKindProject = 1,        // VltMgr
    kKindLayer = 2,          // VltLayer
    kKindDatabase = 3,       // VltDb
    kKindImage = 4,          // VltImage
    kKindHMeshMgr = 5,       // VltHMeshMgr
    kKindTin = 8,            // VltTin
    kKindRenderParams = 10,  // RenderParams
    kKindDispMode = 13,      // VltDispMode
    kKindWClp = 22,          // VltWClp (read only)
    kKindWLayer = 101,       // VltWLayer (read only)
  };

  // Directory entries of the block's sections.
  static constexpr int kEntryValues = 0;      // sixteen int32 values
  static constexpr int kEntryStamp = 1;       // FileStamp
  static constexpr int kEntryFirstText = 10;  // texts 0..7 at entries 10..17
  static constexpr int kEntryReserved = 18;   // four 64-bit values (scrambled)
  static constexpr int kTextCount = 8;
  static constexpr int kTextAppId = 0;
  static constexpr int kTextPassword = 4;    // scrambled
  static constexpr int kTextScrambled2 = 7;  // scrambled

  explicit VltInfoBlock(uint32_t kind = kKindNone);
  virtual ~VltInfoBlock();
  VltInfoBlock(const VltInfoBlock&) = default;
  VltInfoBlock& operator=(const VltInfoBlock&) = default;

  // Restores the defaults of the form: kind 0, format, zero values, stamp and reserved
  // values, text 0 the process-wide application id, other texts empty, corrupt flag 0.
  virtual void Reset();

  uint32_t GetKind() const { return m_kind; }
  void SetKind(uint32_t kind) { m_kind = kind; }
  uint32_t GetFormat() const { return m_format; }
  void SetFormat(uint32_t format) { m_format = format; }
  const std::array<int32_t, 16>& GetValues() const { return m_values; }
  std::array<int32_t, 16>& Values() { return m_values; }
  const FileStamp& GetStamp() const { return m_stamp; }
  void SetStamp(const FileStamp& stamp) { m_stamp = stamp; }
  // Texts 0..7; an index outside gives an empty text and sets nothing.
  const KwString& GetText(int index) const;
  void SetText(int index, KwStringView text);
  const std::array<uint64_t, 4>& GetReserved() const { return m_reserved; }
  std::array<uint64_t, 4>& Reserved() { return m_reserved; }
  // Text 4; a null password empties it.
  void SetPassword(const char16_t* password);
  const KwString& GetPassword() const { return m_texts[kTextPassword]; }
  // 1 when the last read found a checksum mismatch.
  int32_t GetCorrupt() const { return m_corrupt; }

  // Writes the block and its checksum at the file's position; 1 on success, 0 when the
  // file is null or a write failed (the position then is undefined).
  int Write(CFile* file) const;
  // Reads a block of this form and its checksum; 1 on success with the position behind the
  // checksum, else 0 with an error code (102 short, 1003 broken, 1006 checksum) and the
  // defaults restored (the corrupt flag stays set after a checksum mismatch). Sizes are
  // checked against what is left in the file before anything is allocated.
  int Read(CFile* file, int32_t* error = nullptr);

  // The block's own layout at the file's position (no checksum); Serialize ends with the
  // position behind the block. Parse returns 0 when the head or directory is not there.
  int Serialize(CFile& file) const;
  virtual int Parse(CFile& file);

  // Sum of (byte AND 0xE7) over the bytes.
  static uint64_t Checksum(const uint8_t* bytes, size_t length);

 protected:
  void ResetCommon(uint32_t format, KwStringView appId);

  uint32_t m_kind = 0;
  uint32_t m_format = kFormatCurrent;
  std::array<int32_t, 16> m_values{};
  FileStamp m_stamp;
  std::array<KwString, kTextCount> m_texts;
  std::array<uint64_t, 4> m_reserved{};
  int32_t m_corrupt = 0;
};

// The older form (format 1538), read only.
class VltInfoBlockV6 : public VltInfoBlock {
 public:
  explicit VltInfoBlockV6(uint32_t kind = kKindNone);
  void Reset() override;
  int Parse(CFile& file) override;
};

// The process-wide application id written as text 0 of every new block: "Vlt7App" until
// the application's start-up replaces it. It lives in the process Runtime; without one
// the default is used and setting it has no effect.
KwString VltGetInfoBlockAppId();
void VltSetInfoBlockAppId(KwStringView appId);
// Default text 0 of the older form.
inline constexpr char16_t kVltInfoBlockAppIdDefault[] = u"Vlt7App";
inline constexpr char16_t kVltInfoBlockAppIdV6[] = u"Vlt6App";

// Which form VltReadInfoBlockAny found.
enum VltFrameForm : int { kVltFrameNone = 0, kVltFrameOlder = 1, kVltFrameCurrent = 2 };

// The first two reading steps of every model object reader, from the file's position B:
// a current block of `kind` whose format is above minFormat - 1, else (error 1002, back to
// B) an older block of `kind` with a format above 1535. Returns the form found, with the
// file behind the block's checksum; kVltFrameNone leaves the file at B with the last
// error code in `error` (1002 when a block of another kind or form was read), so the
// caller may try the legacy header. `block` holds what was read.
int VltReadInfoBlockAny(CFile& file, uint32_t kind, VltInfoBlock& block, int32_t* error = nullptr,
                        uint32_t minFormat = VltInfoBlock::kMinCurrentFormat);
