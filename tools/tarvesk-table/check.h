// check: what a user needs to know about a Tarvesk.ini, one finding a line.
//
//   checkConfigFile(bytes, source) -> {
//     "[一档基数] 医保基数 is missing; the file has 医疗基数 there: spell it 医保基数",
//     "[一档费率] 养老.单位 = 16 is above 1 and looks like a percentage: write 0.16" }
//
// `bytes` is the whole file as read; the values are looked up through
// `source`, so a finding speaks of exactly what the program will see. An
// empty result means that nothing is wrong. Findings are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/calc.h"

std::vector<std::string> checkConfigFile(std::string_view bytes, const ConfigSource& source);
