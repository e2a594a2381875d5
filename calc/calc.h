// calc: from Tarvesk.ini to the 4 x 23 table of texts that the grid shows.
//
//   ConfigSource src{"C:\\Payroll\\Tarvesk.ini", readProfileWin32};
//   ContributionConfig config;
//   loadContributionConfig(config, src);    // 26 lookups, each reading the file anew
//   ConfigReport report = analyseConfig(scanProfileFile(path, analysisKeeps));  // what the file says of them
//   fillContributionGrid(grid, config, report);  // 64 texts in a fixed order, 36 notes, 36 marks
//
// Texts are code-page-936 bytes. An empty std::string is "no text": the two
// mean the same wherever a text is read. The load reports no error: a
// missing file, section or key gives an empty base or a rate of 0; the
// report explains such a figure, and nothing ever stops the program.
//
// The seam's types, ConfigSource and its ProfileReader, and the file's scan
// (ProfileScan), come from seam/profile_seam.h, which the readers of
// platform/ share.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seam/profile_seam.h"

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

// ---- What the file means ---------------------------------------------------

// Something worth telling the user about the file. A problem is a figure that
// rests on a mistake: a missing section or key, an empty value, a value that
// is not a number, a rate above 1 (a percentage), a negative or non-finite
// value, an unreadable file, a file that mixes UTF-8 and GBK; a value read as
// another number than the one meant (calc/value_reading.h: "8,000" read as 8,
// "6 821", "1.17615万", "8‰" on a rate, "68O1", "0.16 0.08"); a key given
// twice in its section, or again in a repeat of the section, with another
// value (only the first counts). The cells that it feeds carry a mark. A
// note is legal and changes no figure: text after a number that cannot
// change it ("8000元", a comment, a remark in brackets), a file saved as
// UTF-8 or UTF-16, a section or key repeated with the same value, a key that
// Tarvesk does not read, a key above the first section, a line whose
// full-width "＝", "［］" or "【】" hides a key or section that is there
// anyway. A missing key or section names the line that most likely meant it
// (calc/names.h), as its line, and no note calls that line harmless.
struct Finding {
    bool problem = false;
    int line = 0;                       // the file's line that it concerns; 0 for none
    std::bitset<kConfigKeyCount> keys;  // the lookups (configKeys() order) whose cells it concerns
    // One plain sentence, and for a problem what to do. A note text (seam/
    // note_text.h): GBK, but a value is quoted as the file writes it, with a
    // character that GBK lacks held as an escape, and what it reads as:
    //   [一档费率] 养老.单位 的值 "²0.16"（含 GBK 里没有的字符，读作 "20.16"） 大于 1，…
    std::string text;
    // A hint (problem false): a figure written well but out of all reason,
    // beyond the range that the national rules give (calc/ranges.h). The
    // cells that it feeds carry a mark of their own.
    bool hint = false;
};

struct ConfigReport {
    std::array<std::string, kConfigKeyCount> texts;  // each lookup's value, as the program reads it
    std::array<int, kConfigKeyCount> lines{};        // where each stands in the file; 0: not there
    std::vector<Finding> findings;                   // file-wide first, then key by key, then the rest
    // Lookups that a scan cut short (a huge file) did not reach: the reader
    // may find them further on, so no finding concerns them, and their texts
    // and lines are unknown.
    std::bitset<kConfigKeyCount> unchecked;
};

// The one analysis behind the cells' marks and notes and tarvesk-table --check.
//   <the example file>                      -> no findings
//   [一档费率] 养老.单位=abc (line 9)          -> problem, line 9, keys {5}:
//       "[一档费率] 养老.单位 的值 "abc" 不是数：这个费率按 0 计。请写成小数，如 0.16。"
//   [一档基数] 养老基数=8,000 (line 2)         -> problem, line 2, keys {0}:
//       "[一档基数] 养老基数 的值 "8,000" 读作 8：数里不要用千位分隔符。请写 8000。"
//   a file saved by Notepad as UTF-8         -> one note: the file is UTF-8, read right
//   a file over the size limit (tooLarge)    -> one problem, line 0, every key:
//       "文件太大：超过 64 MB，Tarvesk 不读它，所有基数为空，费率都按 0 计。…"
//   [一档费率] 养老.单位=0.16<ESC>[2J          -> also a note: the value holds an invisible
//       character (calc/invisible.h)
ConfigReport analyseConfig(const ProfileScan& scan);

