// A library planted where the program must never look for SkinH_EL.dll: on
// the search path, or in the folder that the program was started from. When
// loaded it appends "loaded <its own path>" to the file that the environment
// variable TARVESK_PLANTED_LOG names, and its SkinH_AttachRes does nothing.
#include <windows.h>

#include <cstdint>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t logPath[MAX_PATH];
    wchar_t ownPath[MAX_PATH];
    if (!GetEnvironmentVariableW(L"TARVESK_PLANTED_LOG", logPath, MAX_PATH)) return TRUE;
    const DWORD n = GetModuleFileNameW(self, ownPath, MAX_PATH);
    const HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return TRUE;
    char line[3 * MAX_PATH + 16] = "loaded ";
    const int used = 7;
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, ownPath, static_cast<int>(n), line + used,
                                          static_cast<int>(sizeof line) - used - 2, nullptr, nullptr);
    line[used + bytes] = '\n';
    DWORD written = 0;
    WriteFile(log, line, static_cast<DWORD>(used + bytes + 1), &written, nullptr);
    CloseHandle(log);
    return TRUE;
}

extern "C" __declspec(dllexport) int32_t WINAPI
    SkinH_AttachRes(const void*, int32_t, const char*, int32_t, int32_t, int32_t) {
    return 0;
}
