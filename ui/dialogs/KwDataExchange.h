#pragma once
// Data exchange between a dialog's controls and its members, by control id. Loading sets each
// control's text from a value; saving reads the text back into the value. The numeric forms
// never complain: text that is no number gives 0 ("abc" -> 0), integers are cut to the value's
// width ("300" into a byte -> 44), doubles show 15 and floats 6 significant digits. Dates,
// times, decimals and GUIDs check their text and, when it is not one, tell the user and fail
// the exchange, so the dialog stays open. Numbers are always written and read in the C locale.
//
// How later code uses it (a dialog on the dialog base, ui/dialogs/wx/KwDialogBase.h):
//   void DoDataExchange(KwDataExchange& dx) override {
//     DDX_Double(dx, IDC_SCALE, m_scale);
//     DDX_String(dx, IDC_NAME, m_name);
//   }
// Tests build a KwDataExchange over a map of texts.
#include <cstdint>
#include <functional>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

struct KwGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const KwGuid&) const = default;
};

class KwDataExchange {
 public:
  using GetText = std::function<KwString(int32_t id)>;
  using SetText = std::function<void(int32_t id, const KwString& text)>;
  KwDataExchange(bool saving, GetText get, SetText set) : m_saving(saving), m_get(std::move(get)), m_set(std::move(set)) {}

  bool Saving() const { return m_saving; }
  KwString Text(int32_t id) const { return m_get ? m_get(id) : KwString(); }
  void SetTextOf(int32_t id, const KwString& text) const {
    if (m_set) m_set(id, text);
  }
  // A value could not be taken: the user was told; the exchange fails (the dialog stays open).
  void Fail(int32_t id, const KwString& message);
  bool Failed() const { return m_failed; }
  int32_t FailedId() const { return m_failedId; }

 private:
  bool m_saving;
  GetText m_get;
  SetText m_set;
  bool m_failed = false;
  int32_t m_failedId = 0;
};

// The value forms. A saved text is at most 511 characters for doubles and 255 for integers.
void KwDdxDouble(KwDataExchange& dx, int32_t id, double& value);
void KwDdxFloat(KwDataExchange& dx, int32_t id, float& value);
void KwDdxInt64(KwDataExchange& dx, int32_t id, int64_t& value);
void KwDdxUInt64(KwDataExchange& dx, int32_t id, uint64_t& value);
void KwDdxLong(KwDataExchange& dx, int32_t id, int32_t& value);
void KwDdxULong(KwDataExchange& dx, int32_t id, uint32_t& value);
void KwDdxInt(KwDataExchange& dx, int32_t id, int32_t& value);
void KwDdxUInt(KwDataExchange& dx, int32_t id, uint32_t& value);
void KwDdxShort(KwDataExchange& dx, int32_t id, int16_t& value);
void KwDdxByte(KwDataExchange& dx, int32_t id, uint8_t& value);
// Degrees shown as degrees, minutes and seconds with `decimals` places of the second.
void KwDdxDms(KwDataExchange& dx, int32_t id, double& degrees, int decimals);
void KwDdxString(KwDataExchange& dx, int32_t id, KwString& value);
// A text of at most maxLength - 1 characters (the buffer keeps its terminator).
void KwDdxTextBuffer(KwDataExchange& dx, int32_t id, KwString& value, int maxLength);
// "2024/05/01 13:45:00" in local time.
void KwDdxFileTime(KwDataExchange& dx, int32_t id, FILETIME& value);
void KwDdxDecimal(KwDataExchange& dx, int32_t id, DECIMAL& value);
// "{01234567-89AB-CDEF-0123-456789ABCDEF}".
void KwDdxGuid(KwDataExchange& dx, int32_t id, KwGuid& value);
// "2024/05/01".
void KwDdxDate(KwDataExchange& dx, int32_t id, DATE& value);
// "2024/05/01 13:45:00".
void KwDdxDateTime(KwDataExchange& dx, int32_t id, DATE& value);

// The integer readers behind them, the run-time library's 64-bit ones: the leading number of
// a text (spaces, a sign, digits; nothing readable gives 0; the signed form saturates, the
// unsigned one wraps a minus sign). Doubles are read by KwWtof.
int64_t KwWtoi64(KwStringView text);
uint64_t KwWtoui64(KwStringView text);
// A double in "%.*g" form with that many significant digits, in the C locale.
KwString KwDoubleToTextG(double value, int significantDigits);
