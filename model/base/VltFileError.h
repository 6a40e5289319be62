#pragma once
// Status codes of the model file operations and the texts the user sees for the ones the
// container frame produces. Model file operations answer 1 or 0 and hand one of these
// codes to an optional error output; the user-interface layer turns a code into a message.
#include <cstdint>

#include "platform/KwString.h"

enum VltFileError : int32_t {
  kVltErrNone = 0,
  kVltErrCannotOpen = 100,    // the file cannot be opened
  kVltErrCannotCreate = 101,  // no path, or the file cannot be created
  kVltErrReadFailed = 102,    // a read failed or came back short
  kVltErrWriteFailed = 103,   // a write failed
  kVltErrCannotMoveIntoPlace = 111,
  kVltErrBadLegacyHeader = 1001,  // the oldest generation's header is wrong
  kVltErrOtherKind = 1002,        // another kind or form of data file (try an older reader)
  kVltErrBroken = 1003,           // the data is broken
  kVltErrPassword = 1005,         // a password is needed or it is wrong
  kVltErrChecksum = 1006,         // the information block's checksum does not match
  kVltErrSignature = 1015,        // a signed file's digest does not match
};

// The message for a code of the file lifecycle (100, 101, 111), the container frame (102,
// 1001, 1002, 1003, 1005, 1006) and signed files (1015); an empty text for other codes.
KwString VltFileErrorText(int32_t code);

// Stores `code` in the optional output and sets the thread's last error to the code's
// message. Always returns 0, so that a failing reader can `return VltFail(error, code);`.
int VltFail(int32_t* error, int32_t code);
