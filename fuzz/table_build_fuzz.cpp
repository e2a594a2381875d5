// From an arbitrary Tarvesk.ini to the grid: loadContributionConfig,
// buildContributionTable, fillContributionGrid and setSpacerColumnWidths
// into a sink that stands for the grid control. Whatever the file holds
// (huge or infinite bases, NaN products, 10,239-byte texts), the grid gets
// what calc.h promises: 64 text writes, each inside the 4 x 23 grid, each
// cell once, in cellWriteOrder(); the other 28 cells stay empty; then the
// five spacer widths. Each tier cell holds what the loaded values give, taken
// here from the configuration itself and not from the table: the base text as
// the file wrote it, or the amount of its own base and rate.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "fuzz/input_file.h"
#include "numtext/extended.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "fuzz/fuzz_check.h"

using fuzzcheck::check;

namespace {

constexpr size_t kWrittenCells = 64;
constexpr size_t kMaxValueBytes = 10239;

// The tier cells and where their values come from.
struct BaseCell {
    int column;
    std::string TierSettings::*base;
};
constexpr BaseCell kBaseCells[] = {
    {0, &TierSettings::pensionBase}, {5, &TierSettings::medicalBase},       {10, &TierSettings::maternityBase},
    {13, &TierSettings::injuryBase}, {16, &TierSettings::unemploymentBase},
};
struct AmountCell {
    int column;
    std::string TierSettings::*base;
    double TierSettings::*rate;
};
constexpr AmountCell kAmountCells[] = {
    {1, &TierSettings::pensionBase, &TierSettings::pensionEmployerRate},
    {2, &TierSettings::pensionBase, &TierSettings::pensionPersonalRate},
    {6, &TierSettings::medicalBase, &TierSettings::medicalEmployerRate},
    {7, &TierSettings::medicalBase, &TierSettings::medicalPersonalRate},
    {11, &TierSettings::maternityBase, &TierSettings::maternityEmployerRate},
    {14, &TierSettings::injuryBase, &TierSettings::injuryEmployerRate},
    {17, &TierSettings::unemploymentBase, &TierSettings::unemploymentEmployerRate},
    {18, &TierSettings::unemploymentBase, &TierSettings::unemploymentPersonalRate},
};

// The texts that the tier rows must show, for the cells named above; the
// others (kinds and sums) stay unset here.
using TierTexts = std::optional<std::string>[2][kTableColumns];

void expectedTierTexts(const ContributionConfig& config, TierTexts& texts) {
    const TierSettings* tiers[2] = {&config.tier1, &config.tier2};
    for (int t = 0; t < 2; ++t) {
        for (const BaseCell& b : kBaseCells) texts[t][b.column] = tiers[t]->*b.base;
        for (const AmountCell& a : kAmountCells)
            texts[t][a.column] = numberToText(contributionAmount(tiers[t]->*a.base, tiers[t]->*a.rate));
    }
}

class CheckingGrid : public GridSink {
public:
    CheckingGrid(const ContributionTable& table, const TierTexts& tierTexts) : table_(table), tierTexts_(tierTexts) {}

    bool setCellText(int row, int column, const char* text) override {
        check(row >= 0 && row < kTableRows && column >= 0 && column < kTableColumns);
        check(text != nullptr);
        check(!written_[row][column]);
        written_[row][column] = true;
        const std::optional<std::string>& expected = table_.cells[row][column];
        check(expected.has_value() && *expected == text);
        if (row >= 2) {
            const std::optional<std::string>& fromConfig = tierTexts_[row - 2][column];
            check(!fromConfig || *fromConfig == text);
        }
        check(writes_ < kWrittenCells);
        const CellRef next = cellWriteOrder()[writes_];
        check(next.row == row && next.column == column);
        ++writes_;
        return true;
    }

    bool setColumnWidth(int column, int width) override {
        check(column >= 0 && column < kTableColumns);
        widths_.emplace_back(column, width);
        return true;
    }

    bool setCellNote(int row, int column, const char* note) override {
        check(row >= 2 && row < kTableRows && column >= 0 && column < kTableColumns);
        check(note != nullptr && *note != '\0' && table_.notes[row][column] == note);
        check(writes_ == kWrittenCells);  // after every text
        return true;
    }

    bool setCellMark(int row, int column, CellMark mark) override {
        check(row >= 2 && row < kTableRows && column >= 0 && column < kTableColumns);
        check(mark == table_.marks[row][column]);
        return true;
    }

    size_t writes() const { return writes_; }
    const std::vector<std::pair<int, int>>& widths() const { return widths_; }

private:
    const ContributionTable& table_;
    const TierTexts& tierTexts_;
    bool written_[kTableRows][kTableColumns] = {};
    size_t writes_ = 0;
    std::vector<std::pair<int, int>> widths_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ext::resetFloatingPointUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzinput::writeFile(data, size);
    ContributionConfig config;
    loadContributionConfig(config, ConfigSource{path, readProfileNative});

    const ContributionTable table = buildContributionTable(config);
    size_t filled = 0;
    for (const auto& row : table.cells) {
        for (const std::optional<std::string>& cell : row) {
            if (!cell) continue;
            ++filled;
            check(cell->size() <= kMaxValueBytes);  // a base text, or a short number or label
        }
    }
    check(filled == kWrittenCells);

    TierTexts tierTexts;
    expectedTierTexts(config, tierTexts);
    CheckingGrid grid(table, tierTexts);
    fillContributionGrid(grid, config);
    check(grid.writes() == kWrittenCells);
    check(grid.widths().empty());

    setSpacerColumnWidths(grid);
    const std::vector<std::pair<int, int>> spacers = {{3, 10}, {8, 10}, {12, 10}, {15, 10}, {19, 10}};
    check(grid.widths() == spacers);
    check(grid.writes() == kWrittenCells);
    return 0;
}
