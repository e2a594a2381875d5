// Files that say what the example Tarvesk.ini says, written the ways that
// clerks write it (tests/support/meaning_changes.h), with the changes, the
// lines they fall on and the encoding picked by the input's bytes. The
// program must read the 26 figures meant or name a changed line for each one
// that it misreads, raise no problem on a line that no change wrote (none at
// all where every change keeps the reading), and give advice that reads back
// as what was meant. A broken promise prints the file and what broke.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_file.h"
#include "numtext/extended.h"
#include "tests/support/meaning_changes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ext::resetFloatingPointUnit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    meaning::ByteChoices choices(data, size);
    const meaning::GeneratedFile file = meaning::generateFile(choices);
    const std::string& path =
        fuzzinput::writeFile(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
    const meaning::Verdict verdict = meaning::checkFileAt(file, path);
    if (!verdict.broken.empty()) {
        std::string report = meaning::describe(file) + "broken:\n";
        for (const std::string& b : verdict.broken) report += "  " + b + "\n";
        report += "findings:\n" + verdict.findings;
        std::fputs(report.c_str(), stderr);
    }
    fuzzcheck::check(verdict.broken.empty());
    return 0;
}
