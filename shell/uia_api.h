// uia_api: the parts of UI Automation that Tarvesk uses and MinGW-w64's
// headers lack, declared once, in namespace uia.
//
// Everything comes from Microsoft's published definitions: the interfaces
// (their IIDs and method order) from UIAutomationCore.idl, the identifiers
// from UIAutomationClient.h ("Control Type Identifiers", "Event
// Identifiers"), the node API from UIAutomationCoreApi.h. MinGW-w64 gives
// IRawElementProviderSimple, Fragment and FragmentRoot, NavigateDirection,
// ProviderOptions, UiaRect and the property and pattern ids
// (uiautomationcore.h, uiautomationclient.h); its uiautomationcoreapi.h
// names a parameter `new` and is not included.
//
// uiautomationcore.dll is never imported: Windows XP has none, and a
// program that imports it would not start there. uia::Core holds its
// functions, loaded at run time from the system folder.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

namespace uia {

// ---- Identifiers (UIAutomationClient.h) --------------------------------------

inline constexpr CONTROLTYPEID kDataGridControlType = 50028;
inline constexpr CONTROLTYPEID kDataItemControlType = 50029;
inline constexpr CONTROLTYPEID kHeaderItemControlType = 50035;

inline constexpr EVENTID kFocusChangedEvent = 20005;  // UIA_AutomationFocusChangedEventId

inline constexpr LONG kRootObjectId = -25;  // UiaRootObjectId
inline constexpr int kAppendRuntimeId = 3;  // UiaAppendRuntimeId

inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);  // UIA_E_ELEMENTNOTAVAILABLE
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);     // UIA_E_INVALIDOPERATION
inline constexpr HRESULT kTimeout = static_cast<HRESULT>(0x80131505);              // UIA_E_TIMEOUT

enum RowOrColumnMajor {
    RowOrColumnMajor_RowMajor = 0,
    RowOrColumnMajor_ColumnMajor = 1,
    RowOrColumnMajor_Indeterminate = 2
};

// ---- Provider interfaces (UIAutomationCore.idl) ---------------------------------

// {d6dd68d1-86fd-4332-8666-9abedea2d24c}
inline constexpr GUID kIidSimple = {0xd6dd68d1, 0x86fd, 0x4332, {0x86, 0x66, 0x9a, 0xbe, 0xde, 0xa2, 0xd2, 0x4c}};
// {f7063da8-8359-439c-9297-bbc5299a7d87}
inline constexpr GUID kIidFragment = {0xf7063da8, 0x8359, 0x439c, {0x92, 0x97, 0xbb, 0xc5, 0x29, 0x9a, 0x7d, 0x87}};
// {620ce2a5-ab8f-40a9-86cb-de3c75599b58}
inline constexpr GUID kIidFragmentRoot = {0x620ce2a5, 0xab8f, 0x40a9, {0x86, 0xcb, 0xde, 0x3c, 0x75, 0x59, 0x9b, 0x58}};
// {b17d6187-0907-464b-a168-0ef17a1572b1}
inline constexpr GUID kIidGrid = {0xb17d6187, 0x0907, 0x464b, {0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1}};
// {d02541f1-fb81-4d64-ae32-f520f8a6dbd1}
inline constexpr GUID kIidGridItem = {0xd02541f1, 0xfb81, 0x4d64, {0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1}};
// {9c860395-97b3-490a-b52a-858cc22af166}
inline constexpr GUID kIidTable = {0x9c860395, 0x97b3, 0x490a, {0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66}};
// {b9734fa6-771f-4d78-9c90-2517999349cd}
inline constexpr GUID kIidTableItem = {0xb9734fa6, 0x771f, 0x4d78, {0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd}};
// {fb8b03af-3bdf-48d4-bd36-1a65793be168}
inline constexpr GUID kIidSelection = {0xfb8b03af, 0x3bdf, 0x48d4, {0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68}};
// {2acad808-b2d4-452d-a407-91ff1ad167b2}
inline constexpr GUID kIidSelectionItem = {
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};

struct IGridProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetItem(int row, int column, IRawElementProviderSimple** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowCount(int* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnCount(int* count) = 0;
};

struct IGridItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Row(int* row) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Column(int* column) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ColumnSpan(int* span) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainingGrid(IRawElementProviderSimple** grid) = 0;
};

// Headers are arrays (SAFEARRAY of VT_UNKNOWN) of IRawElementProviderSimple.
struct ITableProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaders(SAFEARRAY** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaders(SAFEARRAY** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RowOrColumnMajor(RowOrColumnMajor* major) = 0;
};

struct ITableItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetRowHeaderItems(SAFEARRAY** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColumnHeaderItems(SAFEARRAY** headers) = 0;
};

struct ISelectionProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** selection) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanSelectMultiple(BOOL* multiple) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelectionRequired(BOOL* required) = 0;
};

struct ISelectionItemProvider : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Select() = 0;
    virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** container) = 0;
};

// ---- The node API, for clients (UIAutomationCoreApi.h) ---------------------------

DECLARE_HANDLE(HUIANODE);

enum ConditionType { ConditionType_True = 0, ConditionType_False = 1 };
enum TreeScope { TreeScope_Element = 0x1, TreeScope_Children = 0x2 };
enum AutomationElementMode { AutomationElementMode_None = 0, AutomationElementMode_Full = 1 };

struct UiaCondition {
    ConditionType conditionType;
};

struct UiaCacheRequest {
    UiaCondition* viewCondition;
    TreeScope scope;
    PROPERTYID* properties;
    int propertyCount;
    PATTERNID* patterns;
    int patternCount;
    AutomationElementMode mode;
};

using NodeFromHandleFn = HRESULT(WINAPI*)(HWND, HUIANODE*);
using GetPropertyValueFn = HRESULT(WINAPI*)(HUIANODE, PROPERTYID, VARIANT*);
// The data that comes back is a 2-D SAFEARRAY of VARIANTs: one row per
// element found, the node itself in column 0 (UiaHUiaNodeFromVariant).
using NavigateFn = HRESULT(WINAPI*)(HUIANODE, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*);
using NodeFromVariantFn = HRESULT(WINAPI*)(VARIANT*, HUIANODE*);
using NodeReleaseFn = BOOL(WINAPI*)(HUIANODE);

// ---- The provider's side (UIAutomationCoreApi.h) ----------------------------------

// The functions that a provider calls, each null when missing.
struct Core {
    LRESULT(WINAPI* returnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**);
    HRESULT(WINAPI* raiseAutomationEvent)(IRawElementProviderSimple*, EVENTID);
    HRESULT(WINAPI* raisePropertyChangedEvent)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT);
    BOOL(WINAPI* clientsAreListening)();

    // Answers WM_GETOBJECT only when it has the first two.
    bool usable() const { return returnRawElementProvider && hostProviderFromHwnd; }
};

}  // namespace uia
