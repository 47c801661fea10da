/*
 * Tells Wine from Windows by an export only Wine's ntdll has.
 */
#include "support/wine.h"

#ifdef _WIN32
#include <windows.h>
#endif

bool UnderWine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}
