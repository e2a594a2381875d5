// object_answers: what the grid's answers to WM_GETOBJECT leave behind,
// bounded. LresultFromObject (and, under Wine, UiaReturnRawElementProvider)
// answers with a global atom that names a marshalled object, and only the
// asker's ObjectFromLresult deletes the atom and lets the object go. An
// asker that never collects its answer leaves the atom taken for as long as
// the session lasts, and a section handle and a reference for as long as the
// program runs: after about 16,000 of them no reader gets an answer and no
// program of the session can add an atom.
//
// keepAnswer records each answer as it is given: its value and its atom's
// name as GlobalGetAtomNameW reads it then. An answer has been collected
// once its atom no longer carries that name, or once a newer answer carries
// the same name (two answers that wait at once never do: one atom could not
// tell them apart). Of the answers not collected, at most kAnswersWaiting
// are kept; past that, the oldest is collected here, with the documented
// ObjectFromLresult, and released, but only while its atom still carries the
// recorded name, so that an atom that a reader collected and the system gave
// to someone else is never touched.
//
//   return keepAnswer(grid, LresultFromObject(IID_IAccessible, wParam, table), IID_IAccessible, wParam);
//   // a reader that collects its answer finds it as before
//   // 20,000 answers nobody collects: 32 atoms stay taken, 19,968 are freed
//   // an error (< 0), 0, or a value that names no atom: returned, not recorded
//   dropAnswers(grid)   at WM_DESTROY: the grid's waiting answers are let go
//
// A reader collects its answer as soon as its SendMessage returns
// (AccessibleObjectFromWindow and UiaNodeFromHandle both do), so the answers
// rightly waiting at one moment are one for each reader asking at that
// moment: a screen reader, a magnifier, a test tool. 32 is far beyond that
// and holds 0.2 % of the atom table.
//
// Answers are recorded only on the first thread that gives one (the grid's);
// the others' are returned unrecorded.
#pragma once

#include <windows.h>

inline constexpr int kAnswersWaiting = 32;

// Returns `answer`, which `window` gives for a WM_GETOBJECT with wParam
// `flags`: an object marshalled for `iid`.
LRESULT keepAnswer(HWND window, LRESULT answer, REFIID iid, WPARAM flags);

// Collects and releases every answer of `window` that still waits.
void dropAnswers(HWND window);

// How many recorded answers may still wait (collected ones not yet noticed
// count too).
int answersRecorded();
