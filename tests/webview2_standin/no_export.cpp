// A runtime DLL without the environment-creation export: what a damaged or
// foreign install looks like to the loader.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return S_FALSE; }
