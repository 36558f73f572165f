/*
 * Checks that a UdpDevSet without an endpoint throws logic_error when it searches and when one of
 * its records transacts. It also checks that UseEndpoint reaches both existing and later records.
 * NullEndpoint sends nothing and never receives.
 */
#include "comm/endpoint.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "comm/udpdev.h"

namespace orvu {
namespace {

class NullEndpoint : public Endpoint {
 public:
  void Send(const std::string&, uint16_t, const uint8_t*, size_t) override {}
  void Broadcast(const uint8_t*, size_t) override {}
  size_t Receive(uint8_t*, size_t, int, std::string*) override { return 0; }
  uint16_t DevicePort() const override { return kUdpPort; }
};

TEST(Endpoint, TheSetGivesItsEndpointToEveryRecordAndItsAbsenceIsAFault) {
  UdpDevSet orphan;
  EXPECT_THROW(orphan.Search(), std::logic_error);
  ASSERT_TRUE(orphan.Add(0x215A0002, 0x7F000002, 2));
  EXPECT_THROW(orphan.dev[0].Transact('O', 0, nullptr), std::logic_error);

  NullEndpoint mine;
  orphan.UseEndpoint(&mine);
  EXPECT_EQ(orphan.dev[0].endpoint, &mine);   // a record already there
  // Serial 1 sorts before serial 2, so this insertion moves the earlier record to index 1.
  ASSERT_TRUE(orphan.Add(0x215A0001, 0x7F000003, 2));
  EXPECT_EQ(orphan.dev[0].endpoint, &mine);   // one inserted before it
  EXPECT_EQ(orphan.dev[1].endpoint, &mine);   // and the one moved along
  EXPECT_EQ(orphan.dev[0].Transact('O', 0, nullptr), 0);
}

}  // namespace
}  // namespace orvu
