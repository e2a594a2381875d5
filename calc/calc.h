// calc: from Tarvesk.ini to the 4 x 23 table of texts that the grid shows.
//
//   ConfigSource src{"C:\\Payroll\\Tarvesk.ini", readProfileWin32};
//   ContributionConfig config;
//   loadContributionConfig(config, src);    // 26 lookups, each reading the file anew
//   fillContributionGrid(grid, config);     // 64 setCellText calls, in a fixed order
//
// Texts are code-page-936 bytes. An empty std::string is "no text": the two
// mean the same wherever a text is read. Nothing here reports an error: a
// missing file, section or key gives an empty base or a rate of 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// ---- Configuration -------------------------------------------------------

struct TierSettings {
    std::string pensionBase;  // base texts, held as the file gives them
    std::string medicalBase;
    std::string maternityBase;
    std::string injuryBase;
    std::string unemploymentBase;
    double pensionEmployerRate = 0;  // rates, converted once by textToNumber
    double pensionPersonalRate = 0;
    double medicalEmployerRate = 0;
    double medicalPersonalRate = 0;
    double maternityEmployerRate = 0;
    double injuryEmployerRate = 0;
    double unemploymentEmployerRate = 0;
    double unemploymentPersonalRate = 0;
};

struct ContributionConfig {
    TierSettings tier1;  // sections 一档基数 and 一档费率
    TierSettings tier2;  // sections 二档基数 and 二档费率
};

// The profile seam: the value of `key` in `section` of the INI file at `path`,
// exactly as GetPrivateProfileStringA(section, key, "", buf, 10240, path)
// leaves it in buf: "" when the file, section or key is missing, at most
// 10,239 bytes. Implementations: platform/platform.h.
using ProfileReader = std::string (*)(const char* section, const char* key, const char* path);

struct ConfigSource {
    std::string path;  // full path of Tarvesk.ini
    ProfileReader reader;
};

// One lookup, uncached. Leading bytes <= 0x20 of the path, section and key
// are skipped; if any of them is then empty the file is not read and the
// result is "".
std::string readConfigValue(const ConfigSource& source, const char* section, const char* key);

// The 26 lookups in their fixed order (tier 1 bases, tier 1 rates, tier 2
// bases, tier 2 rates). Every field is overwritten: a key that has gone from
// the file becomes "" or 0.
void loadContributionConfig(ContributionConfig& config, const ConfigSource& source);

// Releases the ten base texts (the program's exit routine).
void releaseConfigTexts(ContributionConfig& config);

// Section and key names, in code page 936, as the loader uses them.
struct ConfigKey {
    const char* section;       // e.g. "一档费率"
    const char* key;           // e.g. "养老.单位"
    const char* label;         // the same key in UTF-8, for messages
    const char* sectionLabel;  // the section in UTF-8
    bool isBase;
};
// The lookups, in load order: 2 tiers x (5 bases + 8 rates).
inline constexpr int kConfigKeyCount = 26;
const std::array<ConfigKey, kConfigKeyCount>& configKeys();

// ---- Computation ---------------------------------------------------------

struct TierAmounts {
    double pensionEmployer = 0;
    double pensionPersonal = 0;
    double medicalEmployer = 0;
    double medicalPersonal = 0;
    double maternityEmployer = 0;
    double injuryEmployer = 0;
    double unemploymentEmployer = 0;
    double unemploymentPersonal = 0;
    double employerSubtotal = 0;  // sums of the rounded amounts, not rounded again
    double personalSubtotal = 0;
    double total = 0;  // one running sum over all eight, employer's first
};

// roundToPlaces(base x rate, 2), the product formed in the extended format.
//   ("8000", 0.08) -> 640     ("", 0.16) -> 0     ("abc", 0.16) -> 0
double contributionAmount(const std::string& baseText, double rate);

TierAmounts computeTierAmounts(const TierSettings& tier);

// ---- The table -----------------------------------------------------------

// The table's size, its two header rows and column 0 included, and the
// number of cells that a fill writes.
inline constexpr int kTableRows = 4;
inline constexpr int kTableColumns = 23;
inline constexpr int kWrittenCellCount = 64;

// cells[row][column]; std::nullopt for the 28 cells that are never written.
// notes[row][column]: what a screen reader says of a cell besides its text.
// For the 36 written cells of rows 2 and 3 it starts with the header words
// that a sighted user reads off the table, insurance, column heading and
// tier: "养老保险 单位交 一档" at (2,1), "养老保险 基数 二档" at (3,0),
// "单位小计 一档" at (2,20). Empty for every other cell.
struct ContributionTable {
    std::array<std::array<std::optional<std::string>, kTableColumns>, kTableRows> cells;
    std::array<std::array<std::string, kTableColumns>, kTableRows> notes;
};

ContributionTable buildContributionTable(const ContributionConfig& config);

// Anything that can take the table: the grid control, a recording sink in the
// tests, the table printer of tarvesk-table.
class GridSink {
public:
    virtual ~GridSink() = default;
    virtual bool setCellText(int row, int column, const char* text) = 0;
    virtual bool setColumnWidth(int column, int width) = 0;
    // A GBK note on a cell, for screen readers: the grid shows it nowhere.
    virtual bool setCellNote(int row, int column, const char* note) = 0;
};

// (3,10), (8,10), (12,10), (15,10), (19,10), in this order.
void setSpacerColumnWidths(GridSink& grid);

// Builds the table from `config` and writes its 64 cells, block by block from
// left to right; in a block its row-0 texts first, then each written column
// top to bottom (row 1, 2, 3). Then the 36 non-empty notes, in the same order.
void fillContributionGrid(GridSink& grid, const ContributionConfig& config);

// The written cells, in write order.
struct CellRef {
    int8_t row;
    int8_t column;
};
const std::array<CellRef, kWrittenCellCount>& cellWriteOrder();
