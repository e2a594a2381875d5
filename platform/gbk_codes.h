// gbk_codes: what the platform's readers share about GBK (code page 936) bytes. Private
// to platform/.
//   isLead(0xD1) -> true     isTrail(0x7F) -> false     encodeUnit(u'养') -> 0xD1F8
#pragma once

namespace gbk {

inline bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool isTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The code-page-936 code for one UTF-16 unit: a byte, lead << 8 | trail, or 0
// when the code page has no such character (lone surrogates included).
unsigned encodeUnit(char16_t unit);

}  // namespace gbk
