#include "model/base/VltFileError.h"

#include <cerrno>

#include "foundation/KwLog.h"
#include "platform/KwLastError.h"

KwString VltFileErrorText(int32_t code) {
  constexpr const char16_t* kWriteAdvice =
      u"ファイルが書き込み禁止になっていないか、他で使用中でないか、\r\nディスクの空き容量は十分か、「変更」のアクセス"
      u"権があるか等を確認してください\r\n";
  constexpr const char16_t* kTempAdvice =
      u"ディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
  switch (code) {
    case kVltErrCancelled:
      return u"ユーザーによりキャンセルされました";
    case kVltErrNoMemory:
      return u"メモリ不足で処理できません（プログラム上に問題があるかもしれません）";
    case kVltErrCannotOpen:
      return u"読み出しのためにファイルをオープンできません。\r\nファイルが他で排他的に使用中でないか、「読み出し」のア"
             u"クセス権があるか等を確認してください\r\n";
    case kVltErrCannotCreate:
      return KwString(u"書き込みのためにファイルをオープンできません\r\n") + kWriteAdvice;
    case kVltErrReadFailed:
      return u"ファイルからの読み込みに失敗しました（データの内容が壊れているかもしれません）\r\n";
    case kVltErrWriteFailed:
      return KwString(u"ファイルへの書き込みに失敗しました\r\n") + kWriteAdvice;
    case kVltErrTempOpen:
      return KwString(u"一時ファイルをオープンできません\r\n") + kTempAdvice;
    case kVltErrTempWrite:
      return KwString(u"一時ファイルへの書き込みに失敗しました\r\n") + kTempAdvice;
    case kVltErrLockedOpen:
      return u"ファイルをロックしてオープン出来ません";
    case kVltErrCannotLock:
      return u"ファイルをロックできません";
    case kVltErrCannotMoveIntoPlace:
      return KwString(u"ファイルの上書きに失敗しました\r\n") + kWriteAdvice;
    case kVltErrBadLegacyHeader:
      return u"ファイルのヘッダー情報が異常です\r\n異なるシステムで作成されたデータか、ファイルが破損しています";
    case kVltErrOtherKind:
      return u"異なるタイプのデータファイルです";
    case kVltErrBroken:
      return u"データの内容が壊れています";
    case kVltErrNoAccessFlag:
      return u"このファイルへのアクセスフラグがありません";
    case kVltErrPassword:
    case kVltErrPasswordNeeded:
      return u"このファイルへのアクセスパスワードが必要です";
    case kVltErrChecksum:
      return u"データの内容が壊れているか、故意に改ざんされています";
    case kVltErrUnsupported:
      return u"サポートされていないデータフォーマットです";
    case kVltErrNoData:
      return u"有効なデータがありません";
    case kVltErrSignature:
      return u"データが故意に改ざんされているか、破損しています";
    default:
      return {};
  }
}

namespace {

// The reason a status code stands for when no lower call gave one.
int ReasonOf(int32_t code) {
  switch (code) {
    case kVltErrCancelled:
      return kKwErrCancelled;
    case kVltErrNoMemory:
      return ENOMEM;
    case kVltErrPassword:
    case kVltErrPasswordNeeded:
    case kVltErrNoAccessFlag:
    case kVltErrSignature:
      return kKwErrAccess;
    case kVltErrUnsupported:
      return kKwErrNotAvailable;
    default:
      return code >= kVltErrCannotOpen && code <= kVltErrCannotMoveIntoPlace ? EIO : kKwErrBadFormat;
  }
}

// Text without the line breaks it ends with.
KwStringView Trimmed(KwStringView text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

int VltFail(int32_t* error, int32_t code, KwStringView detail) {
  if (error) *error = code;
  KwLastErrorInfo last = KwGetLastError();
  if (!detail.empty() || last.code == kKwErrNone) {
    last.code = ReasonOf(code);
    last.message.assign(detail);
  }
  last.status = code;
  KwSetLastError(last);
  return 0;
}

KwString VltFailureText(int32_t code, KwStringView detail) {
  KwString text(Trimmed(VltFileErrorText(code)));
  if (!text.empty() && !detail.empty()) text += u"\r\n\r\n";
  text += detail;
  return text;
}

KwString VltReportFailure(int32_t code) {
  const KwLastErrorInfo& last = KwGetLastError();
  const KwStringView detail = last.status == code ? KwStringView(last.message) : KwStringView();
  KwLogPrint(u"error %d: %s", code, KwString(detail));
  return VltFailureText(code, detail);
}
