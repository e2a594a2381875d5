// tarvesk-table: prints the table that the Tarvesk window shows for a given
// Tarvesk.ini, or checks the file for the mistakes that users make.
//
//   tarvesk-table [--json] [--gbk] [--check] [--notes] [FILE]
//
// A file over the size limit (seam/profile_seam.h: a huge sparse file, one
// that grows while it is read) is read no further than the limit and shows as
// the window shows it: the empty table, every cell marked "文件太大…"; with
// --check that one problem, exit 1; else the table or the notes, and the
// reason on standard error, exit 1. A path that names no file (a FIFO, a
// device) is not opened for reading: it cannot be read, at once. Values print with their hidden characters (control
// and bidirectional characters, and every other that shows as nothing,
// seam/visible_text.h) as codes ("<U+202E>"), and so do the file names and
// options that the tool echoes.
//
// FILE defaults to Tarvesk.ini in the current directory. Exit codes: 0 done
// (or, with --check, nothing wrong); 1 the file cannot be read, or --check
// found a problem in it; 2 usage error, or with --check a file that cannot be
// read, apart from a problem found in it.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "platform/win32_paths.h"
#endif

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc.h"
#include "calc/tsv_field.h"
#include "numtext/extended.h"
#include "platform/platform.h"
#include "seam/note_text.h"
#include "tools/tarvesk-table/messages.h"
#include "seam/visible_text.h"

