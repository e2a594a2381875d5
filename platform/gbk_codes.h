// gbk_codes: what the platform's readers share about GBK (code page 936) bytes. Private
// to platform/.
//   isLead(0xD1) -> true     isTrail(0x7F) -> false     encodeUnit(u'养') -> 0xD1F8
//   encodeUnit(u'\uE000') -> 0xAAA1     encodeUnit(u'²') -> 0     bestFit(u'²') -> '2'
#pragma once

#include "seam/gbk_bytes.h"  // isLead, isTrail

namespace gbk {

// The code-page-936 code for one UTF-16 unit: a byte, lead << 8 | trail, or 0
// when the code page has no such character (lone surrogates included).
unsigned encodeUnit(char16_t unit);

// For a unit without a code: the code that the platform writes in its place
// when it converts to code page 936, its "best fit" (U+00C0 gives A8A4, "à";
// a single byte is always printable ASCII), or 0 when it writes '?'.
unsigned bestFit(char16_t unit);

}  // namespace gbk
