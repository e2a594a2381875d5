#include "shell/object_answers.h"

#include <oleacc.h>

#include <cwchar>

#include "platform/win32_fonts.h"

namespace {

// Atom names are at most 255 characters.
constexpr int kNameLength = 256;

struct Answer {
    HWND window;
    LRESULT value;
    IID iid;
    WPARAM flags;
    int length;
    wchar_t name[kNameLength];
};

// Answers in the order given; one place more than may wait, for the newest.
Answer g_answers[kAnswersWaiting + 1];
int g_count = 0;
DWORD g_thread = 0;

// The string atoms lie in 0xC000..0xFFFF; below are integer atoms, whose
// "names" are their numbers and prove nothing.
bool readName(LRESULT value, wchar_t* name, int& length) {
    if (value < 0xC000 || value > 0xFFFF) return false;
    length = static_cast<int>(GlobalGetAtomNameW(static_cast<ATOM>(value), name, kNameLength));
    return length > 0;
}

bool stillWaits(const Answer& a) {
    wchar_t name[kNameLength];
    int length = 0;
    return readName(a.value, name, length) && length == a.length && std::wmemcmp(name, a.name, length) == 0;
}

// Loaded once, by its full path; oleacc is loaded already wherever an answer
// was made.
decltype(&ObjectFromLresult) objectFromLresult() {
    static const auto function =
        libraryFunction<decltype(&ObjectFromLresult)>(loadSystemLibrary(L"oleacc.dll"), "ObjectFromLresult");
    return function;
}

// Collecting UI Automation's answer calls into Wine's provider thread, and
// this thread may take another WM_GETOBJECT while it waits: the answer has
// left the record by then.
void collect(const Answer& a) {
    const auto take = objectFromLresult();
    if (!take || !stillWaits(a)) return;
    void* object = nullptr;
    if (SUCCEEDED(take(a.value, a.iid, a.flags, &object)) && object) static_cast<IUnknown*>(object)->Release();
}

void forget(int index) {
    for (int i = index + 1; i < g_count; ++i) g_answers[i - 1] = g_answers[i];
    --g_count;
}

}  // namespace

LRESULT keepAnswer(HWND window, LRESULT answer, REFIID iid, WPARAM flags) {
    if (!g_thread) g_thread = GetCurrentThreadId();
    if (g_thread != GetCurrentThreadId()) return answer;
    Answer a{window, answer, iid, flags, 0, {}};
    if (!readName(answer, a.name, a.length)) return answer;
    // No two waiting answers share a name: one that did was collected.
    for (int i = 0; i < g_count; ++i) {
        const Answer& old = g_answers[i];
        if (old.length == a.length && std::wmemcmp(old.name, a.name, a.length) == 0) {
            forget(i);
            break;
        }
    }
    g_answers[g_count++] = a;
    if (g_count > kAnswersWaiting) {
        const Answer oldest = g_answers[0];
        forget(0);
        collect(oldest);
    }
    return answer;
}

void dropAnswers(HWND window) {
    if (g_thread != GetCurrentThreadId()) return;
    for (int i = 0; i < g_count;) {
        if (g_answers[i].window != window) {
            ++i;
            continue;
        }
        const Answer a = g_answers[i];
        forget(i);
        collect(a);
        i = 0;  // the record may have changed meanwhile
    }
}

int answersRecorded() { return g_count; }