// The lines that analyseConfig looks at, as the filter of a file's scan
// (ScanFilter): the sections and keys that Tarvesk reads, every key line of
// those sections but comments, and any line that names one of Tarvesk's
// sections or keys or looks like one. The report of a scan so filtered is
// the report of a scan of every line, and a file of any length takes the
// memory of those lines only.
//   ("一档基数", nullptr) -> true          ("备注", nullptr) -> false
//   ("", {"; 说明", ""}) -> false           ("备注", {"医保基数", "6821"}) -> true
//   ("一档基数", {"; x", ""}) -> false      ("一档基数", {"x", "1"}) -> true
bool analysisKeeps(const std::string& section, const ScannedKey* key);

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
//
// With a report, each note goes on, a line each: the problems that the
// cell's figure rests on (and then marks[row][column] is problem), the hints
// (and then, without a problem, hint), how the figure came about, and the
// notes of the values it uses. An amount:
//   养老保险 单位交 一档
//   一档基数 › 养老基数 "6821" × 一档费率 › 养老.单位 "0.16" = 1091.36
//   乘积 1091.36，正好到分。金额按分四舍五入，半分进一。
// A base says where it stands in the file; a sum, what it adds.
// What a cell's corner shows: nothing, the red mark of a problem that its
// figure rests on, or the mark of a hint (a figure out of all reason) where
// no problem marks it.
enum class CellMark : uint8_t { none, problem, hint };

struct ContributionTable {
    std::array<std::array<std::optional<std::string>, kTableColumns>, kTableRows> cells;
    std::array<std::array<std::string, kTableColumns>, kTableRows> notes;
    std::array<std::array<CellMark, kTableColumns>, kTableRows> marks{};
};

// What heads each column and each row of the table, in the words that a
// sighted user reads off it, for screen readers' table commands; and the
// table's name. GBK, like the cells. The same for every file.
//   columns[1] "养老保险 单位交"   columns[4] "医疗保险 险种"   columns[20] "单位小计"
//   columns[3] ""  (a spacer)     rows[2] "一档"   rows[3] "二档"   rows[0] ""
//   name "社会保险缴费表"          headerRows 2: rows 0 and 1 hold the headers
// A tier cell's note starts with its column's words and its row's:
// "养老保险 单位交 一档" at (2,1).
struct TableHeadings {
    std::string name;
    int headerRows;
    std::array<std::string, kTableColumns> columns;
    std::array<std::string, kTableRows> rows;
};

const TableHeadings& tableHeadings();

ContributionTable buildContributionTable(const ContributionConfig& config);
ContributionTable buildContributionTable(const ContributionConfig& config, const ConfigReport& report);

// Anything that can take the table: the grid control, a recording sink in the
// tests, the table printer of tarvesk-table.
class GridSink {
public:
    virtual ~GridSink() = default;
    virtual bool setCellText(int row, int column, const char* text) = 0;
    virtual bool setColumnWidth(int column, int width) = 0;
    // A note on a cell, a note text (seam/note_text.h): its first line is its
    // heading; the grid shows it as the cell's tooltip and gives it to screen
    // readers as its description.
    virtual bool setCellNote(int row, int column, const char* note) = 0;
    // A mark in the cell's corner: its figure rests on a problem in the file,
    // or on a hint; none clears it.
    virtual bool setCellMark(int row, int column, CellMark mark) = 0;
};

// (3,10), (8,10), (12,10), (15,10), (19,10), in this order.
void setSpacerColumnWidths(GridSink& grid);

// Builds the table from `config` and writes its 64 cells, block by block from
// left to right; in a block its row-0 texts first, then each written column
// top to bottom (row 1, 2, 3). Then the 36 non-empty notes, in the same order,
// and with a report the 36 marks of the same cells (set or cleared).
void fillContributionGrid(GridSink& grid, const ContributionConfig& config);
void fillContributionGrid(GridSink& grid, const ContributionConfig& config, const ConfigReport& report);

// The written cells, in write order.
struct CellRef {
    int8_t row;
    int8_t column;
};
const std::array<CellRef, kWrittenCellCount>& cellWriteOrder();
