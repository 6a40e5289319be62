#pragma once
// The letter text codec: binary data as letter text (two letters "A" to "P" per byte),
// optionally deflated first and scrambled with a key on the way. XML binary blocks, key/value
// list values and web-tile settings are stored this way. Encoding runs compress, scramble,
// letters; decoding runs letters, unscramble, inflate. Every call starts the key stream from
// its beginning, so the same data and key always give the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KwString.h"

class KwTextCodec {
 public:
  KwTextCodec() = default;

  // A non-empty key sets the scramble flag and keeps the key in the program's multibyte
  // code page; an empty or null key drops it and clears the flag.
  void SetKey(const char16_t* key);
  void SetKey(const KwString& key) { SetKey(key.c_str()); }
  const std::string& Key() const { return m_key; }

  // Letter text of the bytes with CR LF after every `lineWidth` letters (0 = one line).
  // Null bytes or a count <= 0 give an empty text.
  KwString EncodeW(const void* bytes, int64_t count, int lineWidth) const;
  std::string EncodeA(const void* bytes, int64_t count, int lineWidth) const;
  // EncodeW into `out`; true (and `out` replaced) when the result is not empty.
  bool EncodeToString(const void* bytes, int64_t count, KwString& out, int lineWidth) const;
  // EncodeA as bytes, or EncodeW as UTF-16LE code units (no mark, no terminator), written at
  // the file's position; true when something was written. File errors propagate. Any file
  // class with the framework's Write(buffer, count) will do.
  template <class File>
  bool EncodeToFileA(const void* bytes, int64_t count, File& file, int lineWidth) const {
    const std::string text = EncodeA(bytes, count, lineWidth);
    if (text.empty()) return false;
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    return true;
  }
  template <class File>
  bool EncodeToFileW(const void* bytes, int64_t count, File& file, int lineWidth) const {
    const std::string le = Utf16LeBytes(EncodeW(bytes, count, lineWidth));
    if (le.empty()) return false;
    file.Write(le.data(), static_cast<uint32_t>(le.size()));
    return true;
  }

  // The bytes back from a letter text; empty for an empty text, and empty when the
  // compression flag is set and the decoded data is not a complete zlib stream.
  std::vector<uint8_t> Decode(KwStringView text) const;
  std::vector<uint8_t> DecodeText(KwStringView text) const { return Decode(text); }

  // UTF-16 code units as little-endian bytes.
  static std::string Utf16LeBytes(KwStringView text);

  // Set by the owner right after construction: deflate before encoding, inflate after decoding.
  int m_compress = 0;
  // Set through SetKey.
  int m_scramble = 0;

 private:
  std::vector<uint8_t> Prepare(const void* bytes, int64_t count) const;
  std::string m_key;
};

// The UTF-16LE bytes of `text` with its terminating zero, scrambled with the bytes of `key`
// and letter-encoded on one line. `out` is emptied when the text or the key is null.
void KwEncodeKeyed(KwString& out, const char16_t* text, const char* key);
// The reverse; `out` is emptied when either is null or no byte decodes.
void KwDecodeKeyed(KwString& out, const char16_t* text, const char* key);
