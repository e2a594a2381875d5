// check: what a user needs to know about a Tarvesk.ini, one finding a line.
//
//   checkConfigFile(bytes, source).problems -> {
//     "[一档基数] 医保基数 is missing; the file has 医疗基数 there: spell it 医保基数",
//     "[一档费率] 养老.单位 = 16 is above 1 and looks like a percentage: write 0.16" }
//   checkConfigFile(<the example saved as UTF-8>, source).notes -> {
//     "note: the file is saved as UTF-8; Tarvesk reads it right" }
//
// `bytes` is the whole file as read, in any encoding that the program reads;
// the values are looked up through `source`, so a finding speaks of exactly
// what the program will see. No problems means that nothing is wrong; a note
// is worth knowing but wrong in nothing. Findings are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/calc.h"

struct CheckResult {
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

CheckResult checkConfigFile(const std::string& bytes, const ConfigSource& source);
