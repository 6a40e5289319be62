#include "model/base/VltFileError.h"

#include "platform/KwLastError.h"

KwString VltFileErrorText(int32_t code) {
  switch (code) {
    case kVltErrCannotOpen:
      return u"読み出しのためにファイルをオープンできません。\r\nファイルが他で排他的に使用中でないか、「読み出し」のアクセス権があるか等を確認してください\r\n";
    case kVltErrCannotCreate:
      return u"書き込みのためにファイルをオープンできません\r\nファイルが書き込み禁止になっていないか、他で使用中でないか、\r\nディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
    case kVltErrCannotMoveIntoPlace:
      return u"ファイルの上書きに失敗しました\r\nファイルが書き込み禁止になっていないか、他で使用中でないか、\r\nディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
    case kVltErrReadFailed:
      return u"ファイルからの読み込みに失敗しました（データの内容が壊れているかもしれません）\r\n";
    case kVltErrBadLegacyHeader:
      return u"ファイルのヘッダー情報が異常です\r\n異なるシステムで作成されたデータか、ファイルが破損しています";
    case kVltErrOtherKind:
      return u"異なるタイプのデータファイルです";
    case kVltErrBroken:
      return u"データの内容が壊れています";
    case kVltErrPassword:
      return u"このファイルへのアクセスパスワードが必要です";
    case kVltErrSignature:
      return u"データが故意に改ざんされているか、破損しています";
    case kVltErrChecksum:
      return u"データの内容が壊れているか、故意に改ざんされています";
    default:
      return {};
  }
}

int VltFail(int32_t* error, int32_t code) {
  if (error) *error = code;
  int lastCode = code == kVltErrPassword ? kKwErrAccess : kKwErrBadFormat;
  KwSetLastError(lastCode, KwStringView(VltFileErrorText(code)));
  return 0;
}
