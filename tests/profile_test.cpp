// The two private-profile readers against one table of INI files.
//
// Every row runs through readProfileNative in both builds and, in the Windows
// build (under Wine with code page 936), through readProfileWin32 as well, so
// the table is where the two readers are shown to agree. Texts are code page
// 936 bytes; GBK names are spelled in hex with the characters beside them.
// Besides the table: files that change between reads, paths that are no
// file, large files, the size limit, and sections at every offset of a block.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/platform.h"
#include "tests/support/ini_cases.h"
#include "tests/support/profile_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ---- Running the readers -------------------------------------------------

struct NamedReader {
    const char* name;
    ProfileReader read;
};

const NamedReader kReaders[] = {
    {"native", readProfileNative},
#ifdef _WIN32
    {"win32", readProfileWin32},
#endif
};

// A private directory for the test files, removed with what it holds. The
// readers get full paths: the platform looks a bare name up elsewhere.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        char base[MAX_PATH];
        DWORD n = GetTempPathA(MAX_PATH, base);
        for (unsigned attempt = 0; n > 0 && n < MAX_PATH && dir_.empty() && attempt < 100; ++attempt) {
            std::string candidate = std::string(base) + "tarvesk-profile-" + std::to_string(GetCurrentProcessId()) +
                                    "-" + std::to_string(attempt);
            if (CreateDirectoryA(candidate.c_str(), nullptr)) dir_ = candidate + "\\";
        }
#else
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvesk-profile-XXXXXX";
        if (mkdtemp(&pattern[0])) dir_ = pattern + "/";
#endif
    }
    ~TempDir() {
        for (const std::string& file : files_) std::remove(file.c_str());
        if (!dir_.empty()) {
            std::string dir = dir_.substr(0, dir_.size() - 1);
#ifdef _WIN32
            RemoveDirectoryA(dir.c_str());
#else
            rmdir(dir.c_str());
#endif
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool ok() const { return !dir_.empty(); }
    std::string directory() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + name; }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string full = path(name);
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        EXPECT_TRUE(out) << "cannot write " << full;
        files_.push_back(full);
        return full;
    }
    void remove(const std::string& name) { std::remove(path(name).c_str()); }

private:
    std::string dir_;
    std::vector<std::string> files_;
};

class ProfileReaders : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // The A function converts through the ANSI code page; the table is
        // written for code page 936 (Wine takes it from LANG=zh_CN.UTF-8).
        ASSERT_EQ(GetACP(), 936u) << "run the Windows tests under a code page 936 locale";
#endif
        ASSERT_TRUE(temp.ok()) << "no temporary directory";
    }
    TempDir temp;
};

TEST_F(ProfileReaders, IniCases) {
    std::vector<IniCase> cases = iniCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const IniCase& row = cases[i];
        // One file per row: the platform keeps recently read files, so a
        // file is never rewritten under the same name here.
        std::string name = "case" + std::to_string(i) + ".ini";
        std::string path = row.file ? temp.write(name, *row.file) : temp.path(name);
        for (const NamedReader& reader : kReaders) {
            std::string got = reader.read(row.section.c_str(), row.key.c_str(), path.c_str());
            EXPECT_TRUE(got == row.expected) << "row \"" << row.name << "\", " << reader.name << " reader\n"
                                             << "  got      " << show(got) << "\n"
                                             << "  expected " << show(row.expected);
        }
    }
}

TEST_F(ProfileReaders, EveryCallReadsTheFileAnew) {
    struct Step {
        const char* file;  // nullptr: the file is deleted
        const char* expected;
    };
    const Step steps[] = {
        {"[s]\r\nk=1\r\n", "1"}, {"[s]\r\nk=22\r\n", "22"},   {"[s]\r\nj=22\r\n", ""},
        {nullptr, ""},           {"[s]\r\nk=333\r\n", "333"},
    };
    for (const NamedReader& reader : kReaders) {
        std::string name = std::string("anew-") + reader.name + ".ini";
        int stepNumber = 0;
        for (const Step& step : steps) {
            ++stepNumber;
            if (step.file)
                temp.write(name, step.file);
            else
                temp.remove(name);
            EXPECT_EQ(reader.read("s", "k", temp.path(name).c_str()), step.expected)
                << reader.name << " reader, step " << stepNumber;
        }
    }
}

