// From an arbitrary Tarvesk.ini to the grid: loadContributionConfig,
// buildContributionTable, fillContributionGrid and setSpacerColumnWidths
// into a sink that stands for the grid control. Whatever the file holds
// (huge or infinite bases, NaN products, 10,239-byte texts), the grid gets
// what calc.h promises: 64 text writes, each inside the 4 x 23 grid, each
// cell once, in cellWriteOrder(), with the table's text; the other 28 cells
// stay empty; then the five spacer widths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "fuzz/input_file.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "fuzz/fuzz_check.h"

using fuzzcheck::check;

namespace {

constexpr size_t kWrittenCells = 64;
constexpr size_t kMaxValueBytes = 10239;

class CheckingGrid : public GridSink {
public:
    explicit CheckingGrid(const ContributionTable& table) : table_(table) {}

    bool setCellText(int row, int column, const char* text) override {
        check(row >= 0 && row < kTableRows && column >= 0 && column < kTableColumns);
        check(text != nullptr);
        check(!written_[row][column]);
        written_[row][column] = true;
        const std::optional<std::string>& expected = table_.cells[row][column];
        check(expected.has_value() && *expected == text);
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

    size_t writes() const { return writes_; }
    const std::vector<std::pair<int, int>>& widths() const { return widths_; }

private:
    const ContributionTable& table_;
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

    CheckingGrid grid(table);
    fillContributionGrid(grid, config);
    check(grid.writes() == kWrittenCells);
    check(grid.widths().empty());

    setSpacerColumnWidths(grid);
    const std::vector<std::pair<int, int>> spacers = {{3, 10}, {8, 10}, {12, 10}, {15, 10}, {19, 10}};
    check(grid.widths() == spacers);
    check(grid.writes() == kWrittenCells);
    return 0;
}
