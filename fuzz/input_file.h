// The fuzz input as a file on disk, for the targets that go through the
// profile reader: it reads a path, not bytes. One file per process (so -jobs
// and -fork work), made on first use and rewritten for every input.
//
// The file is unlinked as soon as it is made and read through
// /proc/self/fd/N: a crash, which is how a finding ends the process, leaves
// nothing behind in the temporary folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzinput {

// Writes the bytes to the process's file and returns a path that opens it.
inline const std::string& writeFile(const uint8_t* data, size_t size) {
    static int fd = -1;
    static std::string path;
    if (fd < 0) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/tarvesk-fuzz-XXXXXX";
        fd = mkstemp(&pattern[0]);
        if (fd < 0 || unlink(pattern.c_str()) != 0) std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    if (ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    return path;
}

}  // namespace fuzzinput
