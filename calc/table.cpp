#include "calc/calc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <iterator>
#include <vector>

#include "calc/decimal.h"
#include "calc/tables.h"
#include "calc/words.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"

namespace {

// What a tier row (2 or 3) shows in a column.
struct TierCell {
    std::string TierSettings::*base = nullptr;        // the base text, unchanged
    double TierAmounts::*amount = nullptr;            // an amount, by numberToText
    const char* fixed[calc_tables::kTierCount] = {};  // fixed texts for tier 1 and tier 2
};

constexpr TierCell base(std::string TierSettings::*field) { return {field, nullptr, {}}; }
constexpr TierCell amount(double TierAmounts::*field) { return {nullptr, field, {}}; }
constexpr TierCell fixed(const char* tier1, const char* tier2) { return {nullptr, nullptr, {tier1, tier2}}; }

struct ColumnSpec {
    const char* header;  // row 0, or nullptr where row 0 stays unwritten
    const char* label;   // row 1
    TierCell tiers;      // rows 2 and 3
};

// The headings' words are calc_words' (calc/words.h.in).
using namespace calc_words;

// One row a tier, below the two header rows.
constexpr int kFirstTierRow = kTableRows - calc_tables::kTierCount;

constexpr const char* kTierNames[calc_tables::kTierCount] = {kHeadTier1, kHeadTier2};

constexpr ColumnSpec kPension[] = {
    {nullptr, kHeadBase, base(&TierSettings::pensionBase)},
    {kHeadPensionInsurance, kHeadEmployerPays, amount(&TierAmounts::pensionEmployer)},
    {nullptr, kHeadPersonPays, amount(&TierAmounts::pensionPersonal)},
};
constexpr ColumnSpec kMedical[] = {
    {nullptr, kHeadKind, fixed("1", "2")},
    {kHeadMedical, kHeadBase, base(&TierSettings::medicalBase)},
    {kHeadInsurance, kHeadEmployerPays, amount(&TierAmounts::medicalEmployer)},
    {nullptr, kHeadPersonPays, amount(&TierAmounts::medicalPersonal)},
};
constexpr ColumnSpec kMaternity[] = {
    {nullptr, kHeadKind, fixed("1", "1")},  // tier 2 shows "1" here too
    {kHeadMaternity, kHeadBase, base(&TierSettings::maternityBase)},
    {nullptr, kHeadEmployerPays, amount(&TierAmounts::maternityEmployer)},
};
constexpr ColumnSpec kInjury[] = {
    {kHeadInjury, kHeadBase, base(&TierSettings::injuryBase)},
    {kHeadInsurance, kHeadEmployerPays, amount(&TierAmounts::injuryEmployer)},
};
constexpr ColumnSpec kUnemployment[] = {
    {nullptr, kHeadBase, base(&TierSettings::unemploymentBase)},
    {kHeadUnemploymentInsurance, kHeadEmployerPays, amount(&TierAmounts::unemploymentEmployer)},
    {nullptr, kHeadPersonPays, amount(&TierAmounts::unemploymentPersonal)},
};
constexpr ColumnSpec kEmployerSum[] = {{kHeadEmployer, kHeadSubtotal, amount(&TierAmounts::employerSubtotal)}};
constexpr ColumnSpec kPersonalSum[] = {{kHeadPersonal, kHeadSubtotal, amount(&TierAmounts::personalSubtotal)}};
constexpr ColumnSpec kTotal[] = {{kHeadPayment, kHeadSum, amount(&TierAmounts::total)}};

struct Block {
    const ColumnSpec* columns;
    int count;
    bool spacerAfter;       // a narrow, never-written column follows the block
    const char* insurance;  // the insurance's full name, which row 0 spreads over the block; nullptr for the sums
};

template <int N>
constexpr Block block(const ColumnSpec (&columns)[N], bool spacerAfter, const char* insurance = nullptr) {
    return {columns, N, spacerAfter, insurance};
}

// The blocks from left to right; every column's number follows from this
// table. A block writes its row-0 texts first, then each of its columns top
// to bottom.
constexpr Block kBlocks[] = {
    block(kPension, true, kHeadPensionInsurance),
    block(kMedical, true, kHeadMedicalInsurance),
    block(kMaternity, true, kHeadMaternityInsurance),
    block(kInjury, true, kHeadInjuryInsurance),
    block(kUnemployment, true, kHeadUnemploymentInsurance),
    block(kEmployerSum, false),
    block(kPersonalSum, false),
    block(kTotal, false),
};

constexpr int kSpacerWidth = 10;

// ---- Counts, worked out from the blocks at compile time ------------------

struct Counts {
    int columns = 0;
    int spacers = 0;
    int writtenCells = 0;
};

constexpr Counts countBlocks() {
    Counts n;
    for (const Block& b : kBlocks) {
        for (int i = 0; i < b.count; ++i) n.writtenCells += (b.columns[i].header ? 1 : 0) + (kTableRows - 1);
        n.columns += b.count + (b.spacerAfter ? 1 : 0);
        n.spacers += b.spacerAfter ? 1 : 0;
    }
    return n;
}

constexpr Counts kCounts = countBlocks();
static_assert(kCounts.columns == kTableColumns, "the blocks and their spacers must fill the table's columns");
static_assert(kCounts.writtenCells == kWrittenCellCount, "the blocks must write kWrittenCellCount cells");

// The column where each block starts.
constexpr std::array<int, std::size(kBlocks)> blockStarts() {
    std::array<int, std::size(kBlocks)> starts{};
    int column = 0;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        starts[i] = column;
        column += kBlocks[i].count + (kBlocks[i].spacerAfter ? 1 : 0);
    }
    return starts;
}