TEST_F(ProfileReaders, PathsThatAreNoFileGiveNothing) {
    std::string directory = temp.directory();
    directory.pop_back();
    const std::string paths[] = {directory, temp.path("no-such-dir/x.ini")};
    for (const NamedReader& reader : kReaders) {
        for (const std::string& path : paths)
            EXPECT_EQ(reader.read("s", "k", path.c_str()), "") << reader.name << " reader, " << path;
        std::string file = temp.write(std::string("null-") + reader.name + ".ini", "[s]\r\nk=v\r\n");
        EXPECT_EQ(reader.read(nullptr, "k", file.c_str()), "") << reader.name;
        EXPECT_EQ(reader.read("s", nullptr, file.c_str()), "") << reader.name;
        EXPECT_EQ(reader.read("s", "k", nullptr), "") << reader.name;
    }
}

#ifdef _WIN32
// Random files built from the bytes that matter to the rules: the two readers
// must agree on every file. Only the Windows build has both; natively, odd
// input is the fuzz target's work (profile_reader_fuzz).
TEST_F(ProfileReaders, RandomFilesAgree) {
    const std::string pieces[] = {
        "[",    "]",       "=",    " ",     "\t",  "\x1A",       "\r",         "\n",          "\r\n",
        "\"",   "'",       ";",    "s",     "S",   "k",          "K",          "x",           std::string(1, '\0'),
        "\x81", "\x80",    "\xFF", "\xD1",  kYang, kTrailUpperA, kTrailLowerA, kTrailBracket, kIdeographicSpace,
        "[s]",  "[S]\r\n", "k=",   "\r\nk", "?",
    };
    const std::u16string unicodePieces[] = {
        u"[",
        u"]",
        u"=",
        u" ",
        u"\t",
        u"\r",
        u"\n",
        u"\"",
        u"'",
        u"s",
        u"S",
        u"k",
        u"K",
        u"x",
        std::u16string(1, u'\0'),
        u"养",
        u"\u3000",
        u"²",
        u"À",
        u"\uE000",
        u"\U0001F600",
        std::u16string(1, char16_t(0xD800)),
        u"[s]",
        u"k=",
        u"\r\nk",
        u"?",
    };
    const std::string badUtf8[] = {"\x80", "\xC0", "\xE4\xB8", "\xED\xA0", "\xF0\x9F", "\xF4\x90\x80", "\xFE"};
    const std::pair<const char*, std::string> queries[] = {
        {"s", "k"}, {"S", "K"}, {"", "k"}, {"s", ""}, {"s", kTrailUpperA}, {"s", "?"}, {"s", "[s"},
    };

    std::uint32_t seed = 20240611;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    constexpr int kFiles = 1500;
    for (int i = 0; i < kFiles; ++i) {
        std::string file;
        int pieceCount = 1 + static_cast<int>(next(24));
        int kind = static_cast<int>(next(4));  // 0, 1: ANSI; 2: UTF-8 with mark; 3: UTF-16
        if (kind <= 1) {
            for (int p = 0; p < pieceCount; ++p) file += pieces[next(std::size(pieces))];
        } else {
            std::u16string text;
            std::string badBytes;
            for (int p = 0; p < pieceCount; ++p) text += unicodePieces[next(std::size(unicodePieces))];
            if (kind == 3) {
                file = utf16(text, next(2) == 1);
            } else {
                std::string utf8;
                for (std::size_t u = 0; u < text.size(); ++u) {
                    char32_t c = text[u];
                    if (c >= 0xD800 && c < 0xDC00 && u + 1 < text.size() && text[u + 1] >= 0xDC00 &&
                        text[u + 1] < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (text[u + 1] - 0xDC00);
                        ++u;
                    } else if (c >= 0xD800 && c < 0xE000) {
                        utf8 += badUtf8[next(std::size(badUtf8))];
                        continue;
                    }
                    appendUtf8(utf8, c);
                }
                file = utf8bom(utf8);
            }
        }
        std::string path = temp.write("random" + std::to_string(i) + ".ini", file);
        for (const auto& query : queries) {
            std::string native = readProfileNative(query.first, query.second.c_str(), path.c_str());
            std::string win32 = readProfileWin32(query.first, query.second.c_str(), path.c_str());
            EXPECT_TRUE(native == win32) << "file " << show(file) << ", section \"" << query.first << "\", key "
                                         << show(query.second) << "\n  native " << show(native) << "\n  win32  "
                                         << show(win32);
        }
        if (HasFailure()) break;
    }
}
#endif

