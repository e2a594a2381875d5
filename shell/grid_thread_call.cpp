#include "shell/grid_thread_call.h"

namespace {

class CallTable {
public:
    CallTable() {
        InitializeCriticalSection(&lock_);
        for (Entry& e : entries_) e.done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    CallTable(const CallTable&) = delete;
    CallTable& operator=(const CallTable&) = delete;

    // A number for `call` while it waits; 0 when every place is taken.
    WPARAM add(GridThreadCall* call) {
        Guard guard(lock_);
        for (Entry& e : entries_) {
            if (e.call || !e.done) continue;
            if (++last_ == 0) ++last_;  // 0 names no call
            e.number = last_;
            e.call = call;
            e.running = false;
            ResetEvent(e.done);
            return e.number;
        }
        return 0;
    }

    // On the grid's thread: runs the waiting call of that number, if any.
    bool run(WPARAM number) {
        GridThreadCall* call = nullptr;
        {
            Guard guard(lock_);
            Entry* e = find(number);
            if (!e || e->running) return false;
            e->running = true;
            call = e->call;
        }
        call->run(call->work);
        Guard guard(lock_);
        SetEvent(find(number)->done);  // the place stays the caller's until it settles
        return true;
    }

    // For the caller once its send returns: true when the call ran, false
    // when it never will. A call that is running now is waited for, since it
    // writes into the caller's frame.
    bool settle(WPARAM number) {
        HANDLE done = nullptr;
        {
            Guard guard(lock_);
            Entry* e = find(number);
            if (!e->running) {
                e->call = nullptr;
                return false;
            }
            done = e->done;
        }
        WaitForSingleObject(done, INFINITE);
        Guard guard(lock_);
        find(number)->call = nullptr;
        return true;
    }

private:
    struct Guard {
        explicit Guard(CRITICAL_SECTION& s) : section(s) { EnterCriticalSection(&section); }
        ~Guard() { LeaveCriticalSection(&section); }
        CRITICAL_SECTION& section;
    };
    struct Entry {
        WPARAM number = 0;
        GridThreadCall* call = nullptr;  // null: the place is free
        bool running = false;
        HANDLE done = nullptr;  // set once the call has run
    };
    Entry* find(WPARAM number) {
        for (Entry& e : entries_)
            if (e.call && e.number == number) return &e;
        return nullptr;
    }
    CRITICAL_SECTION lock_;
    WPARAM last_ = 0;
    Entry entries_[64];  // one for each waiting thread: UI Automation uses a few
};

// Made before main, while the process has one thread.
CallTable g_calls;

}  // namespace

GridCallResult runOnGridThread(HWND grid, GridThreadCall& call) {
    const DWORD owner = grid ? GetWindowThreadProcessId(grid, nullptr) : 0;
    if (owner == 0) return GridCallResult::gone;
    if (owner == GetCurrentThreadId()) {
        call.run(call.work);
        return GridCallResult::ran;
    }
    const WPARAM number = g_calls.add(&call);
    if (number == 0) return GridCallResult::timedOut;
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(grid, kGridThreadCall, number, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kGridCallMilliseconds,
                        &answer);
    if (g_calls.settle(number)) return GridCallResult::ran;
    return IsWindow(grid) ? GridCallResult::timedOut : GridCallResult::gone;
}

LRESULT gridRunThreadCall(WPARAM number) { return g_calls.run(number) ? 1 : 0; }