namespace {

constexpr const char* kUsage =
    "usage: tarvesk-table [--json] [--gbk] [--check] [--notes] [FILE]\n"
    "  Prints the 4 x 23 table that Tarvesk shows for FILE (default: Tarvesk.ini):\n"
    "  4 lines of 23 tab-separated cells, in UTF-8; a cell with a tab, line break or\n"
    "  double quote in double quotes, inner quotes doubled, as spreadsheets read it\n"
    "  --json   one JSON array of 4 rows of 23 cells; null for a cell that is never written\n"
    "  --gbk    print the cells' code-page-936 bytes as they are, not UTF-8\n"
    "  --check  report what is wrong with FILE, one line each, FILE:LINE: first, as the\n"
    "           window's marks show it; exit 1 if anything is (a line that starts with\n"
    "           \"提示\" is a note, such as the file's encoding, and no problem)\n"
    "  --notes  print the note of each cell of rows 2 and 3, as its tooltip shows it;\n"
    "           \"!\" after a cell that carries a mark\n"
    "  Exits 1 when FILE cannot be read; with --check, 2.\n";

using namespace table_messages;

// Why a file cannot be read, in the window's words (messages.h.in).
struct ReadError {
    int code;  // errno
    const char* reason;
};
constexpr ReadError kReadErrors[] = {
    {ENOENT, kNoSuchFile}, {EACCES, kNoPermission}, {EISDIR, kIsAFolder}, {ENOMEM, kNoMemory}, {ENODEV, kNotAFile},
};

struct Options {
    bool json = false;
    bool gbk = false;
    bool check = false;
    bool notes = false;
    const char* file = "Tarvesk.ini";
};

int usageError(const char* message, const char* arg) {
    std::fprintf(stderr, "tarvesk-table: %s%s\n%s", message, visible::visibleUtf8(arg).c_str(), kUsage);
    return 2;
}

// A GBK text as the tool prints it: UTF-8, or with --gbk the bytes as they
// are. A character that GBK lacks, which a note quotes from the file, prints
// there as the program reads it: its best fit, or "?". A hidden character
// prints as its code, "<U+001B>", never raw to the terminal
// (seam/visible_text.h).
std::string shown(const Options& options, const std::string& gbk) {
    const std::string visible = visible::visibleNote(gbk);
    return options.gbk ? note::printedGbk(visible) : gbkToUtf8(visible);
}

// What the user typed (a file name, an option), echoed: UTF-8, hidden
// characters as their codes.
std::string echoed(const char* typed) { return visible::visibleUtf8(typed); }

// The one way out for a file that cannot be read, whatever the reason: a
// sentence on standard error; exit code 1, or with --check 2, apart from 1
// for a problem found in the file.
int cannotRead(const Options& options, int error) {
    std::string why = kFullStop;
    for (const ReadError& e : kReadErrors)
        if (e.code == error) why = kReasonColon + std::string(e.reason) + why;
    const std::string line =
        "tarvesk-table: " + shown(options, kCannotRead) + echoed(options.file) + shown(options, why) + "\n";
    std::fputs(line.c_str(), stderr);
    return options.check ? 2 : 1;
}

std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const unsigned char c = ch;
        // A hidden character as JSON's own escape, beyond U+FFFF a pair of
        // surrogates: the same string, and nothing that a terminal obeys.
        if (const visible::Utf8At u = visible::utf8At(utf8, i); c >= 0x80 && visible::isHidden(u.code)) {
            char escape[16];
            const unsigned code = static_cast<unsigned>(u.code);
            if (code > 0xFFFF)
                std::snprintf(escape, sizeof escape, "\\u%04x\\u%04x", 0xD800 + ((code - 0x10000) >> 10),
                              0xDC00 + ((code - 0x10000) & 0x3FF));
            else
                std::snprintf(escape, sizeof escape, "\\u%04x", code);
            out += escape;
            i += u.size - 1;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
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
                if (cell) out += tsvField(shown(options, *cell));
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
        else if (arg == "--notes")
            options.notes = true;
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

    // One read of the file, which stops at the size limit: a file over it is
    // refused as the window refuses it, and looked up no further.
    std::string bytes;
    ProfileScan scan;
    if (readWholeFile(options.file, bytes))
        scan = scanProfileBytes(bytes, analysisKeeps);
    else if (errno == EFBIG)
        scan.tooLarge = true;
    else
        return cannotRead(options, errno);
    std::string().swap(bytes);
    const ConfigSource source = profileSource(absolutePath(options.file));

    if (options.json && (options.check || options.notes)) return usageError("--json prints the table only", "");
    const ConfigReport report = analyseConfig(scan);
    // The table and the notes of a file over the limit: as the window shows
    // them, with the reason on standard error, and exit code 1.
    const int exitCode = scan.tooLarge ? 1 : 0;
    if (scan.tooLarge && !options.check)
        std::fputs(
            ("tarvesk-table: " + echoed(options.file) + ": " + shown(options, report.findings.front().text) + "\n")
                .c_str(),
            stderr);
    const auto text = [&options](const std::string& gbk) { return shown(options, gbk); };

    if (options.check) {
        bool problems = false;
        for (const Finding& f : report.findings) {
            std::string line = echoed(options.file);
            if (f.line > 0) line += ":" + std::to_string(f.line);
            line += ": " + (f.problem ? std::string() : text(kNotePrefix)) + text(f.text) + "\n";
            std::fputs(line.c_str(), stdout);
            problems = problems || f.problem;
        }
        if (!problems) std::printf("%s: %s\n", echoed(options.file).c_str(), text(kNoProblems).c_str());
        return problems ? 1 : 0;
    }

    ContributionConfig config;
    if (!scan.tooLarge) {
        const ProfileTextScope once;  // a file in UTF-8 decoded once for the 26 lookups
        loadContributionConfig(config, source);
    }
    if (options.notes) {
        const ContributionTable table = buildContributionTable(config, report);
        std::string out;
        for (int row = 2; row < kTableRows; ++row) {
            for (int column = 0; column < kTableColumns; ++column) {
                const std::string& note = table.notes[row][column];
                if (note.empty()) continue;
                const CellMark mark = table.marks[row][column];
                out += std::to_string(row) + "," + std::to_string(column) +
                       (mark == CellMark::problem ? " !"
                        : mark == CellMark::hint  ? " ?"
                                                  : "") +
                       "\n";
                std::string_view rest = note;
                while (!rest.empty()) {
                    const std::size_t end = std::min(rest.find('\n'), rest.size());
                    out += "  " + text(std::string(rest.substr(0, end))) + "\n";
                    rest.remove_prefix(std::min(end + 1, rest.size()));
                }
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return exitCode;
    }
    printTable(buildContributionTable(config), options);
    return exitCode;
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
