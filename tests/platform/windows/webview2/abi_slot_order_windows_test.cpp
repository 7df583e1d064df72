// Every declared slot is called through its raw vtable number from the
// published tables below (not through the declarations), on the stand-in's
// objects and on handlers made by make_handler; the method that ran must be
// the one the table names. A declaration that drifts from the tables, or an
// IID that differs, fails here.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "platform/windows/webview2/abi.h"
#include "platform/windows/webview2/com_ptr.h"
#include "platform/windows/webview2/environment_options.h"
#include "platform/windows/webview2/handler.h"
#include "standin_runtime.h"

namespace veskor::webview2 {
namespace {

// One published interface. The base column links the rows into inheritance chains that the main
// test follows by name, so it must repeat another row's name exactly or be "IUnknown".
struct InterfaceRow {
  const char* name;
  const char* iid;
  // "IUnknown" has no row of its own, and that is what ends the walk up a chain.
  const char* base;
  // Counts inherited slots as well, so the last valid slot is one less. ICoreWebView2_2 has 68:
  // the 61 of ICoreWebView2 plus its own seven, numbered 61 to 67.
  int total_slots;
};
// One method, listed only under the interface that introduces it; derived interfaces reach it
// through their base column. The rows of one interface must stand in ascending slot order without
// gaps, because the main test counts along as it reads them.
struct SlotRow {
  const char* declared_in;
  // An index into the full vtable, not one relative to declared_in. Slots 0 to 2 belong to
  // IUnknown, so an interface directly on top of it starts at 3, while ICoreWebView2Settings2
  // starts at 21, after the slots of ICoreWebView2Settings.
  int slot;
  const char* method;
};

// Interfaces: name, IID, base, total slots (with IUnknown's three).
constexpr InterfaceRow interfaces[] = {
    {"ICoreWebView2Environment", "{B96D755E-0319-4E92-A296-23436F46A1FC}", "IUnknown", 8},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", "{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}", "IUnknown",
     4},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", "{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}", "IUnknown",
     4},
    {"ICoreWebView2Controller", "{4D00C0D1-9434-4EB6-8078-8697A560334F}", "IUnknown", 26},
    {"ICoreWebView2", "{76ECEACB-0462-4D94-AC83-423A6793775E}", "IUnknown", 61},
    {"ICoreWebView2_2", "{9E8F0CF8-E670-4B5E-B2BC-73E061E3184C}", "ICoreWebView2", 68},
    {"ICoreWebView2_3", "{A0D6DF20-3B92-416D-AA0C-437A9C727857}", "ICoreWebView2_2", 73},
    {"ICoreWebView2_4", "{20D02D59-6DF2-42DC-BD06-F98A694B1302}", "ICoreWebView2_3", 77},
    {"ICoreWebView2_5", "{BEDB11B8-D63C-11EB-B8BC-0242AC130003}", "ICoreWebView2_4", 79},
    {"ICoreWebView2_6", "{499AADAC-D92C-4589-8A75-111BFC167795}", "ICoreWebView2_5", 80},
    {"ICoreWebView2_7", "{79C24D83-09A3-45AE-9418-487F32A58740}", "ICoreWebView2_6", 81},
    {"ICoreWebView2_8", "{E9632730-6E1E-43AB-B7B8-7B2C9E62E094}", "ICoreWebView2_7", 88},
    {"ICoreWebView2_9", "{4D7B2EAB-9FDC-468D-B998-A9260B5ED651}", "ICoreWebView2_8", 97},
    {"ICoreWebView2_10", "{B1690564-6F5A-4983-8E48-31D1143FECDB}", "ICoreWebView2_9", 99},
    {"ICoreWebView2_11", "{0BE78E56-C193-4051-B943-23B460C08BDB}", "ICoreWebView2_10", 102},
    {"ICoreWebView2_12", "{35D69927-BCFA-4566-9349-6B3E0D154CAC}", "ICoreWebView2_11", 105},
    {"ICoreWebView2_13", "{F75F09A8-667E-4983-88D6-C8773F315E84}", "ICoreWebView2_12", 106},
    {"ICoreWebView2_14", "{6DAA4F10-4A90-4753-8898-77C5DF534165}", "ICoreWebView2_13", 109},
    {"ICoreWebView2_15", "{517B2D1D-7DAE-4A66-A4F4-10352FFB9518}", "ICoreWebView2_14", 113},
    {"ICoreWebView2_16", "{0EB34DC9-9F91-41E1-8639-95CD5943906B}", "ICoreWebView2_15", 116},
    {"ICoreWebView2_17", "{702E75D4-FD44-434D-9D70-1A68A6B1192A}", "ICoreWebView2_16", 117},
    {"ICoreWebView2_18", "{7A626017-28BE-49B2-B865-3BA2B3522D90}", "ICoreWebView2_17", 119},
    {"ICoreWebView2_19", "{6921F954-79B0-437F-A997-C85811897C68}", "ICoreWebView2_18", 121},
    {"ICoreWebView2_20", "{B4BC1926-7305-11EE-B962-0242AC120002}", "ICoreWebView2_19", 122},
    {"ICoreWebView2_21", "{C4980DEA-587B-43B9-8143-3EF3BF552D95}", "ICoreWebView2_20", 123},
    {"ICoreWebView2_22", "{DB75DFC7-A857-4632-A398-6969DDE26C0A}", "ICoreWebView2_21", 125},
    {"ICoreWebView2Settings", "{E562E4F0-D7FA-43AC-8D71-C05150499F00}", "IUnknown", 21},
    {"ICoreWebView2Settings2", "{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}", "ICoreWebView2Settings", 23},
    {"ICoreWebView2Settings3", "{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}", "ICoreWebView2Settings2", 25},
    {"ICoreWebView2NavigationStartingEventArgs", "{5B495469-E119-438A-9B18-7604F25F2E49}", "IUnknown", 10},
    {"ICoreWebView2NavigationStartingEventHandler", "{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}", "IUnknown", 4},
    {"ICoreWebView2ContentLoadingEventArgs", "{0C8A1275-9B6B-4901-87AD-70DF25BAFA6E}", "IUnknown", 5},
    {"ICoreWebView2ContentLoadingEventHandler", "{364471E7-F2BE-4910-BDBA-D72077D51C4B}", "IUnknown", 4},
    {"ICoreWebView2NewWindowRequestedEventArgs", "{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}", "IUnknown", 11},
    {"ICoreWebView2NewWindowRequestedEventHandler", "{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}", "IUnknown", 4},
    {"ICoreWebView2Deferral", "{C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}", "IUnknown", 4},
    {"ICoreWebView2WebMessageReceivedEventArgs", "{0F99A40C-E962-4207-9E92-E3D542EFF849}", "IUnknown", 6},
    {"ICoreWebView2WebMessageReceivedEventHandler", "{57213F19-00E6-49FA-8E07-898EA01ECBD2}", "IUnknown", 4},
    {"ICoreWebView2WebResourceRequestedEventArgs", "{453E667F-12C7-49D4-BE6D-DDBE7956F57A}", "IUnknown", 8},
    {"ICoreWebView2WebResourceRequestedEventHandler", "{AB00B74C-15F1-4646-80E8-E76341D25D71}", "IUnknown", 4},
    {"ICoreWebView2WebResourceRequest", "{97055CD4-512C-4264-8B5F-E3F446CEA6A5}", "IUnknown", 10},
    {"ICoreWebView2WebResourceResponse", "{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}", "IUnknown", 10},
    {"ICoreWebView2HttpRequestHeaders", "{E86CAC0E-5523-465C-B536-8FB9FC8C8C60}", "IUnknown", 9},
    {"ICoreWebView2HttpResponseHeaders", "{03C5FF5A-9B45-4A88-881C-89A9F328619C}", "IUnknown", 8},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", "{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}",
     "IUnknown", 4},
    {"ICoreWebView2FrameCreatedEventHandler", "{38059770-9BAA-11EB-A8B3-0242AC130003}", "IUnknown", 4},
    {"ICoreWebView2FrameCreatedEventArgs", "{4D6E7B5E-9BAA-11EB-A8B3-0242AC130003}", "IUnknown", 4},
    {"ICoreWebView2Frame", "{F1131A5E-9BA9-11EB-A8B3-0242AC130003}", "IUnknown", 11},
    {"ICoreWebView2Frame2", "{7A6A5834-D185-4DBF-B63F-4A9BC43107D4}", "ICoreWebView2Frame", 24},
    {"ICoreWebView2FrameWebMessageReceivedEventHandler", "{E371E005-6D1D-4517-934B-A8F1629C62A5}", "IUnknown", 4},
};
// Slots: the interface that declared the method, slot, method.
constexpr SlotRow slots[] = {
    {"ICoreWebView2Environment", 3, "CreateCoreWebView2Controller"},
    {"ICoreWebView2Environment", 4, "CreateWebResourceResponse"},
    {"ICoreWebView2Environment", 5, "get_BrowserVersionString"},
    {"ICoreWebView2Environment", 6, "add_NewBrowserVersionAvailable"},
    {"ICoreWebView2Environment", 7, "remove_NewBrowserVersionAvailable"},
    {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", 3, "Invoke"},
    {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", 3, "Invoke"},
    {"ICoreWebView2Controller", 3, "get_IsVisible"},
    {"ICoreWebView2Controller", 4, "put_IsVisible"},
    {"ICoreWebView2Controller", 5, "get_Bounds"},
    {"ICoreWebView2Controller", 6, "put_Bounds"},
    {"ICoreWebView2Controller", 7, "get_ZoomFactor"},
    {"ICoreWebView2Controller", 8, "put_ZoomFactor"},
    {"ICoreWebView2Controller", 9, "add_ZoomFactorChanged"},
    {"ICoreWebView2Controller", 10, "remove_ZoomFactorChanged"},
    {"ICoreWebView2Controller", 11, "SetBoundsAndZoomFactor"},
    {"ICoreWebView2Controller", 12, "MoveFocus"},
    {"ICoreWebView2Controller", 13, "add_MoveFocusRequested"},
    {"ICoreWebView2Controller", 14, "remove_MoveFocusRequested"},
    {"ICoreWebView2Controller", 15, "add_GotFocus"},
    {"ICoreWebView2Controller", 16, "remove_GotFocus"},
    {"ICoreWebView2Controller", 17, "add_LostFocus"},
    {"ICoreWebView2Controller", 18, "remove_LostFocus"},
    {"ICoreWebView2Controller", 19, "add_AcceleratorKeyPressed"},
    {"ICoreWebView2Controller", 20, "remove_AcceleratorKeyPressed"},
    {"ICoreWebView2Controller", 21, "get_ParentWindow"},
    {"ICoreWebView2Controller", 22, "put_ParentWindow"},
    {"ICoreWebView2Controller", 23, "NotifyParentWindowPositionChanged"},
    {"ICoreWebView2Controller", 24, "Close"},
    {"ICoreWebView2Controller", 25, "get_CoreWebView2"},
    {"ICoreWebView2", 3, "get_Settings"},
    {"ICoreWebView2", 4, "get_Source"},
    {"ICoreWebView2", 5, "Navigate"},
    {"ICoreWebView2", 6, "NavigateToString"},
    {"ICoreWebView2", 7, "add_NavigationStarting"},
    {"ICoreWebView2", 8, "remove_NavigationStarting"},
    {"ICoreWebView2", 9, "add_ContentLoading"},
    {"ICoreWebView2", 10, "remove_ContentLoading"},
    {"ICoreWebView2", 11, "add_SourceChanged"},
    {"ICoreWebView2", 12, "remove_SourceChanged"},
    {"ICoreWebView2", 13, "add_HistoryChanged"},
    {"ICoreWebView2", 14, "remove_HistoryChanged"},
    {"ICoreWebView2", 15, "add_NavigationCompleted"},
    {"ICoreWebView2", 16, "remove_NavigationCompleted"},
    {"ICoreWebView2", 17, "add_FrameNavigationStarting"},
    {"ICoreWebView2", 18, "remove_FrameNavigationStarting"},
    {"ICoreWebView2", 19, "add_FrameNavigationCompleted"},
    {"ICoreWebView2", 20, "remove_FrameNavigationCompleted"},
    {"ICoreWebView2", 21, "add_ScriptDialogOpening"},
    {"ICoreWebView2", 22, "remove_ScriptDialogOpening"},
    {"ICoreWebView2", 23, "add_PermissionRequested"},
    {"ICoreWebView2", 24, "remove_PermissionRequested"},
    {"ICoreWebView2", 25, "add_ProcessFailed"},
    {"ICoreWebView2", 26, "remove_ProcessFailed"},
    {"ICoreWebView2", 27, "AddScriptToExecuteOnDocumentCreated"},
    {"ICoreWebView2", 28, "RemoveScriptToExecuteOnDocumentCreated"},
    {"ICoreWebView2", 29, "ExecuteScript"},
    {"ICoreWebView2", 30, "CapturePreview"},
    {"ICoreWebView2", 31, "Reload"},
    {"ICoreWebView2", 32, "PostWebMessageAsJson"},
    {"ICoreWebView2", 33, "PostWebMessageAsString"},
    {"ICoreWebView2", 34, "add_WebMessageReceived"},
    {"ICoreWebView2", 35, "remove_WebMessageReceived"},
    {"ICoreWebView2", 36, "CallDevToolsProtocolMethod"},
    {"ICoreWebView2", 37, "get_BrowserProcessId"},
    {"ICoreWebView2", 38, "get_CanGoBack"},
    {"ICoreWebView2", 39, "get_CanGoForward"},
    {"ICoreWebView2", 40, "GoBack"},
    {"ICoreWebView2", 41, "GoForward"},
    {"ICoreWebView2", 42, "GetDevToolsProtocolEventReceiver"},
    {"ICoreWebView2", 43, "Stop"},
    {"ICoreWebView2", 44, "add_NewWindowRequested"},
    {"ICoreWebView2", 45, "remove_NewWindowRequested"},
    {"ICoreWebView2", 46, "add_DocumentTitleChanged"},
    {"ICoreWebView2", 47, "remove_DocumentTitleChanged"},
    {"ICoreWebView2", 48, "get_DocumentTitle"},
    {"ICoreWebView2", 49, "AddHostObjectToScript"},
    {"ICoreWebView2", 50, "RemoveHostObjectFromScript"},
    {"ICoreWebView2", 51, "OpenDevToolsWindow"},
    {"ICoreWebView2", 52, "add_ContainsFullScreenElementChanged"},
    {"ICoreWebView2", 53, "remove_ContainsFullScreenElementChanged"},
    {"ICoreWebView2", 54, "get_ContainsFullScreenElement"},
    {"ICoreWebView2", 55, "add_WebResourceRequested"},
    {"ICoreWebView2", 56, "remove_WebResourceRequested"},
    {"ICoreWebView2", 57, "AddWebResourceRequestedFilter"},
    {"ICoreWebView2", 58, "RemoveWebResourceRequestedFilter"},
    {"ICoreWebView2", 59, "add_WindowCloseRequested"},
    {"ICoreWebView2", 60, "remove_WindowCloseRequested"},
    {"ICoreWebView2_2", 61, "add_WebResourceResponseReceived"},
    {"ICoreWebView2_2", 62, "remove_WebResourceResponseReceived"},
    {"ICoreWebView2_2", 63, "NavigateWithWebResourceRequest"},
    {"ICoreWebView2_2", 64, "add_DOMContentLoaded"},
    {"ICoreWebView2_2", 65, "remove_DOMContentLoaded"},
    {"ICoreWebView2_2", 66, "get_CookieManager"},
    {"ICoreWebView2_2", 67, "get_Environment"},
    {"ICoreWebView2_3", 68, "TrySuspend"},
    {"ICoreWebView2_3", 69, "Resume"},
    {"ICoreWebView2_3", 70, "get_IsSuspended"},
    {"ICoreWebView2_3", 71, "SetVirtualHostNameToFolderMapping"},
    {"ICoreWebView2_3", 72, "ClearVirtualHostNameToFolderMapping"},
    {"ICoreWebView2_4", 73, "add_FrameCreated"},
    {"ICoreWebView2_4", 74, "remove_FrameCreated"},
    {"ICoreWebView2_4", 75, "add_DownloadStarting"},
    {"ICoreWebView2_4", 76, "remove_DownloadStarting"},
    {"ICoreWebView2_5", 77, "add_ClientCertificateRequested"},
    {"ICoreWebView2_5", 78, "remove_ClientCertificateRequested"},
    {"ICoreWebView2_6", 79, "OpenTaskManagerWindow"},
    {"ICoreWebView2_7", 80, "PrintToPdf"},
    {"ICoreWebView2_8", 81, "add_IsMutedChanged"},
    {"ICoreWebView2_8", 82, "remove_IsMutedChanged"},
    {"ICoreWebView2_8", 83, "get_IsMuted"},
    {"ICoreWebView2_8", 84, "put_IsMuted"},
    {"ICoreWebView2_8", 85, "add_IsDocumentPlayingAudioChanged"},
    {"ICoreWebView2_8", 86, "remove_IsDocumentPlayingAudioChanged"},
    {"ICoreWebView2_8", 87, "get_IsDocumentPlayingAudio"},
    {"ICoreWebView2_9", 88, "add_IsDefaultDownloadDialogOpenChanged"},
    {"ICoreWebView2_9", 89, "remove_IsDefaultDownloadDialogOpenChanged"},
    {"ICoreWebView2_9", 90, "get_IsDefaultDownloadDialogOpen"},
    {"ICoreWebView2_9", 91, "OpenDefaultDownloadDialog"},
    {"ICoreWebView2_9", 92, "CloseDefaultDownloadDialog"},
    {"ICoreWebView2_9", 93, "get_DefaultDownloadDialogCornerAlignment"},
    {"ICoreWebView2_9", 94, "put_DefaultDownloadDialogCornerAlignment"},
    {"ICoreWebView2_9", 95, "get_DefaultDownloadDialogMargin"},
    {"ICoreWebView2_9", 96, "put_DefaultDownloadDialogMargin"},
    {"ICoreWebView2_10", 97, "add_BasicAuthenticationRequested"},
    {"ICoreWebView2_10", 98, "remove_BasicAuthenticationRequested"},
    {"ICoreWebView2_11", 99, "CallDevToolsProtocolMethodForSession"},
    {"ICoreWebView2_11", 100, "add_ContextMenuRequested"},
    {"ICoreWebView2_11", 101, "remove_ContextMenuRequested"},
    {"ICoreWebView2_12", 102, "add_StatusBarTextChanged"},
    {"ICoreWebView2_12", 103, "remove_StatusBarTextChanged"},
    {"ICoreWebView2_12", 104, "get_StatusBarText"},
    {"ICoreWebView2_13", 105, "get_Profile"},
    {"ICoreWebView2_14", 106, "add_ServerCertificateErrorDetected"},
    {"ICoreWebView2_14", 107, "remove_ServerCertificateErrorDetected"},
    {"ICoreWebView2_14", 108, "ClearServerCertificateErrorActions"},
    {"ICoreWebView2_15", 109, "add_FaviconChanged"},
    {"ICoreWebView2_15", 110, "remove_FaviconChanged"},
    {"ICoreWebView2_15", 111, "get_FaviconUri"},
    {"ICoreWebView2_15", 112, "GetFavicon"},
    {"ICoreWebView2_16", 113, "Print"},
    {"ICoreWebView2_16", 114, "ShowPrintUI"},
    {"ICoreWebView2_16", 115, "PrintToPdfStream"},
    {"ICoreWebView2_17", 116, "PostSharedBufferToScript"},
    {"ICoreWebView2_18", 117, "add_LaunchingExternalUriScheme"},
    {"ICoreWebView2_18", 118, "remove_LaunchingExternalUriScheme"},
    {"ICoreWebView2_19", 119, "get_MemoryUsageTargetLevel"},
    {"ICoreWebView2_19", 120, "put_MemoryUsageTargetLevel"},
    {"ICoreWebView2_20", 121, "get_FrameId"},
    {"ICoreWebView2_21", 122, "ExecuteScriptWithResult"},
    {"ICoreWebView2_22", 123, "AddWebResourceRequestedFilterWithRequestSourceKinds"},
    {"ICoreWebView2_22", 124, "RemoveWebResourceRequestedFilterWithRequestSourceKinds"},
    {"ICoreWebView2Settings", 3, "get_IsScriptEnabled"},
    {"ICoreWebView2Settings", 4, "put_IsScriptEnabled"},
    {"ICoreWebView2Settings", 5, "get_IsWebMessageEnabled"},
    {"ICoreWebView2Settings", 6, "put_IsWebMessageEnabled"},
    {"ICoreWebView2Settings", 7, "get_AreDefaultScriptDialogsEnabled"},
    {"ICoreWebView2Settings", 8, "put_AreDefaultScriptDialogsEnabled"},
    {"ICoreWebView2Settings", 9, "get_IsStatusBarEnabled"},
    {"ICoreWebView2Settings", 10, "put_IsStatusBarEnabled"},
    {"ICoreWebView2Settings", 11, "get_AreDevToolsEnabled"},
    {"ICoreWebView2Settings", 12, "put_AreDevToolsEnabled"},
    {"ICoreWebView2Settings", 13, "get_AreDefaultContextMenusEnabled"},
    {"ICoreWebView2Settings", 14, "put_AreDefaultContextMenusEnabled"},
    {"ICoreWebView2Settings", 15, "get_AreHostObjectsAllowed"},
    {"ICoreWebView2Settings", 16, "put_AreHostObjectsAllowed"},
    {"ICoreWebView2Settings", 17, "get_IsZoomControlEnabled"},
    {"ICoreWebView2Settings", 18, "put_IsZoomControlEnabled"},
    {"ICoreWebView2Settings", 19, "get_IsBuiltInErrorPageEnabled"},
    {"ICoreWebView2Settings", 20, "put_IsBuiltInErrorPageEnabled"},
    {"ICoreWebView2Settings2", 21, "get_UserAgent"},
    {"ICoreWebView2Settings2", 22, "put_UserAgent"},
    {"ICoreWebView2Settings3", 23, "get_AreBrowserAcceleratorKeysEnabled"},
    {"ICoreWebView2Settings3", 24, "put_AreBrowserAcceleratorKeysEnabled"},
    {"ICoreWebView2NavigationStartingEventArgs", 3, "get_Uri"},
    {"ICoreWebView2NavigationStartingEventArgs", 4, "get_IsUserInitiated"},
    {"ICoreWebView2NavigationStartingEventArgs", 5, "get_IsRedirected"},
    {"ICoreWebView2NavigationStartingEventArgs", 6, "get_RequestHeaders"},
    {"ICoreWebView2NavigationStartingEventArgs", 7, "get_Cancel"},
    {"ICoreWebView2NavigationStartingEventArgs", 8, "put_Cancel"},
    {"ICoreWebView2NavigationStartingEventArgs", 9, "get_NavigationId"},
    {"ICoreWebView2NavigationStartingEventHandler", 3, "Invoke"},
    {"ICoreWebView2ContentLoadingEventArgs", 3, "get_IsErrorPage"},
    {"ICoreWebView2ContentLoadingEventArgs", 4, "get_NavigationId"},
    {"ICoreWebView2ContentLoadingEventHandler", 3, "Invoke"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 3, "get_Uri"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 4, "put_NewWindow"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 5, "get_NewWindow"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 6, "put_Handled"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 7, "get_Handled"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 8, "get_IsUserInitiated"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 9, "GetDeferral"},
    {"ICoreWebView2NewWindowRequestedEventArgs", 10, "get_WindowFeatures"},
    {"ICoreWebView2NewWindowRequestedEventHandler", 3, "Invoke"},
    {"ICoreWebView2Deferral", 3, "Complete"},
    {"ICoreWebView2WebMessageReceivedEventArgs", 3, "get_Source"},
    {"ICoreWebView2WebMessageReceivedEventArgs", 4, "get_WebMessageAsJson"},
    {"ICoreWebView2WebMessageReceivedEventArgs", 5, "TryGetWebMessageAsString"},
    {"ICoreWebView2WebMessageReceivedEventHandler", 3, "Invoke"},
    {"ICoreWebView2WebResourceRequestedEventArgs", 3, "get_Request"},
    {"ICoreWebView2WebResourceRequestedEventArgs", 4, "get_Response"},
    {"ICoreWebView2WebResourceRequestedEventArgs", 5, "put_Response"},
    {"ICoreWebView2WebResourceRequestedEventArgs", 6, "GetDeferral"},
    {"ICoreWebView2WebResourceRequestedEventArgs", 7, "get_ResourceContext"},
    {"ICoreWebView2WebResourceRequestedEventHandler", 3, "Invoke"},
    {"ICoreWebView2WebResourceRequest", 3, "get_Uri"},
    {"ICoreWebView2WebResourceRequest", 4, "put_Uri"},
    {"ICoreWebView2WebResourceRequest", 5, "get_Method"},
    {"ICoreWebView2WebResourceRequest", 6, "put_Method"},
    {"ICoreWebView2WebResourceRequest", 7, "get_Content"},
    {"ICoreWebView2WebResourceRequest", 8, "put_Content"},
    {"ICoreWebView2WebResourceRequest", 9, "get_Headers"},
    {"ICoreWebView2WebResourceResponse", 3, "get_Content"},
    {"ICoreWebView2WebResourceResponse", 4, "put_Content"},
    {"ICoreWebView2WebResourceResponse", 5, "get_Headers"},
    {"ICoreWebView2WebResourceResponse", 6, "get_StatusCode"},
    {"ICoreWebView2WebResourceResponse", 7, "put_StatusCode"},
    {"ICoreWebView2WebResourceResponse", 8, "get_ReasonPhrase"},
    {"ICoreWebView2WebResourceResponse", 9, "put_ReasonPhrase"},
    {"ICoreWebView2HttpRequestHeaders", 3, "GetHeader"},
    {"ICoreWebView2HttpRequestHeaders", 4, "GetHeaders"},
    {"ICoreWebView2HttpRequestHeaders", 5, "Contains"},
    {"ICoreWebView2HttpRequestHeaders", 6, "SetHeader"},
    {"ICoreWebView2HttpRequestHeaders", 7, "RemoveHeader"},
    {"ICoreWebView2HttpRequestHeaders", 8, "GetIterator"},
    {"ICoreWebView2HttpResponseHeaders", 3, "AppendHeader"},
    {"ICoreWebView2HttpResponseHeaders", 4, "Contains"},
    {"ICoreWebView2HttpResponseHeaders", 5, "GetHeader"},
    {"ICoreWebView2HttpResponseHeaders", 6, "GetHeaders"},
    {"ICoreWebView2HttpResponseHeaders", 7, "GetIterator"},
    {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", 3, "Invoke"},
    {"ICoreWebView2FrameCreatedEventHandler", 3, "Invoke"},
    {"ICoreWebView2FrameCreatedEventArgs", 3, "get_Frame"},
    {"ICoreWebView2Frame", 3, "get_Name"},
    {"ICoreWebView2Frame", 4, "add_NameChanged"},
    {"ICoreWebView2Frame", 5, "remove_NameChanged"},
    {"ICoreWebView2Frame", 6, "AddHostObjectToScriptWithOrigins"},
    {"ICoreWebView2Frame", 7, "RemoveHostObjectFromScript"},
    {"ICoreWebView2Frame", 8, "add_Destroyed"},
    {"ICoreWebView2Frame", 9, "remove_Destroyed"},
    {"ICoreWebView2Frame", 10, "IsDestroyed"},
    {"ICoreWebView2Frame2", 11, "add_NavigationStarting"},
    {"ICoreWebView2Frame2", 12, "remove_NavigationStarting"},
    {"ICoreWebView2Frame2", 13, "add_ContentLoading"},
    {"ICoreWebView2Frame2", 14, "remove_ContentLoading"},
    {"ICoreWebView2Frame2", 15, "add_NavigationCompleted"},
    {"ICoreWebView2Frame2", 16, "remove_NavigationCompleted"},
    {"ICoreWebView2Frame2", 17, "add_DOMContentLoaded"},
    {"ICoreWebView2Frame2", 18, "remove_DOMContentLoaded"},
    {"ICoreWebView2Frame2", 19, "ExecuteScript"},
    {"ICoreWebView2Frame2", 20, "PostWebMessageAsJson"},
    {"ICoreWebView2Frame2", 21, "PostWebMessageAsString"},
    {"ICoreWebView2Frame2", 22, "add_WebMessageReceived"},
    {"ICoreWebView2Frame2", 23, "remove_WebMessageReceived"},
    {"ICoreWebView2FrameWebMessageReceivedEventHandler", 3, "Invoke"},
};

// Which stand-in object stands for each interface the engine implements.
const std::map<std::string_view, const char*> probe_kinds = {
    {"ICoreWebView2Environment", "environment"},
    {"ICoreWebView2Controller", "controller"},
    {"ICoreWebView2Settings", "settings"},
    {"ICoreWebView2Settings2", "settings"},
    {"ICoreWebView2Settings3", "settings"},
    {"ICoreWebView2NavigationStartingEventArgs", "navigationStartingArgs"},
    {"ICoreWebView2ContentLoadingEventArgs", "contentLoadingArgs"},
    {"ICoreWebView2NewWindowRequestedEventArgs", "newWindowRequestedArgs"},
    {"ICoreWebView2Deferral", "deferral"},
    {"ICoreWebView2WebMessageReceivedEventArgs", "webMessageReceivedArgs"},
    {"ICoreWebView2WebResourceRequestedEventArgs", "webResourceRequestedArgs"},
    {"ICoreWebView2WebResourceRequest", "request"},
    {"ICoreWebView2WebResourceResponse", "response"},
    {"ICoreWebView2HttpRequestHeaders", "requestHeaders"},
    {"ICoreWebView2HttpResponseHeaders", "responseHeaders"},
    {"ICoreWebView2FrameCreatedEventArgs", "frameCreatedArgs"},
    {"ICoreWebView2Frame", "frame"},
    {"ICoreWebView2Frame2", "frame"},
};

const char* probe_kind(std::string_view name) {
  // The versions of the web view share one object, so a new numbered one needs no map entry. The
  // underscore in the prefix is essential: without it "ICoreWebView2Settings" and nearly all the
  // other names would match here and be given the web view object.
  if (name == "ICoreWebView2" || name.starts_with("ICoreWebView2_")) return "webview";
  auto found = probe_kinds.find(name);
  return found == probe_kinds.end() ? nullptr : found->second;
}

// Handlers the host implements: made here, each recording its own Invoke.
ComPtr<IUnknown> make_recording_handler(std::string_view name, std::string& last_call) {
  // Brings the differently typed handlers to one return type. Detaching and adopting passes the
  // existing reference along instead of taking another.
  auto as_unknown = [](auto handler) { return ComPtr<IUnknown>::adopt(handler.detach()); };
  // Accepts any argument list, so the same lambda serves Invoke methods of different signatures.
  // It holds last_call by reference and name as a view: the string and the characters behind the
  // name must both outlive the handler. The main test meets this with a string declared before the
  // object and with names that are literals.
  auto recorder = [&last_call, name](auto...) {
    // Written in the same "interface::method" form that the main test builds from a slot row, so
    // the two can be compared directly.
    last_call = std::string(name) + "::Invoke";
    return S_OK;
  };
  // The interface is a template argument and must be known at compile time, while the name is
  // known only at run time, hence one branch per handler. A handler interface added to the table
  // needs a branch here too.
  if (name == "ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler")
    return as_unknown(make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(recorder));
  if (name == "ICoreWebView2CreateCoreWebView2ControllerCompletedHandler")
    return as_unknown(make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(recorder));
  if (name == "ICoreWebView2NavigationStartingEventHandler")
    return as_unknown(make_handler<ICoreWebView2NavigationStartingEventHandler>(recorder));
  if (name == "ICoreWebView2ContentLoadingEventHandler")
    return as_unknown(make_handler<ICoreWebView2ContentLoadingEventHandler>(recorder));
  if (name == "ICoreWebView2NewWindowRequestedEventHandler")
    return as_unknown(make_handler<ICoreWebView2NewWindowRequestedEventHandler>(recorder));
  if (name == "ICoreWebView2WebMessageReceivedEventHandler")
    return as_unknown(make_handler<ICoreWebView2WebMessageReceivedEventHandler>(recorder));
  if (name == "ICoreWebView2WebResourceRequestedEventHandler")
    return as_unknown(make_handler<ICoreWebView2WebResourceRequestedEventHandler>(recorder));
  if (name == "ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler")
    return as_unknown(make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(recorder));
  if (name == "ICoreWebView2FrameCreatedEventHandler")
    return as_unknown(make_handler<ICoreWebView2FrameCreatedEventHandler>(recorder));
  if (name == "ICoreWebView2FrameWebMessageReceivedEventHandler")
    return as_unknown(make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>(recorder));
  // An unknown name yields an empty pointer, which the main test reports as an interface that no
  // object implements.
  return {};
}

// Looks a row up by the text of its name. Null is an ordinary result: a lookup of "IUnknown" gives
// it, and the chain loop in the main test takes it as the end.
const InterfaceRow* find_interface(std::string_view name) {
  for (const auto& row : interfaces) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Slot numbers are absolute. Every argument points at zeroed memory: a
// probing stand-in reads none of them, but a struct passed by value (RECT)
// is copied from its address on entry.
using RawMethod = HRESULT(STDMETHODCALLTYPE*)(void*, void*, void*, void*, void*, void*);
// Calls a method by number alone, so neither the C++ declarations nor their order have a say in
// which one runs. The result is dropped, because the proof is the name the method records. Six
// arguments are passed whatever the method takes; on 64-bit Windows the caller cleans up the
// stack, so the surplus does no harm to methods with fewer parameters.
void call_slot(void* object, int slot) {
  // Sixty-four bytes are more than enough for a RECT, which is four 32-bit values, or 16 bytes.
  // The storage is const, so the called method must not write through its out parameters; this is
  // why the fixture turns probing on before any slot is called.
  alignas(16) static const std::uint8_t zeros[64] = {};
  void* arg = const_cast<std::uint8_t*>(zeros);
  // A COM interface pointer points at a field that holds the address of the method table, so one
  // read through the object gives the table and an index into it gives the method.
  void** vtable = *static_cast<void***>(object);
  // The object goes first, since a COM method takes its this pointer as the leading argument.
  reinterpret_cast<RawMethod>(vtable[slot])(object, arg, arg, arg, arg, arg);
}

class SlotOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before set_probing. A fatal failure in SetUp makes GoogleTest skip the test body,
    // so the tests may use runtime_ without asking again whether it loaded.
    ASSERT_TRUE(runtime_.loaded()) << "the stand-in runtime DLL did not load";
    runtime_.set_probing(true);
  }
  void TearDown() override {
    // TearDown runs even when SetUp has failed, so the question whether the library loaded has to
    // be asked again here.
    if (runtime_.loaded()) runtime_.set_probing(false);
  }
  testing::StandinRuntime runtime_;
};

// For each interface this gets an object, asks it for the interface by its published IID, then
// calls the slots of the whole inheritance chain through the pointer it got. Inherited slots are
// thus run again for every derived version: ICoreWebView2_22 alone takes 122 calls, slots 3 to
// 124. A base method displaced in just one derived declaration therefore still shows.
TEST_F(SlotOrder, EverySlotOfEveryDeclaredInterfaceRunsTheMethodTheTablesName) {
  for (const auto& row : interfaces) {
    SCOPED_TRACE(row.name);
    // Declared before the object on purpose. Locals are destroyed in reverse order, so the string
    // a recording handler refers to is still there when the handler is released.
    std::string handler_call;
    ComPtr<IUnknown> object;
    bool engine_object = probe_kind(row.name) != nullptr;
    if (engine_object) {
      object = ComPtr<IUnknown>::adopt(runtime_.probe_object(probe_kind(row.name)));
    } else {
      object = make_recording_handler(row.name, handler_call);
    }
    // Stops the whole test, not just this row, so the interfaces after it are not checked until
    // this one is mended. It is the place where a table row with neither a probe kind nor a
    // handler branch shows up.
    ASSERT_TRUE(object) << "no object implements it";

    IID iid{};
    // IIDFromString expects a wide string with the braces included, which is how the table stores
    // the IIDs.
    ASSERT_EQ(IIDFromString(to_wide(row.iid).c_str(), &iid), S_OK);
    void* as_interface = nullptr;
    // The slots are called through the pointer returned here and not through object, because an
    // implementation may answer different interfaces with different pointers, each with a method
    // table of its own.
    ASSERT_EQ(object->QueryInterface(iid, &as_interface), S_OK) << "the IID " << row.iid << " is not answered";
    // A successful QueryInterface has added a reference. Adopting it gives it back at the end of
    // the round, and before object lets go of its own, as release is declared later.
    auto release = ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(as_interface));

    // The interface's whole chain, base first: slots 3 to total - 1.
    int covered = 3;
    std::vector<const char*> chain;
    // The walk runs from the derived interface towards the base, and inserting at the front turns
    // it round. For ICoreWebView2_3 the list grows from {_3} to {_2, _3} and ends as
    // {ICoreWebView2, _2, _3}. A misspelt base would end the walk early, and the first slot found
    // would then be higher than the 3 expected below.
    for (const InterfaceRow* link = &row; link; link = find_interface(link->base))
      chain.insert(chain.begin(), link->name);
    for (const char* link : chain) {
      for (const auto& slot : slots) {
        // The conversion to string_view makes this a comparison of text; two const char pointers
        // would be compared by address.
        if (std::string_view(slot.declared_in) != link) continue;
        SCOPED_TRACE(slot.slot);
        // For ICoreWebView2Settings2 the base rows take the count from 3 to 21 and its own two
        // rows take it to 23. The check does not stop the test, so after one missing row the later
        // rows of the chain are reported as well, each off by one.
        EXPECT_EQ(slot.slot, covered) << "the tables skip a slot";
        ++covered;
        // Without this, a handler call that never reached Invoke could pass on the name left by an
        // earlier one.
        handler_call.clear();
        call_slot(as_interface, slot.slot);
        // Engine methods run inside the runtime library, so their record is fetched through
        // runtime_; handlers are made in this program and write to the local string.
        std::string ran = engine_object ? runtime_.last_call() : handler_call;
        // The expected name uses the interface that declares the method, not the one being tested.
        // Slot 3 called through an ICoreWebView2_5 pointer must report
        // "ICoreWebView2::get_Settings".
        EXPECT_EQ(ran, std::string(slot.declared_in) + "::" + slot.method);
      }
    }
    // Finds rows missing from the end of a chain, which the running check cannot see. Were slot
    // 124 absent from the table, no gap would appear, but ICoreWebView2_22 would finish at 124
    // where 125 is required.
    EXPECT_EQ(covered, row.total_slots);
  }
}

// The options object is ours, not the stand-in's: each slot is known by
// what it does. ICoreWebView2EnvironmentOptions, {2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}:
// 3 get_AdditionalBrowserArguments, 4 put_…, 5 get_Language, 6 put_…,
// 7 get_TargetCompatibleBrowserVersion, 8 put_…,
// 9 get_AllowSingleSignOnUsingOSPrimaryAccount, 10 put_….
TEST(EnvironmentOptionsSlots, EachSlotReadsOrWritesTheValueTheTablesName) {
  // The argument text is chosen to be recognisable: it has to come back from slot 3, which ties
  // that slot to the browser arguments.
  auto options = make_environment_options(L"--from-override");
  IID iid{};
  ASSERT_EQ(IIDFromString(L"{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}", &iid), S_OK);
  void* raw = nullptr;
  ASSERT_EQ(options->QueryInterface(iid, &raw), S_OK);
  // Holds the reference that QueryInterface added, so raw and the method table read from it stay
  // valid for the rest of the test.
  auto held = ComPtr<IUnknown>::adopt(static_cast<IUnknown*>(raw));
  void** vtable = *static_cast<void***>(raw);
  using Get = HRESULT(STDMETHODCALLTYPE*)(void*, LPWSTR*);
  using Put = HRESULT(STDMETHODCALLTYPE*)(void*, LPCWSTR);
  // By COM custom the getter allocates the string and the caller frees it, hence the
  // CoTaskMemString. A failed call is reported without ending the test, since the fatal ASSERT
  // macros can only be used in functions that return void.
  auto get = [&](int slot) {
    CoTaskMemString value;
    EXPECT_EQ(reinterpret_cast<Get>(vtable[slot])(raw, value.put()), S_OK) << slot;
    return value.value();
  };
  // The three values before any write all differ, so two getters in each other's places would be
  // noticed here already. The last one must be kept in step with the version
  // make_environment_options sets.
  EXPECT_EQ(get(3), L"--from-override");
  EXPECT_EQ(get(5), L"");
  EXPECT_EQ(get(7), L"144.0.3719.77");
  struct Case {
    int put_slot;
    int get_slot;
  };
  // Pairs each string setter with the getter one slot below it.
  for (auto [put_slot, get_slot] : {Case{4, 3}, Case{6, 5}, Case{8, 7}}) {
    SCOPED_TRACE(put_slot);
    // The slot number makes each text unique. In the round for slot 6 the text ends in 6 and must
    // be read back from slot 5, while slot 3 still holds the text ending in 4 from the round
    // before and so must differ.
    std::wstring value = L"written through slot " + std::to_wstring(put_slot);
    EXPECT_EQ(reinterpret_cast<Put>(vtable[put_slot])(raw, value.c_str()), S_OK);
    EXPECT_EQ(get(get_slot), value);
    // Reading the other two getters catches a setter that stores into a neighbouring value, or
    // into more than one.
    for (int other : {3, 5, 7}) {
      if (other != get_slot) {
        EXPECT_NE(get(other), value) << other;
      }
    }
  }
  using GetFlag = HRESULT(STDMETHODCALLTYPE*)(void*, BOOL*);
  using PutFlag = HRESULT(STDMETHODCALLTYPE*)(void*, BOOL);
  // Starts as the opposite of the expected default, so a getter that returned S_OK without writing
  // anything would leave TRUE and fail. The second read works the same way: the variable holds
  // FALSE from the first one and must turn TRUE.
  BOOL allow = TRUE;
  EXPECT_EQ(reinterpret_cast<GetFlag>(vtable[9])(raw, &allow), S_OK);
  EXPECT_EQ(allow, FALSE);
  // This setter takes the flag by value, not through a pointer as the string setters do, so it
  // needs a function type of its own.
  EXPECT_EQ(reinterpret_cast<PutFlag>(vtable[10])(raw, TRUE), S_OK);
  EXPECT_EQ(reinterpret_cast<GetFlag>(vtable[9])(raw, &allow), S_OK);
  EXPECT_EQ(allow, TRUE);
  // An object that said yes to any IID would also have passed the QueryInterface above, so a
  // refusal has to be seen as well.
  EXPECT_FALSE(options.query<ICoreWebView2Environment>());
}

// The counterpart of the slot test, which only asks for interfaces that should be there. It takes
// one engine object and one handler, and for each tries an interface it must answer and one it
// must refuse.
TEST_F(SlotOrder, AnInterfaceOutsideTheChainIsRefused) {
  auto settings = ComPtr<IUnknown>::adopt(runtime_.probe_object("settings"));
  ASSERT_TRUE(settings);
  // The object is held as plain IUnknown, so the answer comes from QueryInterface and not from a
  // C++ conversion. Settings3 is the most derived settings interface in the table.
  EXPECT_TRUE(settings.query<ICoreWebView2Settings3>());
  EXPECT_FALSE(settings.query<ICoreWebView2>());
  auto handler = make_handler<ICoreWebView2NavigationStartingEventHandler>([](auto...) { return S_OK; });
  EXPECT_TRUE(handler.query<ICoreWebView2NavigationStartingEventHandler>());
  // Both handler interfaces have a single method, Invoke in slot 3, so their tables look alike in
  // size and only the IID tells them apart. If the wrong one were answered, Invoke would be called
  // with event arguments of another type.
  EXPECT_FALSE(handler.query<ICoreWebView2WebMessageReceivedEventHandler>());
}

}  // namespace
}  // namespace veskor::webview2
