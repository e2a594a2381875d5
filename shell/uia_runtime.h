// uia_runtime: what UI Automation's elements need at run time, loaded from
// the system folder when first asked for, never imported (Windows XP has no
// uiautomationcore.dll): the library's functions, and oleaut32's strings
// and arrays for the values that the elements give.
//
//   uiaCore().usable()                   -> false on Windows XP
//   setString(&v, L"1091.36")            -> S_OK, v a VT_BSTR; clearValue(&v) frees it
//   intArray({3, 1, 47}, 3, &ids)         -> S_OK, a SAFEARRAY of VT_I4
#pragma once

#include <windows.h>

#include <string>

#include "shell/uia_api.h"

// The library's functions: the system's, loaded at the first call, or the
// ones that useUiaCore put in their place.
const uia::Core& uiaCore();

// Tests put their own functions in place (all null: a system without the
// library); nullptr gives the system's back.
void useUiaCore(const uia::Core* core);

// Whether oleaut32 gives every function below; they may be called only then.
bool uiaValuesUsable();

void setBool(VARIANT* v, bool value);
void setInt(VARIANT* v, int value);
HRESULT setString(VARIANT* v, const std::wstring& text);  // E_OUTOFMEMORY, v untouched
void clearValue(VARIANT* v);                              // frees a string, leaves VT_EMPTY

// SAFEARRAYs of VT_I4 and of VT_UNKNOWN (each item gets the array's own
// reference); E_OUTOFMEMORY and no array when one cannot be made.
HRESULT intArray(const int* values, int n, SAFEARRAY** out);
HRESULT unknownArray(IUnknown* const* items, int n, SAFEARRAY** out);