constexpr auto kBlockStarts = blockStarts();

constexpr std::array<int, kCounts.spacers> spacerColumns() {
    std::array<int, kCounts.spacers> spacers{};
    size_t n = 0;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        if (kBlocks[i].spacerAfter) spacers[n++] = kBlockStarts[i] + kBlocks[i].count;
    }
    return spacers;
}

constexpr auto kSpacerColumns = spacerColumns();

constexpr CellRef cellRef(int row, int column) { return {static_cast<int8_t>(row), static_cast<int8_t>(column)}; }

constexpr std::array<CellRef, kWrittenCellCount> writeOrder() {
    std::array<CellRef, kWrittenCellCount> order{};
    size_t n = 0;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        const Block& b = kBlocks[i];
        for (int c = 0; c < b.count; ++c) {
            if (b.columns[c].header) order[n++] = cellRef(0, kBlockStarts[i] + c);
        }
        for (int c = 0; c < b.count; ++c) {
            for (int row = 1; row < kTableRows; ++row) order[n++] = cellRef(row, kBlockStarts[i] + c);
        }
    }
    return order;
}

constexpr std::array<CellRef, kWrittenCellCount> kWriteOrder = writeOrder();

std::string tierText(const TierCell& cell, int tierIndex, const TierSettings& settings, const TierAmounts& amounts) {
    if (cell.base) return settings.*cell.base;
    if (cell.amount) return numberToText(amounts.*cell.amount);
    return cell.fixed[tierIndex];
}

// What a sighted user reads off the headers for a column: the insurance and
// the column's heading, e.g. "养老保险 单位交". A sum's heading is its two
// header texts together: "单位小计".
std::string columnWords(const Block& b, const ColumnSpec& spec) {
    return b.insurance ? std::string(b.insurance) + ' ' + spec.label : std::string(spec.header) + spec.label;
}

TableHeadings makeHeadings() {
    TableHeadings h{kTableName, kFirstTierRow, {}, {}};
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        for (int c = 0; c < kBlocks[i].count; ++c)
            h.columns[kBlockStarts[i] + c] = columnWords(kBlocks[i], kBlocks[i].columns[c]);
    }
    for (int tier = 0; tier < calc_tables::kTierCount; ++tier) h.rows[kFirstTierRow + tier] = kTierNames[tier];
    return h;
}

// ---- Notes: how each figure came about -------------------------------------

using namespace calc_tables;
using namespace calc_decimal;

// The keys that a tier cell's figure rests on: a base its own; an amount its
// base and rate; a sum those of every amount that it adds.
std::bitset<kConfigKeyCount> cellKeys(const TierCell& cell, int tier) {
    std::bitset<kConfigKeyCount> keys;
    if (cell.base) keys.set(keyIndex(tier, cell.base));
    for (const AmountFormula& f : kAmountFormulas) {
        if (f.amount == cell.amount) keys.set(keyIndex(tier, f.base)).set(keyIndex(tier, f.rate));
    }
    for (const SumFormula& s : kSumFormulas) {
        if (s.sum != cell.amount) continue;
        for (const AmountFormula& f : kAmountFormulas)
            if (sumAdds(s.adds, f)) keys.set(keyIndex(tier, f.base)).set(keyIndex(tier, f.rate));
    }
    return keys;
}

// "[一档基数] 养老基数"
std::string keyName(int index) {
    const ConfigKey& k = configKeys()[index];
    return std::string("[") + k.section + "] " + k.key;
}

