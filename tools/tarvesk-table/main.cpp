// tarvesk-table: prints the table that the Tarvesk window shows for a given
// Tarvesk.ini, or checks the file for the mistakes that users make.
//
//   tarvesk-table [--json] [--gbk] [--check] [FILE]
//
// FILE defaults to Tarvesk.ini in the current directory. Exit codes: 0 done
// (or, with --check, nothing wrong); 1 the file cannot be opened, or --check
// found a problem; 2 usage error.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/win32_paths.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc.h"
#include "check.h"
#include "numtext/extended.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvesk-table [--json] [--gbk] [--check] [FILE]\n"
    "  Prints the 4 x 23 table that Tarvesk shows for FILE (default: Tarvesk.ini):\n"
    "  4 lines of 23 tab-separated cells, in UTF-8; a cell with a tab, line break or\n"
    "  double quote in double quotes, inner quotes doubled, as spreadsheets read it\n"
    "  --json   one JSON array of 4 rows of 23 cells; null for a cell that is never written\n"
    "  --gbk    print the cells' code-page-936 bytes as they are, not UTF-8\n"
    "  --check  report what is wrong with FILE, one line each; exit 1 if anything is\n"
    "           (a note, such as the file's encoding, is no problem)\n";

struct Options {
    bool json = false;
    bool gbk = false;
    bool check = false;
    const char* file = "Tarvesk.ini";
};

int usageError(const char* message, const char* arg) {
    std::fprintf(stderr, "tarvesk-table: %s%s\n%s", message, arg, kUsage);
    return 2;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        const unsigned char c = ch;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out += escape;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

// A cell as a field of tab-separated text that a spreadsheet reads back as one
// cell: one that holds a tab, CR, LF or double quote goes in double quotes,
// with each inner quote doubled. The bytes tested are all below 0x40, so they
// are never the second byte of a GBK character.
std::string tsvField(const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
    std::string out = "\"";
    for (const char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return out + "\"";
}

void printTable(const ContributionTable& table, const Options& options) {
    std::string out;
    if (options.json) out += "[";
    for (int row = 0; row < kTableRows; ++row) {
        if (options.json) out += row ? ",\n [" : "[";
        for (int column = 0; column < kTableColumns; ++column) {
            const auto& cell = table.cells[row][column];
            if (options.json) {
                if (column) out += ", ";
                out += cell ? jsonString(gbkToUtf8(*cell)) : "null";
            } else {
                if (column) out += '\t';
                if (cell) out += tsvField(options.gbk ? *cell : gbkToUtf8(*cell));
            }
        }
        out += options.json ? "]" : "\n";
    }
    if (options.json) out += "]\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

int run(int argc, char** argv) {
    Options options;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json")
            options.json = true;
        else if (arg == "--gbk")
            options.gbk = true;
        else if (arg == "--check")
            options.check = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.size() > 1 && arg[0] == '-')
            return usageError("unknown option ", argv[i]);
        else if (haveFile)
            return usageError("more than one FILE: ", argv[i]);
        else {
            options.file = argv[i];
            haveFile = true;
        }
    }
    if (options.json && options.gbk) return usageError("--json prints UTF-8 and cannot take --gbk", "");

    std::string bytes;
    if (!readWholeFile(options.file, bytes)) {
        std::fprintf(stderr, "tarvesk-table: cannot open '%s': %s\n", options.file, std::strerror(errno));
        return 1;
    }
    const ConfigSource source = profileSource(absolutePath(options.file));

    if (options.check) {
        const CheckResult found = checkConfigFile(bytes, source);
        for (const std::string& f : found.notes) std::printf("%s: %s\n", options.file, f.c_str());
        for (const std::string& f : found.problems) std::printf("%s: %s\n", options.file, f.c_str());
        if (found.problems.empty()) std::printf("%s: no problems found\n", options.file);
        return found.problems.empty() ? 0 : 1;
    }

    ContributionConfig config;
    loadContributionConfig(config, source);
    printTable(buildContributionTable(config), options);
    return 0;
}

}  // namespace

#ifdef _WIN32
// The arguments by their UTF-16 names, handed on as UTF-8: a file name outside
// the ANSI code page still opens, and messages print it as it is.
int wmain(int argc, wchar_t** argv) {
    ext::resetFloatingPointUnit();
    // The same bytes as on any other system: no CR added before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> utf8;
    for (int i = 0; i < argc; ++i) utf8.push_back(toUtf8(argv[i]));
    std::vector<char*> args;
    for (std::string& a : utf8) args.push_back(&a[0]);
    return run(argc, args.data());
}
#else
int main(int argc, char** argv) {
    ext::resetFloatingPointUnit();
    return run(argc, argv);
}
#endif
