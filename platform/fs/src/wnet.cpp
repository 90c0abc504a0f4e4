// The WNet enumeration calls over the installed provider.
#include "w32/wnet.h"

#include <cstring>
#include <map>
#include <mutex>

namespace w32 {
namespace {

struct Enumeration {
  std::vector<wnet::Resource> entries;
  size_t next = 0;
};

struct State {
  std::mutex lock;
  wnet::Provider provider;
  std::map<HANDLE, Enumeration> open;
  HANDLE lastHandle = 0;
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

namespace wnet {

Provider SetProvider(Provider provider) {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  Provider previous = std::move(s.provider);
  s.provider = std::move(provider);
  return previous;
}

}  // namespace wnet

DWORD WNetOpenEnum(DWORD scope, DWORD, DWORD, const NETRESOURCEA* container, HANDLE* handle) {
  if (handle == nullptr) return ERROR_INVALID_PARAMETER;
  State& s = Shared();
  wnet::Provider provider;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    provider = s.provider;
  }
  if (!provider) return ERROR_NO_NETWORK;
  DWORD error = 0;
  std::vector<wnet::Resource> entries = provider(scope, container, &error);
  if (error != 0) return error;
  std::lock_guard<std::mutex> guard(s.lock);
  *handle = ++s.lastHandle;
  s.open[*handle] = Enumeration{std::move(entries), 0};
  return 0;
}

DWORD WNetEnumResource(HANDLE handle, DWORD* count, LPVOID buffer, DWORD* bufferSize) {
  if (count == nullptr || buffer == nullptr || bufferSize == nullptr)
    return ERROR_INVALID_PARAMETER;
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.open.find(handle);
  if (it == s.open.end()) return ERROR_INVALID_HANDLE;
  Enumeration& e = it->second;
  if (e.next >= e.entries.size()) return ERROR_NO_MORE_ITEMS;
  // Records grow from the start, their texts from the end of the buffer.
  auto* records = static_cast<NETRESOURCEA*>(buffer);
  char* textEnd = static_cast<char*>(buffer) + *bufferSize;
  DWORD done = 0;
  auto textSize = [](const wnet::Resource& r) {
    return r.localName.size() + r.remoteName.size() + r.comment.size() + r.provider.size() + 4;
  };
  while (e.next < e.entries.size() && (*count == 0xFFFFFFFF || done < *count)) {
    const wnet::Resource& r = e.entries[e.next];
    char* recordsEnd = reinterpret_cast<char*>(records + done + 1);
    if (recordsEnd + textSize(r) > textEnd) break;
    auto put = [&](const std::string& text) -> LPSTR {
      textEnd -= text.size() + 1;
      std::memcpy(textEnd, text.c_str(), text.size() + 1);
      return textEnd;
    };
    NETRESOURCEA& out = records[done];
    out.dwScope = r.scope;
    out.dwType = r.type;
    out.dwDisplayType = r.displayType;
    out.dwUsage = r.usage;
    out.lpLocalName = put(r.localName);
    out.lpRemoteName = put(r.remoteName);
    out.lpComment = put(r.comment);
    out.lpProvider = put(r.provider);
    ++done;
    ++e.next;
  }
  if (done == 0) {
    *bufferSize = static_cast<DWORD>(sizeof(NETRESOURCEA) + textSize(e.entries[e.next]));
    return ERROR_MORE_DATA;
  }
  *count = done;
  return 0;
}

DWORD WNetCloseEnum(HANDLE handle) {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.open.erase(handle) != 0 ? 0 : ERROR_INVALID_HANDLE;
}

}  // namespace w32
