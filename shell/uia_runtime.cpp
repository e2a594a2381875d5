/*
 * Binds, at first use, the provider functions of uiautomationcore.dll and five oleaut32 functions,
 * each into a function-local static, and builds from them the VARIANTs and SAFEARRAYs that
 * elements hand out. uiaCore checks the test override on every call, so useUiaCore takes effect
 * even after the system's functions were loaded. The value helpers call oleAut() directly, so
 * callers check uiaValuesUsable first.
 */
#include "shell/uia_runtime.h"

#include "platform/win32_fonts.h"

namespace {

// The pointer type is deduced from the field, so each name is looked up with the exact signature
// that its field declares.
template <typename Function>
void bind(HMODULE library, const char* name, Function& function) {
    function = libraryFunction<Function>(library, name);
}

uia::Core loadCore() {
    uia::Core core{};
    HMODULE library = loadSystemLibrary(L"uiautomationcore.dll");
    // Without the library every field stays null, and usable() then reports false.
    if (!library) return core;
    bind(library, "UiaReturnRawElementProvider", core.returnRawElementProvider);
    bind(library, "UiaHostProviderFromHwnd", core.hostProviderFromHwnd);
    bind(library, "UiaRaiseAutomationEvent", core.raiseAutomationEvent);
    bind(library, "UiaRaiseAutomationPropertyChangedEvent", core.raisePropertyChangedEvent);
    bind(library, "UiaClientsAreListening", core.clientsAreListening);
    return core;
}

const uia::Core* g_testCore = nullptr;

// oleaut32, loaded as the MSAA side loads it.
struct OleAut {
    decltype(&SysAllocStringLen) sysAllocStringLen;
    decltype(&SysFreeString) sysFreeString;
    decltype(&SafeArrayCreateVector) safeArrayCreateVector;
    decltype(&SafeArrayPutElement) safeArrayPutElement;
    decltype(&SafeArrayDestroy) safeArrayDestroy;
};

const OleAut& oleAut() {
    static const OleAut functions = [] {
        OleAut f{};
        HMODULE library = loadSystemLibrary(L"oleaut32.dll");
        bind(library, "SysAllocStringLen", f.sysAllocStringLen);
        bind(library, "SysFreeString", f.sysFreeString);
        bind(library, "SafeArrayCreateVector", f.safeArrayCreateVector);
        bind(library, "SafeArrayPutElement", f.safeArrayPutElement);
        bind(library, "SafeArrayDestroy", f.safeArrayDestroy);
        return f;
    }();
    return functions;
}

// A vector of `type` with the `n` items that item(i) points to (what
// SafeArrayPutElement takes: a VT_I4's address, a VT_UNKNOWN itself); no
// array on any failure.
template <typename Item>
HRESULT vector(VARTYPE type, int n, Item item, SAFEARRAY** out) {
    const OleAut& ole = oleAut();
    SAFEARRAY* array = ole.safeArrayCreateVector(type, 0, static_cast<ULONG>(n));
    if (!array) return E_OUTOFMEMORY;
    for (LONG i = 0; i < n; ++i) {
        // SafeArrayPutElement copies the item into the array, adding a reference for VT_UNKNOWN,
        // before item(i) is called again; that is why intArray can reuse one LONG for every
        // element. Any failure is reported as E_OUTOFMEMORY.
        if (FAILED(ole.safeArrayPutElement(array, &i, item(i)))) {
            // Destroying the array releases whatever was already put in it, and *out is never
            // written on failure.
            ole.safeArrayDestroy(array);
            return E_OUTOFMEMORY;
        }
    }
    *out = array;
    return S_OK;
}

}  // namespace

const uia::Core& uiaCore() {
    if (g_testCore) return *g_testCore;
    static const uia::Core core = loadCore();
    return core;
}

void useUiaCore(const uia::Core* core) { g_testCore = core; }

bool uiaValuesUsable() {
    const OleAut& f = oleAut();
    return f.sysAllocStringLen && f.sysFreeString && f.safeArrayCreateVector && f.safeArrayPutElement &&
           f.safeArrayDestroy;
}

void setBool(VARIANT* v, bool value) {
    v->vt = VT_BOOL;
    v->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void setInt(VARIANT* v, int value) {
    v->vt = VT_I4;
    v->lVal = value;
}

HRESULT setString(VARIANT* v, const std::wstring& text) {
    BSTR b = oleAut().sysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!b) return E_OUTOFMEMORY;
    v->vt = VT_BSTR;
    v->bstrVal = b;
    return S_OK;
}

void clearValue(VARIANT* v) {
    // Only a VT_BSTR is freed; any other type is just marked VT_EMPTY.
    if (v->vt == VT_BSTR) oleAut().sysFreeString(v->bstrVal);
    v->vt = VT_EMPTY;
}

HRESULT intArray(const int* values, int n, SAFEARRAY** out) {
    // For {3, 1, 47}, value becomes 3 and its address is handed over, and the array copies 3 into
    // index 0. Value is then overwritten with 1 for index 1, and so on.
    LONG value = 0;
    return vector(
        VT_I4, n, [&](LONG i) -> void* { return &(value = values[i]); }, out);
}

HRESULT unknownArray(IUnknown* const* items, int n, SAFEARRAY** out) {
    return vector(
        VT_UNKNOWN, n, [&](LONG i) -> void* { return items[i]; }, out);
}
