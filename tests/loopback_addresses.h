// Whether every loopback address (127.0.0.2, 127.0.0.3, ...) takes a socket of its own, as
// the tests' simulated devices need. Linux and Windows give it; Wine binds a UDP socket asked
// for 127.0.0.2 or above to 0.0.0.0 on the loopback interface, so there a second device on the
// same port cannot bind and replies leave from 127.0.0.1. tests/windows/cross_test.sh runs the
// programs under Wine with one device on 127.0.0.1 instead.
#pragma once
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace orvu::test {

inline bool LoopbackAddressesOfTheirOwn() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
#else
  return true;
#endif
}

}  // namespace orvu::test

// In a test's body or its fixture's SetUp().
#define ORVU_SKIP_WITHOUT_LOOPBACK_ADDRESSES()                                      \
  if (!::orvu::test::LoopbackAddressesOfTheirOwn())                                \
  GTEST_SKIP() << "under Wine the loopback addresses 127.0.0.2 and above share one " \
                  "socket: the simulated devices cannot answer from addresses of their own"
