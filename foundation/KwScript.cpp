#include "foundation/KwScript.h"

#include <cstring>
#include <string>

#include "foundation/KwCodePage.h"
#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwTextFile.h"
#include "foundation/KwUrlFile.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwReplaceFile.h"

int32_t KwScriptGetTimeOut() { return KwGetProfileInt(u"ScriptControl", u"TimeOut", -1); }

std::string KwScriptKey() {
  KwString key;
  KwGetProfileString(key, u"ScriptControl", u"FileKey", nullptr);
  return key.empty() ? std::string(kKwScriptKeyDefault) : KwStringToSjis(key);
}

KwScript::KwScript() : m_timeOut(KwScriptGetTimeOut()) {}

int32_t KwScript::SetCode(const char16_t* text) {
  m_code.clear();
  if (!text) return 0;
  m_code = text;
  return 1;
}

int32_t KwReadScriptFile(const char16_t* path, KwString& text, int32_t* scrambled) {
  text.clear();
  if (!path || !*path || KwUrlScheme(path) != 1) return 0;
  std::unique_ptr<CFile> file = KwOpenFile(path);
  return file ? KwReadScriptStream(file.get(), text, scrambled) : 0;
}

int32_t KwReadScriptStream(CFile* file, KwString& text, int32_t* scrambled) {
  text.clear();
  if (!file) return 0;
  const uint64_t length = file->GetLength();
  if (length == 0 || length > UINT32_MAX) return 0;
  std::string bytes(static_cast<size_t>(length), '\0');
  bytes.resize(file->Read(bytes.data(), static_cast<uint32_t>(length)));
  if (scrambled) *scrambled = 0;
  if (bytes.size() > kKwScriptHeaderSize && bytes.compare(0, kKwScriptHeaderSize, kKwScriptHeader) == 0) {
    bytes.erase(0, kKwScriptHeaderSize);
    KwUnscrambleBytes(bytes.data(), bytes.size(), KwScriptKey());
    if (scrambled) *scrambled = 1;
  }
  const std::string_view view(bytes);
  if (view.substr(0, 3) == "\xEF\xBB\xBF") {
    text = KwUtf8ToUtf16(view.substr(3));
  } else if (view.substr(0, 2) == "\xFF\xFE") {
    for (size_t i = 2; i + 1 < view.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<uint8_t>(view[i]) | static_cast<uint8_t>(view[i + 1]) << 8));
  } else if (KwDetectTextEncoding(reinterpret_cast<const uint8_t*>(view.data()), static_cast<int64_t>(view.size())) == 2) {
    text = KwUtf8ToUtf16(view);
  } else {
    text = KwSjisToString(view);
  }
  // The text ends at a terminator, as the original reader's did.
  if (const size_t zero = text.find(u'\0'); zero != KwString::npos) text.resize(zero);
  return 1;
}

namespace {

// The file's bytes: the scramble header and scrambled text, or the plain text.
std::string ScriptBytes(const char16_t* text, int32_t flags) {
  std::string bytes = (flags & kKwScriptUtf8) ? "\xEF\xBB\xBF" + KwUtf16ToUtf8(text) : KwStringToSjis(text);
  if (flags & kKwScriptScramble) {
    KwScrambleBytes(bytes.data(), bytes.size(), KwScriptKey());
    bytes.insert(0, kKwScriptHeader, kKwScriptHeaderSize);
  }
  return bytes;
}

}  // namespace

int32_t KwWriteScriptStream(CFile* file, const char16_t* text, int32_t flags) {
  if (!file || !text) return 0;
  const std::string bytes = ScriptBytes(text, flags);
  file->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return 1;
}

int32_t KwWriteScriptFile(const char16_t* target, const char16_t* text, int32_t flags) {
  if (!target || !*target || !text) return 0;
  const std::string native = KwToNativePath(target);
  if (native.empty()) return 0;
  return KwReplaceFileContents(native, ScriptBytes(text, flags)) ? 1 : 0;
}
