#include "platform/KwLastError.h"

#include <cstring>

namespace {
thread_local KwLastErrorInfo t_lastError;
}

void KwSetLastError(int code, KwStringView message) {
  t_lastError.code = code;
  t_lastError.message.assign(message);
  t_lastError.status = 0;
}

void KwSetLastError(const KwLastErrorInfo& info) { t_lastError = info; }

void KwSetLastError(int code, std::string_view utf8Message) { KwSetLastError(code, KwUtf8ToUtf16(utf8Message)); }

void KwSetLastErrorFromErrno(int errnoValue, KwStringView context) {
  const char* text = strerrordesc_np(errnoValue);
  KwString message(context);
  if (!message.empty()) message += u": ";
  message += KwUtf8ToUtf16(text ? text : "unknown error");
  KwSetLastError(errnoValue, message);
}

void KwClearLastError() { t_lastError = KwLastErrorInfo{}; }

const KwLastErrorInfo& KwGetLastError() { return t_lastError; }
