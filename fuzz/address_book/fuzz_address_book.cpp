// Records of the address book "IPRecord.dat". Each whole 400-byte record of
// the input is read; one with its three check words gives texts of at most
// 127 characters, and the record built again from them reads back to the
// same entry (texts, port) with every text field terminated.
#include <cstring>
#include <string>

#include "core/address_book.h"
#include "fuzz_util.h"

using namespace w32;

namespace {

std::string Record(const char* user, const char* address, WORD port, const char* comment) {
  AddressBookEntry e;
  e.user = user;
  e.address = address;
  e.comment = comment;
  e.port = port;
  BYTE r[kAddressRecordSize];
  BuildAddressRecord(e, r);
  return std::string(reinterpret_cast<char*>(r), sizeof(r));
}

}  // namespace

fuzz::SeedList fuzz::Seeds() {
  return {{"two_records", Record("admin", "192.168.1.10", 80, "office") +
                              Record("viewer", "cam.example", 65535, "")},
          {"bad_check", std::string(400, '\x12')}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + kAddressRecordSize <= size; at += kAddressRecordSize) {
    BYTE record[kAddressRecordSize];
    std::memcpy(record, data + at, sizeof(record));
    AddressBookEntry entry;
    if (!ParseAddressRecord(record, &entry)) continue;
    for (const CString* text : {&entry.user, &entry.address, &entry.comment})
      FUZZ_CHECK(text->GetLength() <= 127, "a text longer than its field");
    BYTE again[kAddressRecordSize];
    BuildAddressRecord(entry, again);
    FUZZ_CHECK(again[131] == 0 && again[263] == 0 && again[395] == 0, "a text not terminated");
    AddressBookEntry back;
    FUZZ_CHECK(ParseAddressRecord(again, &back), "a built record fails its check words");
    FUZZ_CHECK(back.user == entry.user && back.address == entry.address &&
                   back.comment == entry.comment && back.port == entry.port,
               "the rewrite changed the entry");
  }
  return 0;
}
