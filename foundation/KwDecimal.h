#pragma once
// Exact decimal arithmetic on the OLE 96-bit DECIMAL record: the conversions and
// operations that the number cleaning and the attribute database rely on. A double
// becomes a decimal of 15 significant digits, as the automation library does; results
// of arithmetic keep up to 28 decimals and round half to even.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

using HRESULT = int32_t;
constexpr HRESULT kS_OK = 0;
constexpr HRESULT kDispEOverflow = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT kDispETypeMismatch = static_cast<HRESULT>(0x80020005);
constexpr HRESULT kDispEDivByZero = static_cast<HRESULT>(0x80020012);
constexpr HRESULT kENotImpl = static_cast<HRESULT>(0x80004001);

// VarDecCmp results.
constexpr HRESULT kVarCmpLt = 0;
constexpr HRESULT kVarCmpEq = 1;
constexpr HRESULT kVarCmpGt = 2;

namespace kwdec {
HRESULT FromI4(int32_t value, DECIMAL* out);
HRESULT FromI8(int64_t value, DECIMAL* out);
HRESULT FromR8(double value, DECIMAL* out);
// Plain decimal text in the C locale: optional blanks and sign, digits with one ".",
// an optional exponent. Digits beyond the 28th decimal are rounded off.
HRESULT FromStr(KwStringView text, DECIMAL* out);
HRESULT ToI4(const DECIMAL& value, int32_t* out);  // rounds half to even
HRESULT ToI8(const DECIMAL& value, int64_t* out);  // rounds half to even
HRESULT ToR8(const DECIMAL& value, double* out);   // nearest double
HRESULT ToStr(const DECIMAL& value, KwString* out);
HRESULT Add(const DECIMAL& a, const DECIMAL& b, DECIMAL* out);
HRESULT Sub(const DECIMAL& a, const DECIMAL& b, DECIMAL* out);
HRESULT Div(const DECIMAL& a, const DECIMAL& b, DECIMAL* out);
HRESULT Cmp(const DECIMAL& a, const DECIMAL& b);  // kVarCmpLt / Eq / Gt
// FromR8 then ToR8 in one step (x to 15 significant digits, as far as the decimal type
// holds them): the hot path of number cleaning.
HRESULT RoundTripR8(double value, double* out);
}  // namespace kwdec