// The native reader takes time in proportion to the file: 50 MB of short
// lines, and one 50 MB line.
TEST_F(ProfileReaders, NativeReaderHandlesLargeFiles) {
    constexpr std::size_t kLines = (25u << 20) / 14;  // over 50 MB in all
    std::string path = temp.write("large-lines.ini", "[other]\r\n" + repeat("k = elsewhere\r\n", kLines) + "[s]\r\n" +
                                                         repeat("key = value \r\n", kLines) + "k=last\r\n");
    EXPECT_EQ(readProfileNative("s", "k", path.c_str()), "last");
    EXPECT_EQ(readProfileNative("other", "k", path.c_str()), "elsewhere");
    EXPECT_EQ(readProfileNative("s", "missing", path.c_str()), "");
    temp.remove("large-lines.ini");

    path = temp.write("large-line.ini", "[s]\r\nk=\"" + repeat("x", 50u << 20) + "\"");
    EXPECT_EQ(readProfileNative("s", "k", path.c_str()), repeat("x", 10239));
    EXPECT_EQ(readProfileNative("s", "j", path.c_str()), "");
    temp.remove("large-line.ini");
}

// Makes the file at `path` `size` bytes long, the bytes past its end zeros
// that take no room on the disk.
bool growTo(const std::string& path, unsigned long long size) {
#ifdef _WIN32
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
#else
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

// No reader reads or holds more of a file than kMaxProfileBytes: a file that
// is known to be larger is refused before it is read. A refused file gives
// no value, even one on its first line, and its scan says that it is too
// large.
TEST_F(ProfileReaders, NoReadGoesPastTheSizeLimit) {
    const std::string start = "[s]\r\nk=v\r\n";
    struct Row {
        const char* name;
        std::optional<std::string> path;
        bool tooLarge;
    };
    const auto grown = [&](const char* name, unsigned long long size) -> std::optional<std::string> {
        const std::string path = temp.write(name, start);
        if (!growTo(path, size)) return std::nullopt;
        return path;
    };
    const Row rows[] = {
        {"the limit exactly", grown("limit.ini", kMaxProfileBytes), false},
        {"one byte over the limit", grown("over.ini", kMaxProfileBytes + 1), true},
        {"1 GiB", grown("huge.ini", 1ull << 30), true},
    };
    for (const Row& row : rows) {
        if (!row.path) {
            ADD_FAILURE() << row.name << ": the file cannot be made";
            continue;
        }
        const char* path = row.path->c_str();
        std::string bytes = "kept";
        errno = 0;
        EXPECT_EQ(readWholeFile(path, bytes), !row.tooLarge) << row.name;
        if (row.tooLarge) {
            EXPECT_EQ(errno, EFBIG) << row.name;
            EXPECT_EQ(bytes, "kept") << row.name << ": nothing appended";
        }
        unsigned long long taken = 0;
        EXPECT_EQ(readFileInPieces(path,
                                   [&taken](std::string_view piece) {
                                       taken += piece.size();
                                       return true;
                                   }),
                  !row.tooLarge)
            << row.name;
        EXPECT_LE(taken, kMaxProfileBytes) << row.name;
        const ProfileScan scan = scanProfileFile(path);
        EXPECT_EQ(scan.tooLarge, row.tooLarge) << row.name;
        EXPECT_EQ(scan.readable, !row.tooLarge) << row.name;
        const std::string expected = row.tooLarge ? "" : "v";
        for (const NamedReader& reader : kReaders)
            EXPECT_EQ(reader.read("s", "k", path), expected) << row.name << ", " << reader.name << " reader";
        EXPECT_EQ(readProfileAnyEncoding("s", "k", path), expected) << row.name << ", the program's reader";
    }
}

// Whatever a path names but a file on a disk is refused by its type, at once
// and before a read: a folder; a FIFO, whose open waits for a writer and
// whose read waits while one holds it open; a device without end, and an
// empty one. Each says why (errno), and no reader gives a value. Under Wine
// the devices are Linux's, through drive Z:; a FIFO is the end-to-end
// tests' (no Windows program makes one).
TEST_F(ProfileReaders, NothingButAFileIsOpened) {
    struct Row {
        std::string name, path;
        int error;
    };
    std::string folder = temp.directory();
    folder.pop_back();
    std::vector<Row> rows = {{"a folder", folder, EISDIR}};
#ifdef _WIN32
    const DWORD dev = GetFileAttributesA("Z:\\dev");
    if (dev != INVALID_FILE_ATTRIBUTES && (dev & FILE_ATTRIBUTE_DIRECTORY))
        for (const char* device : {"Z:\\dev\\zero", "Z:\\dev\\null"}) rows.push_back({device, device, ENODEV});
#else
    for (const char* device : {"/dev/zero", "/dev/null"}) rows.push_back({device, device, ENODEV});
    const std::string fifo = temp.path("fifo.ini"), held = temp.path("held.ini"), link = temp.path("link.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    // Open for reading and writing, it holds a writer without waiting for a reader.
    const int writer = open(held.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    rows.push_back({"a FIFO without a writer", fifo, ENODEV});
    rows.push_back({"a FIFO that a writer holds open", held, ENODEV});
    rows.push_back({"a link to /dev/zero", link, ENODEV});
#endif
    for (const Row& row : rows) {
        // A read that waits would hang the test: it ends the test program instead.
        auto done = std::async(std::launch::async, [&] {
            std::string bytes = "kept";
            errno = 0;
            EXPECT_FALSE(readWholeFile(row.path.c_str(), bytes)) << row.name;
            EXPECT_EQ(errno, row.error) << row.name;
            EXPECT_EQ(bytes, "kept") << row.name;
            bool taken = false;
            EXPECT_FALSE(readFileInPieces(row.path.c_str(), [&taken](std::string_view) { return taken = true; }))
                << row.name;
            EXPECT_FALSE(taken) << row.name;
            const ProfileScan scan = scanProfileFile(row.path.c_str());
            EXPECT_FALSE(scan.readable || scan.tooLarge) << row.name;
            for (const NamedReader& reader : kReaders)
                EXPECT_EQ(reader.read("s", "k", row.path.c_str()), "") << row.name << ", " << reader.name << " reader";
            EXPECT_EQ(readProfileAnyEncoding("s", "k", row.path.c_str()), "") << row.name;
#ifdef _WIN32
            EXPECT_EQ(readProfileAnyEncodingWin32("s", "k", row.path.c_str()), "") << row.name;
#endif
        });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "%s: a read still waits after 20 s\n", row.name.c_str());
            std::_Exit(1);
        }
    }
#ifndef _WIN32
    close(writer);
    // A link to a file on the disk is that file.
    const std::string file = temp.write("linked.ini", "[s]\r\nk=v\r\n");
    const std::string fileLink = temp.path("file-link.ini");
    ASSERT_EQ(symlink(file.c_str(), fileLink.c_str()), 0);
    EXPECT_EQ(readProfileAnyEncoding("s", "k", fileLink.c_str()), "v");
    for (const char* name : {"fifo.ini", "held.ini", "link.ini", "file-link.ini"}) temp.remove(name);
#endif
}

// Until it finds the section asked for, the native reader passes over whole
// runs of lines in blocks of 16 and 64 bytes, and reads the file in pieces of
// 64 KB. So each row stands at every offset of a block, and across the first
// piece's end, behind a comment line that fills the bytes before it.
TEST_F(ProfileReaders, SectionsFoundAtEveryOffset) {
    struct Row {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Row rows[] = {
        {"a section line", "[s]\r\nk=v\r\n", "v"},
        {"blanks before its bracket", " \t\x1A[s]\r\nk=v", "v"},
        {"line ends that are a CR alone", "\r[s]\rk=v", "v"},
        {"a Chinese comment just before", ";" + kPension + "\r\n[s]\r\nk=v", "v"},
        {"a bracket that is a trail byte starts no section", "\x81[s]\r\nk=v\r\n", ""},
        {"a lead byte that takes the line end before it", "x\xD1\n[s]\r\nk=v", ""},
    };
    auto filler = [](std::size_t size) -> std::string {  // whole lines of `size` bytes
        if (size < 3) return std::string("\r\n").substr(2 - size);
        return ";" + std::string(size - 3, 'x') + "\r\n";
    };
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset <= 80; ++offset) offsets.push_back(offset);
    for (std::size_t offset = 65536 - 24; offset <= 65536 + 4; ++offset) offsets.push_back(offset);
    int fileNumber = 0;
    for (const Row& row : rows) {
        for (const std::size_t offset : offsets) {
            const std::string name = "offset" + std::to_string(fileNumber++) + ".ini";
            const std::string path = temp.write(name, filler(offset) + row.text);
            for (const NamedReader& reader : kReaders)
                EXPECT_EQ(reader.read("s", "k", path.c_str()), row.expected)
                    << "row \"" << row.name << "\" at offset " << offset << ", " << reader.name << " reader";
            temp.remove(name);
        }
    }
}

}  // namespace
