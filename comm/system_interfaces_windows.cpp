// The system's list of IPv4 interface addresses (GetAdaptersAddresses), read afresh at every
// call as on Linux. Windows lists no broadcast address: DirectedBroadcasts takes the last
// address of each subnet, as it does for a Linux address configured without one.
#include <winsock2.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>
// Windows' headers define "interface" as a keyword of their own.
#undef interface

#include <vector>

#include "comm/interfaces.h"

namespace orvu {
namespace {

std::string Utf8(const wchar_t* text) {
  if (!text || !*text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

uint32_t Netmask(int prefix) {
  return prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1);
}

}  // namespace

std::vector<InterfaceRecord> SystemInterfaces() {
  std::vector<InterfaceRecord> out;
  constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                           GAA_FLAG_SKIP_DNS_SERVER;
  std::vector<unsigned char> buffer(16 * 1024);
  ULONG size = static_cast<ULONG>(buffer.size());
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // The list may grow between the call that sizes it and the one that fills it.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                  reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != NO_ERROR) return out;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
    for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next) {
      const sockaddr* address = u->Address.lpSockaddr;
      if (!address || address->sa_family != AF_INET) continue;
      InterfaceRecord r;
      r.name = Utf8(a->FriendlyName);
      if (r.name.empty()) r.name = a->AdapterName ? a->AdapterName : "";
      r.up = a->OperStatus == IfOperStatusUp;
      r.loopback = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
      r.pointToPoint = a->IfType == IF_TYPE_PPP || a->IfType == IF_TYPE_TUNNEL;
      r.broadcast = !r.loopback && !r.pointToPoint;
      r.address = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
      r.netmask = Netmask(u->OnLinkPrefixLength);
      out.push_back(r);
    }
  }
  return out;
}

}  // namespace orvu
