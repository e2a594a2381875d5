// What answers to WM_GETOBJECT leave behind (shell/object_answers.h), with
// the system's own LresultFromObject and ObjectFromLresult: this process
// also plays the reader, calling what a reader in another process calls.
// Each answer is for an object of its own, so that a reader can tell its
// answer from one that took its atom's place after it was let go.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleacc.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/object_answers.h"

namespace {

// Never freed by its references: the test owns it.
class Object final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

private:
    ULONG refs_ = 1;
};

constexpr int kMany = 100;  // answers: three times the bound and more
const HWND kGrid = reinterpret_cast<HWND>(0x1000);
const HWND kOtherGrid = reinterpret_cast<HWND>(0x2000);

std::wstring atomName(LRESULT value) {
    wchar_t name[256];
    const UINT n = value >= 0xC000 && value <= 0xFFFF ? GlobalGetAtomNameW(static_cast<ATOM>(value), name, 256) : 0;
    return std::wstring(name, n);
}

struct Given {
    LRESULT value;
    std::wstring name;  // its atom's, when it was given
    Object* object;
};

class ObjectAnswers : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        dropAnswers(kGrid);
        dropAnswers(kOtherGrid);
        EXPECT_EQ(answersRecorded(), 0);
        CoUninitialize();
    }

    // The answer for object number `i`.
    Given answer(int i, HWND window = kGrid) {
        Object* object = &objects_[i];
        const LRESULT value = LresultFromObject(IID_IUnknown, 0, object);
        EXPECT_GT(value, 0);
        EXPECT_EQ(keepAnswer(window, value, IID_IUnknown, 0), value) << "the answer goes out as it came";
        return {value, atomName(value), object};
    }

    // What AccessibleObjectFromWindow does with an answer: true when it
    // found the very object that the answer was given for.
    static bool readerFinds(const Given& a) {
        IUnknown* found = nullptr;
        if (FAILED(ObjectFromLresult(a.value, IID_IUnknown, 0, reinterpret_cast<void**>(&found))) || !found)
            return false;
        found->Release();
        return found == a.object;
    }

    // The answers whose atoms still carry the names they had: a value and
    // name that came back for a later answer count once.
    static int waiting(const std::vector<Given>& given) {
        std::set<std::pair<LRESULT, std::wstring>> still;
        for (const Given& a : given)
            if (!a.name.empty() && atomName(a.value) == a.name) still.insert({a.value, a.name});
        return static_cast<int>(still.size());
    }

private:
    // Alive until the last answer is let go, after the test.
    Object objects_[kMany];
};

TEST_F(ObjectAnswers, OfAnswersNobodyCollectsOnlyTheNewestWait) {
    std::vector<Given> given;
    for (int i = 0; i < kMany; ++i) given.push_back(answer(i));
    EXPECT_EQ(waiting(given), kAnswersWaiting) << "atoms still taken";
    EXPECT_EQ(answersRecorded(), kAnswersWaiting);
    // The newest first: a stale answer's atom may name a newer one.
    for (int i = kMany - 1; i >= kMany - kAnswersWaiting; --i) EXPECT_TRUE(readerFinds(given[i])) << "answer " << i;
    for (int i = 0; i < kMany - kAnswersWaiting; ++i) EXPECT_FALSE(readerFinds(given[i])) << "answer " << i;
    EXPECT_EQ(waiting(given), 0);
}

TEST_F(ObjectAnswers, AReaderThatCollectsAtOnceAlwaysFindsItsObject) {
    // A collected answer's atom and section handle are given out again, to
    // the next answer under the same name: the record must not take that
    // one for the old answer, still waiting.
    for (int i = 0; i < kMany; ++i) ASSERT_TRUE(readerFinds(answer(i))) << "round " << i;
}

TEST_F(ObjectAnswers, AnAtomThatAReaderCollectedIsLeftToTheNewerAnswerThatTookIt) {
    ASSERT_TRUE(readerFinds(answer(0)));
    // Another handle takes the closed section's place, so that the next
    // answer's atom, most likely the one just freed, gets another name.
    const HANDLE other = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::vector<Given> newer;
    for (int i = 1; i <= kAnswersWaiting; ++i) newer.push_back(answer(i));
    for (int i = 0; i < kAnswersWaiting; ++i) EXPECT_TRUE(readerFinds(newer[i])) << "answer " << i + 1;
    CloseHandle(other);
}

TEST_F(ObjectAnswers, AReaderLateByFewerAnswersThanTheBoundStillFindsItsObject) {
    const Given mine = answer(0);
    for (int i = 1; i < kAnswersWaiting; ++i) answer(i);
    EXPECT_TRUE(readerFinds(mine));
}

TEST_F(ObjectAnswers, DroppingAGridsAnswersLetsGoOfThemAndOfNoOther) {
    std::vector<Given> dropped, kept;
    for (int i = 0; i < 5; ++i) {
        dropped.push_back(answer(i, kGrid));
        kept.push_back(answer(5 + i, kOtherGrid));
    }
    dropAnswers(kGrid);
    EXPECT_EQ(waiting(dropped), 0);
    EXPECT_EQ(answersRecorded(), 5);
    for (const Given& a : kept) EXPECT_TRUE(readerFinds(a));
}

TEST_F(ObjectAnswers, WhatIsNoStringAtomGoesOutUnrecorded) {
    const LRESULT cases[] = {E_FAIL, 0, 5 /* an integer atom */, 0x10000};
    for (LRESULT value : cases) {
        EXPECT_EQ(keepAnswer(kGrid, value, IID_IUnknown, 0), value);
        EXPECT_EQ(answersRecorded(), 0) << value;
    }
}

TEST_F(ObjectAnswers, AnswersOfAnotherThreadGoOutUnrecorded) {
    answer(0);  // this thread answers first, as the grid's does
    const ATOM atom = GlobalAddAtomW(L"object-answers-test-other-thread");
    std::thread([&] { EXPECT_EQ(keepAnswer(kGrid, atom, IID_IUnknown, 0), atom); }).join();
    EXPECT_EQ(answersRecorded(), 1);
    GlobalDeleteAtom(atom);
}

}  // namespace
