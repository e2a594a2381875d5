// invisible: the note on a value that holds a character which shows as
// nothing or turns the text around it (seam/visible_text.h), for each lookup
// whose value does. Part of the analysis (analyseConfig); private to calc/.
//
//   [一档费率] 养老.单位=0.16<BEL> (line 9)  -> a note, line 9, keys {5}:
//       [一档费率] 养老.单位 的值 "0.16<U+0007>" 含有看不见的字符（…）：请删掉它。
//   (the code is written by whatever shows the note: the note holds the character)
#pragma once

#include "calc/calc.h"

void noteInvisibleCharacters(const ProfileScan& scan, ConfigReport& report);
