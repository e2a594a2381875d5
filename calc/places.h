// places: where the reader finds a section or a key in the file's scan.
// Private to calc/: the analysis and its candidate search ask it.
//
//   firstSection(reading, "一档基数") -> the first [一档基数] of the reading
//   locate(scan, <一档费率 养老.单位>) -> the reading, section and key that the
//       program takes the value from (a key of that name with a value first)
//   siblingSection(<一档基数 …>)      -> "一档费率"
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "calc/calc.h"

namespace calc_places {

// The key `key` of the section `section`, as Tarvesk reads it.
bool isKeyOf(const std::string& section, const std::string& key);

// A name that Tarvesk reads in some section.
bool isKnownKey(const std::string& key);

// The first section of a name in a reading: the only one that the reader
// searches. The first entry holds the keys above any section line.
const ScannedSection* firstSection(const ProfileReading& reading, const char* name);

const ScannedKey* firstKey(const ScannedSection& section, const char* name);

// firstKey for the loops over every key of a file: each section's keys
// are indexed by name once, at the first question about it, where a search
// for each key would make the loop quadratic in the keys.
class FirstKeys {
public:
    const ScannedKey* of(const ScannedSection& section, const std::string& name);

private:
    std::map<const ScannedSection*, std::map<std::string_view, const ScannedKey*>> sections_;
};

struct Located {
    const ProfileReading* reading = nullptr;
    const ScannedSection* section = nullptr;
    const ScannedKey* key = nullptr;
};

// Where the program finds a lookup's value: the first reading that gives a
// non-empty one; else the first where the key stands; else the first where
// its section does.
Located locate(const ProfileScan& scan, const ConfigKey& k);

// The other section of the same tier: "一档费率" for "一档基数".
const char* siblingSection(const ConfigKey& k);

// A text that holds one of Tarvesk's keys and an "=" (or "＝"): a key line
// that lost its line end into it ("6821医保基数=6821").
bool holdsKeyLine(const std::string& text);

// The line right after `key` in its section where it holds only a number:
// "11761." and "50", a value whose line end came too early.
const ScannedKey* restOfValue(const ScannedSection& section, const ScannedKey& key);

}  // namespace calc_places
