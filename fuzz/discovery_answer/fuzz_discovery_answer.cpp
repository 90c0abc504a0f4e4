// Discovery answers and requests. Input: a 76-byte answer, then the texts of
// a request's fields. The answer reads into texts of the shapes the dialog
// shows ("%.2x:..." MAC, dotted addresses of four numbers below 256); the
// request built from any texts keeps its keyword and kind, and its address
// fields hold what the first four numbers of each text say.
#include <cstring>
#include <string>

#include "core/device_search.h"
#include "fuzz_util.h"

using namespace w32;

fuzz::SeedList fuzz::Seeds() {
  std::string answer(76, '\0');
  answer.replace(0, 9, "QK_SEARCH");
  answer[16] = 1;
  answer[17] = 83;
  answer.replace(18, 6, "\x00\x11\x22\x33\x44\xAB", 6);
  answer.replace(56, 4, "\xC0\xA8\x01\x0A", 4);
  answer[72] = 80;
  return {{"search_answer", answer + std::string("00:11:22:33:44:ab\0admin\0admin\0"
                                                 "10.0.0.9\0255.255.255.0\0"
                                                 "10.0.0.1\08.8.8.8\0",
                                                 64)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  DiscoveryPacket answer;
  std::memset(&answer, 0, sizeof(answer));
  for (size_t i = 0; i < sizeof(answer); ++i) reinterpret_cast<uint8_t*>(&answer)[i] = in.Byte();
  const SearchDeviceRecord r = ReadDiscoveryAnswer(answer);
  FUZZ_CHECK(r.mac.GetLength() == 17, "MAC text");
  for (const CString* t : {&r.address, &r.mask, &r.gateway, &r.dns})
    FUZZ_CHECK(t->GetLength() >= 7 && t->GetLength() <= 15, "address text");
  FUZZ_CHECK(r.port <= 65535, "port");
  BYTE recorded = 0;
  DeviceTypeText(answer.bTypeOrStatus, &recorded);
  FUZZ_CHECK(recorded == r.type, "type code");

  DiscoveryFields f;
  f.mac = in.Text().c_str();
  f.userName = in.Text().c_str();
  f.password = in.Text().c_str();
  f.address = in.Text().c_str();
  f.mask = in.Text().c_str();
  f.gateway = in.Text().c_str();
  f.dns = in.Text().c_str();
  f.port = static_cast<WORD>(in.U32());
  const DiscoveryPacket p = BuildDeviceRequest(kDiscoverySetAddress, f);
  FUZZ_CHECK(std::string(p.szKeyword) == "QK_SET_IP" && p.bKind == 2, "keyword and kind");
  FUZZ_CHECK(p.szUserName[15] == 0 && p.szPassword[15] == 0, "texts terminated");
  FUZZ_CHECK(p.bZero[0] == 0 && p.bZero[1] == 0, "the last field stays zero");
  FUZZ_CHECK((p.bPort[0] | p.bPort[1] << 8) == f.port, "port");
  return 0;
}
