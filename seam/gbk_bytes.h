// gbk_bytes: which bytes of a code page 936 (GBK) text begin a double-byte
// character and which can follow such a byte, as the platform's conversions
// read them. The readers (platform/) and the analysis of their names (calc/)
// walk GBK texts by these rules alone.
//   isLead(0xD1) -> true    isLead(0x80) -> false    isLead(0xFF) -> false
//   isTrail(0x40) -> true   isTrail(0x7F) -> false   isTrail(0xFF) -> false
#pragma once

namespace gbk {

inline bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool isTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

}  // namespace gbk