// How base x rate became the amount: the product of the numbers as written,
// in exact decimal arithmetic, with as many digits as it takes to see which
// way it rounds, and where the binary product that the program rounds sits
// on the other side of a written half cent, that too. Nothing for an amount
// shown in exponent form, whose cents the table does not show.
std::string roundingLine(const std::string& baseText, const std::string& rateText, double base, double rate,
                         double amount) {
    const std::string rounded = numberToText(amount);
    if (rounded.find('e') != std::string::npos) return {};
    const double binary = ext::mul(base, rate);
    const std::optional<Decimal> a = decimalOf(baseText), b = decimalOf(rateText);
    const std::string written = std::isfinite(binary) && a && b ? plainText(product(*a, *b)) : "";
    if (written.empty()) return kProduct + shortestText(binary) + kRoundsTo + rounded + kFullStop;

    const std::size_t point = written.find('.');
    const std::string beyond =
        point == std::string::npos || written.size() - point <= 3 ? "" : written.substr(point + 3);
    if (beyond.empty()) return kProduct + written + kExactToCents;
    const bool writtenUp = beyond[0] >= '5';
    const bool binaryUp = std::fabs(amount) > std::fabs(binary);
    if (writtenUp == binaryUp) {
        if (beyond == "5") return kProduct + written + kExactHalf + rounded + kFullStop;
        const std::string shown = beyond.size() > 1 ? written.substr(0, point + 4) + kEllipsis : written;
        return kProduct + shown + kRoundsTo + rounded + kFullStop;
    }
    std::string inBinary = shortestText(binary);
    if (inBinary == written) inBinary = truncatedText(binary) + kEllipsis;
    if (beyond == "5" && !binaryUp)
        return kByWrittenNumbers + written + kExactHalfButBinary + inBinary + kJustBelowHalf + rounded + kFullStop;
    return kByWrittenNumbers + written + kButBinary + inBinary + kSoGives + rounded + kFullStop;
}

struct NoteContext {
    int tier;
    const TierSettings& settings;
    const TierAmounts& amounts;
    const ConfigReport& report;
};

// A rate's text as the file writes it, where the report has it and it gives
// the rate that the table uses; else the rate itself, as a number.
std::string rateText(const NoteContext& c, int index, double rate) {
    const std::string& text = c.report.texts[static_cast<std::size_t>(index)];
    return !c.report.unchecked[static_cast<std::size_t>(index)] && textToNumber(text) == rate ? text
                                                                                              : shortestText(rate);
}

// "[一档基数] 养老基数 "6821"", "[一档费率] 养老.单位 "0.16""; a rate that the
// report cannot quote goes unquoted.
std::string writtenValue(int index, const std::string& text, bool quote) {
    return keyName(index) + " " + (quote ? "\"" + text + "\"" : text);
}

std::string derivation(const TierCell& cell, const NoteContext& c) {
    if (cell.base) {
        const int index = keyIndex(c.tier, cell.base);
        if (c.report.unchecked[static_cast<std::size_t>(index)]) return keyName(index) + kPastScan;
        const int line = c.report.lines[static_cast<std::size_t>(index)];
        return line > 0 ? keyName(index) + kFromLine + std::to_string(line) + kLineAfter : keyName(index) + kNotInFile;
    }
    for (const AmountFormula& f : kAmountFormulas) {
        if (f.amount != cell.amount) continue;
        const std::string& baseText = c.settings.*f.base;
        const double rate = c.settings.*f.rate;
        const int rateIndex = keyIndex(c.tier, f.rate);
        const std::string written = rateText(c, rateIndex, rate);
        const bool quoteRate = written == c.report.texts[static_cast<std::size_t>(rateIndex)];
        const double amount = c.amounts.*f.amount;
        const std::string rounding = roundingLine(baseText, written, textToNumber(baseText), rate, amount);
        return writtenValue(keyIndex(c.tier, f.base), baseText, true) + kTimes +
               writtenValue(rateIndex, written, quoteRate) + kEquals + numberToText(amount) +
               (rounding.empty() ? "" : "\n" + rounding);
    }
    for (const SumFormula& s : kSumFormulas) {
        if (s.sum != cell.amount) continue;
        std::string text;
        if (s.adds == SumOf::all) {
            text = std::string(kTotalName) + kEquals + kEmployerSubtotal + " " +
                   numberToText(c.amounts.employerSubtotal) + kPlus + kPersonalSubtotal + " " +
                   numberToText(c.amounts.personalSubtotal);
        } else {
            text = s.adds == SumOf::employer ? kEmployerSubtotal : kPersonalSubtotal;
            const char* joiner = kEquals;
            for (const AmountFormula& f : kAmountFormulas) {
                if (!sumAdds(s.adds, f)) continue;
                text += joiner + std::string(kTierKeys[keyIndex(0, f.base)].shortName) + " " +
                        numberToText(c.amounts.*f.amount);
                joiner = kPlus;
            }
        }
        return text + kEquals + numberToText(c.amounts.*s.sum) + kSumsNoRounding;
    }
    return {};
}

