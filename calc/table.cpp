#include "calc/calc.h"

#include <vector>

#include "numtext/numtext.h"

namespace {

// What a tier row (2 or 3) shows in a column.
struct TierCell {
    std::string TierSettings::*base = nullptr;   // the base text, unchanged
    double TierAmounts::*amount = nullptr;       // an amount, by numberToText
    const char* fixed[2] = {nullptr, nullptr};   // fixed texts for tier 1 and tier 2
};

constexpr TierCell base(std::string TierSettings::*field) { return {field, nullptr, {}}; }
constexpr TierCell amount(double TierAmounts::*field) { return {nullptr, field, {}}; }
constexpr TierCell fixed(const char* tier1, const char* tier2) { return {nullptr, nullptr, {tier1, tier2}}; }

struct ColumnSpec {
    int column;
    const char* header;   // row 0, or nullptr where row 0 stays unwritten
    const char* label;    // row 1
    TierCell tiers;       // rows 2 and 3
};

// GBK texts; UTF-8 beside.
constexpr const char* kBase = "\xBB\xF9\xCA\xFD";              // 基数
constexpr const char* kEmployerPays = "\xB5\xA5\xCE\xBB\xBD\xBB"; // 单位交
constexpr const char* kPersonPays = "\xB8\xF6\xC8\xCB\xBD\xBB";   // 个人交
constexpr const char* kKind = "\xCF\xD5\xD6\xD6";               // 险种
constexpr const char* kSubtotal = "\xD0\xA1\xBC\xC6";           // 小计

// The blocks from left to right. A block writes its row-0 texts first, then
// each of its columns top to bottom. Spacer columns 3, 8, 12, 15 and 19 are
// never written.
const std::vector<std::vector<ColumnSpec>> kBlocks = {
    {   // pension
        {0, nullptr, kBase, base(&TierSettings::pensionBase)},
        {1, "\xD1\xF8\xC0\xCF\xB1\xA3\xCF\xD5" /* 养老保险 */, kEmployerPays, amount(&TierAmounts::pensionEmployer)},
        {2, nullptr, kPersonPays, amount(&TierAmounts::pensionPersonal)},
    },
    {   // medical
        {4, nullptr, kKind, fixed("1", "2")},
        {5, "\xD2\xBD\xC1\xC6" /* 医疗 */, kBase, base(&TierSettings::medicalBase)},
        {6, "\xB1\xA3\xCF\xD5" /* 保险 */, kEmployerPays, amount(&TierAmounts::medicalEmployer)},
        {7, nullptr, kPersonPays, amount(&TierAmounts::medicalPersonal)},
    },
    {   // maternity: tier 2 shows "1" in its kind column too
        {9, nullptr, kKind, fixed("1", "1")},
        {10, "\xC9\xFA\xD3\xFD" /* 生育 */, kBase, base(&TierSettings::maternityBase)},
        {11, nullptr, kEmployerPays, amount(&TierAmounts::maternityEmployer)},
    },
    {   // work injury
        {13, "\xB9\xA4\xC9\xCB" /* 工伤 */, kBase, base(&TierSettings::injuryBase)},
        {14, "\xB1\xA3\xCF\xD5" /* 保险 */, kEmployerPays, amount(&TierAmounts::injuryEmployer)},
    },
    {   // unemployment
        {16, nullptr, kBase, base(&TierSettings::unemploymentBase)},
        {17, "\xCA\xA7\xD2\xB5\xB1\xA3\xCF\xD5" /* 失业保险 */, kEmployerPays, amount(&TierAmounts::unemploymentEmployer)},
        {18, nullptr, kPersonPays, amount(&TierAmounts::unemploymentPersonal)},
    },
    {{20, "\xB5\xA5\xCE\xBB" /* 单位 */, kSubtotal, amount(&TierAmounts::employerSubtotal)}},
    {{21, "\xB8\xF6\xC8\xCB" /* 个人 */, kSubtotal, amount(&TierAmounts::personalSubtotal)}},
    {{22, "\xBD\xC9\xB7\xD1" /* 缴费 */, "\xBA\xCF\xBC\xC6" /* 合计 */, amount(&TierAmounts::total)}},
};

constexpr int kSpacerColumns[] = {3, 8, 12, 15, 19};
constexpr int kSpacerWidth = 10;

std::array<CellRef, 64> makeWriteOrder() {
    std::array<CellRef, 64> order{};
    size_t n = 0;
    auto put = [&](int row, int column) {
        order[n++] = {static_cast<int8_t>(row), static_cast<int8_t>(column)};
    };
    for (const auto& block : kBlocks) {
        for (const ColumnSpec& c : block) {
            if (c.header) put(0, c.column);
        }
        for (const ColumnSpec& c : block) {
            for (int row = 1; row < kGridRows; ++row) put(row, c.column);
        }
    }
    return order;
}

std::string tierText(const TierCell& cell, int tierIndex, const TierSettings& settings,
                     const TierAmounts& amounts) {
    if (cell.base) return settings.*cell.base;
    if (cell.amount) return numberToText(amounts.*cell.amount);
    return cell.fixed[tierIndex];
}

}  // namespace

const std::array<CellRef, 64>& cellWriteOrder() {
    static const std::array<CellRef, 64> order = makeWriteOrder();
    return order;
}

ContributionTable buildContributionTable(const ContributionConfig& config) {
    const TierSettings* settings[2] = {&config.tier1, &config.tier2};
    const TierAmounts amounts[2] = {computeTierAmounts(config.tier1), computeTierAmounts(config.tier2)};

    ContributionTable table;
    for (const auto& block : kBlocks) {
        for (const ColumnSpec& c : block) {
            if (c.header) table.cells[0][c.column] = c.header;
            table.cells[1][c.column] = c.label;
            for (int tier = 0; tier < 2; ++tier) {
                table.cells[2 + tier][c.column] = tierText(c.tiers, tier, *settings[tier], amounts[tier]);
            }
        }
    }
    return table;
}

void setSpacerColumnWidths(GridSink& grid) {
    for (int column : kSpacerColumns) grid.setColumnWidth(column, kSpacerWidth);
}

void fillContributionGrid(GridSink& grid, const ContributionConfig& config) {
    const ContributionTable table = buildContributionTable(config);
    for (const CellRef& cell : cellWriteOrder()) {
        grid.setCellText(cell.row, cell.column, table.cells[cell.row][cell.column]->c_str());
    }
}