// The note after the heading: the problems that the figure rests on, the
// hints, how it came about, the notes on its values. A base also carries the
// file's own notes (its encoding). `mark`: problem where a problem is among
// them, else hint where a hint is.
std::string explanation(const TierCell& cell, const NoteContext& c, CellMark& mark) {
    const std::bitset<kConfigKeyCount> keys = cellKeys(cell, c.tier);
    mark = CellMark::none;
    if (keys.none()) return {};
    std::string problems, hints, notes;
    for (const Finding& f : c.report.findings) {
        const bool concerns = (f.keys & keys).any() || (f.keys.none() && cell.base && f.line == 0);
        if (!concerns) continue;
        (f.problem ? problems : f.hint ? hints : notes) += "\n" + f.text;
        if (f.problem) mark = CellMark::problem;
        if (f.hint && mark == CellMark::none) mark = CellMark::hint;
    }
    return problems + hints + "\n" + derivation(cell, c) + notes;
}

}  // namespace

const std::array<CellRef, kWrittenCellCount>& cellWriteOrder() { return kWriteOrder; }

const TableHeadings& tableHeadings() {
    static const TableHeadings headings = makeHeadings();
    return headings;
}

namespace {

// The table's texts and headings; with a report, each tier cell's note also
// explains its figure, and the cell is marked where a problem or a hint lies
// beneath.
ContributionTable buildTable(const ContributionConfig& config, const ConfigReport* report) {
    const TierSettings* settings[kTierCount] = {&config.tier1, &config.tier2};
    const TierAmounts amounts[kTierCount] = {computeTierAmounts(config.tier1), computeTierAmounts(config.tier2)};

    const TableHeadings& headings = tableHeadings();
    ContributionTable table;
    for (size_t i = 0; i < std::size(kBlocks); ++i) {
        for (int c = 0; c < kBlocks[i].count; ++c) {
            const ColumnSpec& spec = kBlocks[i].columns[c];
            const int column = kBlockStarts[i] + c;
            if (spec.header) table.cells[0][column] = spec.header;
            table.cells[1][column] = spec.label;
            for (int tier = 0; tier < kTierCount; ++tier) {
                const int row = kFirstTierRow + tier;
                table.cells[row][column] = tierText(spec.tiers, tier, *settings[tier], amounts[tier]);
                table.notes[row][column] = headings.columns[column] + ' ' + headings.rows[row];
                if (!report) continue;
                const NoteContext context{tier, *settings[tier], amounts[tier], *report};
                table.notes[row][column] += explanation(spec.tiers, context, table.marks[row][column]);
            }
        }
    }
    return table;
}

}  // namespace

ContributionTable buildContributionTable(const ContributionConfig& config) { return buildTable(config, nullptr); }

ContributionTable buildContributionTable(const ContributionConfig& config, const ConfigReport& report) {
    return buildTable(config, &report);
}

void setSpacerColumnWidths(GridSink& grid) {
    for (int column : kSpacerColumns) grid.setColumnWidth(column, kSpacerWidth);
}

namespace {

void fillFrom(GridSink& grid, const ContributionTable& table, bool withMarks) {
    for (const CellRef& cell : kWriteOrder) {
        grid.setCellText(cell.row, cell.column, table.cells[cell.row][cell.column]->c_str());
    }
    for (const CellRef& cell : kWriteOrder) {
        const std::string& note = table.notes[cell.row][cell.column];
        if (!note.empty()) grid.setCellNote(cell.row, cell.column, note.c_str());
    }
    if (!withMarks) return;
    for (const CellRef& cell : kWriteOrder) {
        if (!table.notes[cell.row][cell.column].empty())
            grid.setCellMark(cell.row, cell.column, table.marks[cell.row][cell.column]);
    }
}

}  // namespace

void fillContributionGrid(GridSink& grid, const ContributionConfig& config) {
    fillFrom(grid, buildContributionTable(config), false);
}

void fillContributionGrid(GridSink& grid, const ContributionConfig& config, const ConfigReport& report) {
    fillFrom(grid, buildContributionTable(config, report), true);
}
